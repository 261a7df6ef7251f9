#pragma once

#include <QString>

namespace api {
class ApiError;
}

namespace component {

// How often a write is sent. A server busy with another write (an SQLite database locked by it) fails a request with
// HTTP 500 or answers late; where a fresh read then shows that it holds none of the write, the write is made again,
// at most twice, after a pause that grows. A refusal or a cancelled call is never sent again.
class WriteRetry {
public:
    static constexpr int MostAttempts = 3;

    // Whether sending again may cure this failure: the server failed to carry the write out, or did not answer.
    static bool mayCure(const api::ApiError& error);
    // Whether it may, and an attempt is left.
    bool mayTryAgain(const api::ApiError& error) const;
    // Waits before the next attempt and counts it. A Disconnect or a stop ends the wait within a few milliseconds:
    // it throws api::ApiError of a cancelled call (Kind::Cancelled).
    void pauseBeforeNextAttempt();
    // 1 during the first attempt.
    int attempts() const { return m_attempts; }
    // The sentence that a failure's message gains after more than one attempt (with a blank before it), else none.
    QString attemptsNote() const;

    // Tests: every pause lasts this long; 0 restores the pauses that grow.
    static void setPauseMs(int milliseconds);
    // Counter for tests: pauses begun so far.
    static quint64 pausesBegun();

private:
    int pauseMs() const;

    int m_attempts = 1;
};

}  // namespace component
