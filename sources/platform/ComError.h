#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A failure of the component layer, carrying a message meant for the user.
class ComError : public std::runtime_error {
public:
    explicit ComError(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

}  // namespace platform
