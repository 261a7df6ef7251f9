/*
 * Gives the fake's objects one shared entry point for their calls, and tests the means to delay or
 * fail them. A call is logged first, then delayed, then checked against the failure rules, so a
 * failing call shows up in the log as well. On success the caller receives the lock and has to
 * keep it while it works on the state.
 */
#include "FakeState.h"

#include "api/ApiError.h"

#include <chrono>
#include <thread>

std::unique_lock<std::mutex> FakeState::enter(const QString& kind, const QString& target, const QString& operation,
                                              const QString& callText, bool isWrite) {
    std::unique_lock lock(mutex);
    calls.push_back(Call{target, callText, isWrite});
    if (const int delay = delayFor(kind, operation); delay > 0) {
        // Sleep without the lock so that a test can inspect the fake while a call hangs.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        lock.lock();
    }
    // Looked up after the wait, so a failure added while the call hangs still hits it.
    if (std::optional<api::ApiError> failure = takeFailure(kind, operation)) {
        throw *failure;
    }
    return lock;
}

void FakeState::addFailure(const QString& operation, const QString& message, int callsBefore, bool always,
                           api::ApiError::Kind errorKind) {
    std::lock_guard lock(mutex);
    m_failures.push_back(FailureRule{operation, message, errorKind, callsBefore, always, false});
}

void FakeState::clearFailures() {
    std::lock_guard lock(mutex);
    m_failures.clear();
}

void FakeState::setDelay(const QString& operation, int milliseconds) {
    std::lock_guard lock(mutex);
    // A new delay replaces the one set under the same text; zero or less just removes it.
    std::erase_if(m_delays, [&](const Delay& delay) { return delay.operation == operation; });
    if (milliseconds > 0) {
        m_delays.push_back(Delay{operation, milliseconds});
    }
}

FakeZoneContent* FakeState::findZone(const QString& name) {
    for (FakeZoneContent& zone : zones) {
        if (zone.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &zone;
        }
    }
    return nullptr;
}

bool FakeState::matches(const QString& ruleOperation, const QString& kind, const QString& operation) {
    return ruleOperation == u"*" || ruleOperation == operation || ruleOperation == kind + u'.' + operation;
}

std::optional<api::ApiError> FakeState::takeFailure(const QString& kind, const QString& operation) {
    for (FailureRule& rule : m_failures) {
        if (rule.spent || !matches(rule.operation, kind, operation)) {
            continue;
        }
        // With callsBefore 2, two matching calls pass and the third fails. A rule that is still
        // counting lets later rules see the call; one that fires ends the search, so later rules
        // do not count that call.
        if (rule.callsBefore > 0) {
            --rule.callsBefore;
            continue;
        }
        rule.spent = !rule.always;
        return api::ApiError(rule.message, rule.errorKind);
    }
    return std::nullopt;
}

int FakeState::delayFor(const QString& kind, const QString& operation) const {
    // The first match in the order of setting wins, so an earlier "*" hides a later delay for a
    // single method.
    for (const Delay& delay : m_delays) {
        if (matches(delay.operation, kind, operation)) {
            return delay.milliseconds;
        }
    }
    return 0;
}
