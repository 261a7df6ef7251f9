#pragma once

#include <QString>

#include <stdexcept>

// A text that should hold a whole number does not. message() is the line the user reads.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& text);

    const QString& message() const noexcept { return m_message; }

    // text as a signed 32-bit integer: an optional sign and decimal digits, nothing else.
    static qint32 toInt32(const QString& text);

private:
    QString m_message;
};
