#pragma once

#include "platform/ComError.h"

namespace api {

// A failure reported by the server management API component; message() is what the user reads. kind() tells what
// happened, for callers that act on it (a lost connection, a cancelled call); outcome() tells a caller that keeps
// changes pending what became of a write. The two are apart: a connection lost while a save reads its write back
// is CannotConnect and Unconfirmed.
class ApiError : public platform::ComError {
public:
    enum class Kind {
        Failed,         // any other failure: refused or failed by the server, an answer that cannot be read...
        CannotConnect,  // the server could not be reached, or not securely: nothing was sent to it
        Cancelled,      // the call was given up: the client is shutting down or closing the connection
    };

    enum class Outcome {
        NotSaved,     // nothing of the change is on the server (or nothing was to be written): it may be sent again
        Refused,      // the server refused the change as it stands: sending it again fails the same way
        Conflict,     // the data the change starts from has been changed on the server by someone else
        Unconfirmed,  // the change may be on the server, or was overwritten before it could be confirmed
    };

    explicit ApiError(const QString& message, Outcome outcome = Outcome::NotSaved, Kind kind = Kind::Failed)
        : platform::ComError(message), m_outcome(outcome), m_kind(kind) {}
    ApiError(const QString& message, Kind kind) : ApiError(message, Outcome::NotSaved, kind) {}

    Outcome outcome() const noexcept { return m_outcome; }
    Kind kind() const noexcept { return m_kind; }

    // The same failure told with more words (or a secret blotted out), and what became of the write.
    ApiError retold(const QString& message, Outcome outcome) const { return ApiError(message, outcome, m_kind); }
    ApiError retold(const QString& message) const { return retold(message, m_outcome); }

private:
    Outcome m_outcome;
    Kind m_kind;
};

}  // namespace api
