/*
 * Decides whether a failed write may be sent again and holds the calling thread until the next
 * attempt. The attempt count belongs to each object; the pause override and the pause counter are
 * shared by the whole process, hence atomic.
 */
#include "component/zone/WriteRetry.h"

#include "api/ApiError.h"
#include "component/transport/HttpClient.h"
#include "component/transport/TransientFailure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace component {

namespace {

// Long enough for the other write to end, short enough that the user hardly waits.
constexpr int PausesMs[WriteRetry::MostAttempts - 1] = {250, 1000};
// How often a pause looks for a Disconnect or a stop.
constexpr int StopCheckMs = 20;

std::atomic<int> g_pauseOverrideMs{0};
std::atomic<quint64> g_pausesBegun{0};

}  // namespace

bool WriteRetry::mayCure(const api::ApiError& error) {
    return dynamic_cast<const TransientFailure*>(&error) != nullptr;
}

bool WriteRetry::mayTryAgain(const api::ApiError& error) const {
    return m_attempts < MostAttempts && mayCure(error);
}

QString WriteRetry::attemptsNote() const {
    if (m_attempts <= 1) {
        return {};
    }
    return u' ' + QCoreApplication::translate("WriteRetry", "It was sent %n times.", nullptr, m_attempts);
}

void WriteRetry::pauseBeforeNextAttempt() {
    ++g_pausesBegun;
    QDeadlineTimer deadline(pauseMs());
    while (!deadline.hasExpired()) {
        HttpClient::throwIfStopRequested();
        // Sleeps in slices of at most 20 ms, so that a stop is noticed long before a pause of 1000
        // ms is over.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<qint64>(StopCheckMs, std::max<qint64>(deadline.remainingTime(), 1))));
    }
    // A stop during the last slice must not be followed by another write; the throw leaves the
    // attempt uncounted.
    HttpClient::throwIfStopRequested();
    ++m_attempts;
}

void WriteRetry::setPauseMs(int milliseconds) {
    g_pauseOverrideMs = milliseconds;
}

quint64 WriteRetry::pausesBegun() {
    return g_pausesBegun;
}

int WriteRetry::pauseMs() const {
    const int overridden = g_pauseOverrideMs;
    // After one attempt the index is 0 (250 ms), after two it is 1 (1000 ms).
    return overridden > 0 ? overridden : PausesMs[std::clamp(m_attempts - 1, 0, MostAttempts - 2)];
}

}  // namespace component
