#pragma once

#include "FakeContent.h"
#include "api/ApiError.h"
#include "api/ChangeTypes.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

// The fake server's state, shared by the component and every object it hands out. Every member is guarded by
// mutex: the worker thread calls into the fake while a test thread inspects it.
class FakeState {
public:
    struct Call {
        QString target;  // e.g. "Zone(example.com)" or "Record(example.com#2)"
        QString text;    // e.g. "put_Comments(x)"
        bool isWrite = false;
    };

    std::mutex mutex;
    std::vector<FakeZoneContent> zones;
    std::vector<Call> calls;
    qint32 lastListedGroup = 0;
    int initCount = 0;
    QString initServer;
    qint32 initPort = 0;
    QString initPassword;
    qint32 nextKeyId = 1;      // like the server's, key ids are unique across zones
    qint32 writeAttempts = 1;  // what every zone object tells of its last write: more stands for a busy server
    std::vector<api::AppliedChange> applied;  // the writes carried out, until TakeAppliedChanges

    // Records the call, waits for an injected delay and throws an injected failure; hands back the held lock.
    // operation is the method name ("get_Item"); a rule may also name it with its interface ("RecordList.get_Item").
    std::unique_lock<std::mutex> enter(const QString& kind, const QString& target, const QString& operation,
                                       const QString& callText, bool isWrite);

    // Failure rules; operation "*" matches every call. Guarded by mutex, like everything here.
    void addFailure(const QString& operation, const QString& message, int callsBefore, bool always,
                    api::ApiError::Kind errorKind = api::ApiError::Kind::Failed);
    void clearFailures();
    void setDelay(const QString& operation, int milliseconds);

    // The committed zone with this name (letter case ignored), or nullptr. Call with mutex held.
    FakeZoneContent* findZone(const QString& name);

private:
    struct FailureRule {
        QString operation;
        QString message;
        api::ApiError::Kind errorKind = api::ApiError::Kind::Failed;
        int callsBefore = 0;  // matching calls that still pass before the rule fires
        bool always = false;
        bool spent = false;
    };
    struct Delay {
        QString operation;
        int milliseconds = 0;
    };

    static bool matches(const QString& ruleOperation, const QString& kind, const QString& operation);
    std::optional<api::ApiError> takeFailure(const QString& kind, const QString& operation);
    int delayFor(const QString& kind, const QString& operation) const;

    std::vector<FailureRule> m_failures;
    std::vector<Delay> m_delays;
};
