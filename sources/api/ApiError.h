#pragma once

#include "platform/ComError.h"

namespace api {

// A failure reported by the server management API component; message() is what the user reads.
// outcome() tells a caller that keeps changes pending what became of a write.
class ApiError : public platform::ComError {
public:
    enum class Outcome {
        NotSaved,     // nothing of the change is on the server (or nothing was to be written): it may be sent again
        Refused,      // the server refused the change as it stands: sending it again fails the same way
        Conflict,     // the data the change starts from has been changed on the server by someone else
        Unconfirmed,  // the change may be on the server, or was overwritten before it could be confirmed
    };

    explicit ApiError(const QString& message, Outcome outcome = Outcome::NotSaved)
        : platform::ComError(message), m_outcome(outcome) {}

    Outcome outcome() const noexcept { return m_outcome; }

private:
    Outcome m_outcome;
};

}  // namespace api
