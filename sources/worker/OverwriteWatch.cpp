#include "worker/OverwriteWatch.h"

#include "journal/ChangeDelta.h"
#include "model/TDnsObj.h"
#include "worker/ChangeRecorder.h"
#include "worker/WorkerCalls.h"

#include <QCoreApplication>

#include <map>

namespace {

// How many of a zone's newest journal entries a read of the zone looks at again.
constexpr int RecentEntriesOfZone = 50;
// A change of more RRsets (an import, a large batch) is not looked at again: reading it back would cost a read of
// the whole zone each time, and it went in one transaction that was read back whole.
constexpr size_t LargestWatchedChange = 200;

using RRsetKey = std::pair<QString, QString>;

RRsetKey keyOf(const api::RRsetChange& change) {
    return {change.name.toLower(), change.type};
}

bool watched(const JournalEntry& entry) {
    return entry.state == JournalEntry::State::Applied && entry.change.kind == api::AppliedChange::Kind::Records &&
           entry.change.rrsets.size() <= LargestWatchedChange;
}

// The part of each RRset change of the entry that no later change of this user touched again.
std::vector<std::pair<RRsetKey, ChangeDelta>> ownElements(const JournalEntry& entry,
                                                          const std::vector<JournalEntry>& later) {
    std::vector<std::pair<RRsetKey, ChangeDelta>> deltas;
    for (const api::RRsetChange& change : entry.change.rrsets) {
        ChangeDelta delta(change);
        for (const JournalEntry& other : later) {
            if (other.id <= entry.id) {
                continue;
            }
            for (const api::RRsetChange& otherChange : other.change.rrsets) {
                if (keyOf(otherChange) == keyOf(change)) {
                    delta.withoutElementsOf(ChangeDelta(otherChange));
                }
            }
        }
        if (!delta.empty()) {
            deltas.emplace_back(keyOf(change), std::move(delta));
        }
    }
    return deltas;
}

}  // namespace

OverwriteWatch::OverwriteWatch(TDnsObj& dns, ChangeRecorder& recorder, WorkerCalls& calls)
    : m_dns(dns), m_recorder(recorder), m_calls(calls) {}

void OverwriteWatch::watch(qint64 entry) {
    m_pending.push_back(Pending{entry, Clock::now() + CheckDelay});
}

bool OverwriteWatch::anyDue() const {
    return !m_pending.empty() && m_pending.front().due <= Clock::now();
}

void OverwriteWatch::checkDue() {
    for (const qint64 entry : m_recorder.takeJournaledEntries()) {
        watch(entry);
    }
    if (!anyDue()) {
        return;
    }
    ChangeJournal* journal = m_recorder.journal();
    std::map<QString, std::vector<JournalEntry>> dueByZone;
    while (anyDue()) {
        const qint64 id = m_pending.front().entry;
        m_pending.pop_front();
        if (journal == nullptr) {
            continue;
        }
        if (std::optional<JournalEntry> entry = journal->entry(id); entry && watched(*entry)) {
            dueByZone[entry->change.zone].push_back(std::move(*entry));
        }
    }
    for (const auto& [zone, entries] : dueByZone) {
        check(entries, journal->recentOfZone(m_dns.Server, m_dns.Port.toInt(), zone, RecentEntriesOfZone));
    }
}

void OverwriteWatch::checkZone(const QString& zone) {
    ChangeJournal* journal = m_recorder.journal();
    if (journal == nullptr) {
        return;
    }
    const std::vector<JournalEntry> recent =
        journal->recentOfZone(m_dns.Server, m_dns.Port.toInt(), zone, RecentEntriesOfZone);
    // This window's changes only: each client reports its own, and a change of another run that is gone by now was
    // most likely changed on purpose since.
    std::vector<JournalEntry> entries;
    for (const JournalEntry& entry : recent) {
        if (watched(entry) && entry.windowId == m_recorder.windowId()) {
            entries.push_back(entry);
        }
    }
    check(entries, recent);
}

// Reads every RRset the entries left something in, once, and reports each entry the server no longer shows.
void OverwriteWatch::check(const std::vector<JournalEntry>& entries, const std::vector<JournalEntry>& later) {
    if (entries.empty()) {
        return;
    }
    std::vector<std::vector<std::pair<RRsetKey, ChangeDelta>>> elements;
    std::vector<RRsetKey> keys;
    std::map<RRsetKey, size_t> keyIndex;
    for (const JournalEntry& entry : entries) {
        elements.push_back(ownElements(entry, later));
        for (const auto& [key, delta] : elements.back()) {
            if (keyIndex.emplace(key, keys.size()).second) {
                keys.push_back(key);
            }
        }
    }
    if (keys.empty()) {
        return;
    }
    std::vector<api::RRsetState> now;
    try {
        now = m_dns.Connection.DefaultInterface()->ReadRRsets(entries.front().change.zone, keys);
    } catch (const api::ApiError&) {
        return;  // the zone is gone or the server does not answer: looked at again at the next read of the zone
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const auto& [key, delta] : elements[i]) {
            const size_t at = keyIndex.at(key);
            if (at < now.size() && !delta.heldBy(now[at])) {
                report(entries[i]);
                break;
            }
        }
    }
}

void OverwriteWatch::report(const JournalEntry& entry) {
    const QDateTime noticed = QDateTime::currentDateTime();
    if (ChangeJournal* journal = m_recorder.journal()) {
        journal->markOverwritten(entry.id, noticed.toUTC());
    }
    m_calls.logText(QCoreApplication::translate("OverwriteWatch",
                                                "Change %1 (%2) was overwritten on the server at %3, by another "
                                                "writer. History can apply it again.")
                        .arg(QString::number(entry.id), entry.words, noticed.toString(u"yyyy-MM-dd HH:mm:ss")));
    m_recorder.tell({JournalNote{JournalNote::Event::Overwritten, entry.id, 0, entry.words, true}});
}
