#pragma once

#include "journal/JournalEntry.h"

#include <QString>

#include <chrono>
#include <deque>
#include <vector>

class ChangeRecorder;
class TDnsObj;
class WorkerCalls;

// Notices changes of ours that the server no longer holds. The server has no conditional write: two writers to one
// RRset within milliseconds can overwrite each other after both were confirmed. So a few seconds after each
// confirmed change, and whenever a zone is read again, what the journal says a change left is compared with what the
// server holds; a change whose records, TTL or comment are gone, and not by a later change of this user, is marked
// overwritten in the journal and said in the log. Nothing is written to the server. Runs on the worker.
class OverwriteWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds CheckDelay{3000};

    OverwriteWatch(TDnsObj& dns, ChangeRecorder& recorder, WorkerCalls& calls);

    // Looks at the change again once CheckDelay has passed.
    void watch(qint64 entry);
    // Checks the changes whose time has come.
    void checkDue();
    // Checks the recent changes of this user to the zone just read.
    void checkZone(const QString& zone);
    bool anyDue() const;

private:
    struct Pending {
        qint64 entry = 0;
        Clock::time_point due;
    };

    void check(const std::vector<JournalEntry>& entries, const std::vector<JournalEntry>& later);
    // The RRsets of the entry (those of its change that some later change of this user left alone) that the server
    // no longer holds as the change left them.
    bool gone(const JournalEntry& entry, const std::vector<JournalEntry>& later);
    void report(const JournalEntry& entry);

    TDnsObj& m_dns;
    ChangeRecorder& m_recorder;
    WorkerCalls& m_calls;
    std::deque<Pending> m_pending;
};
