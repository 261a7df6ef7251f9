/*
 * Collects from the connection the changes it reports as applied and turns them into journal
 * entries, then into notes for the window. journalAround frames a request: words set while it runs
 * label the changes taken after it, and are cleared once those are journaled. DNSSEC changes come
 * in through journalDnssec with words of their own. Both ways lead through append, which opens the
 * journal on first need; when an entry cannot be stored it gives nothing, and no note is sent for
 * that change.
 */
#include "worker/ChangeRecorder.h"

#include "model/TDnsObj.h"
#include "model/TDnsZone.h"
#include "worker/IMainView.h"
#include "worker/WorkerCalls.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ChangeRecorder", text);
}

bool canTakeBack(const api::AppliedChange& change) {
    return change.kind != api::AppliedChange::Kind::Dnssec;
}

}  // namespace

ChangeRecorder::ChangeRecorder(TDnsObj& dns, IMainView& view, WorkerCalls& calls)
    : m_dns(dns), m_view(view), m_calls(calls), m_windowId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

QString ChangeRecorder::journalPath() {
    const QString chosen = qEnvironmentVariable("VARNEL_JOURNAL");
    return chosen.isEmpty() ? ChangeJournal::defaultPath() : chosen;
}

void ChangeRecorder::journalAround(const std::function<void()>& serve) {
    try {
        serve();
    } catch (...) {
        // A request that throws may have written part of its work, so that part is journaled
        // before the exception goes on. The words are cleared only afterwards, because
        // journalApplied still reads them.
        journalApplied();
        m_words.clear();
        throw;
    }
    journalApplied();
    m_words.clear();
}

QString ChangeRecorder::recordWords(const TDnsZone& zone, int index) {
    const TDnsRecord& record = *zone.Records.at(index);
    return record.RecordName + u' ' + record.RecordType;
}

QList<JournalNote> ChangeRecorder::journalApplied(JournalNote::Event event, qint64 takesBack) {
    const QString words = m_words;
    if (!m_dns.Connection.isConnected()) {
        return {};  // nothing was written through a connection given up (and none is made here)
    }
    std::vector<api::AppliedChange> changes;
    try {
        changes = m_dns.Connection.DefaultInterface()->TakeAppliedChanges();
    } catch (const api::ApiError&) {
        return {};  // no component: nothing was written either
    }
    QList<JournalNote> notes;
    // One request may have made several changes; each gets an entry and a note of its own, all
    // with the same words. A change that could not be stored is passed over and the rest still
    // tried.
    for (const api::AppliedChange& change : changes) {
        const std::optional<qint64> id = append(change, words, takesBack);
        if (id) {
            notes.append(JournalNote{event, *id, takesBack, words, canTakeBack(change)});
            if (change.kind == api::AppliedChange::Kind::Records) {
                m_journaled.push_back(*id);
            }
        }
    }
    tell(notes);
    return notes;
}

void ChangeRecorder::journalDnssec(const QString& zone, const QString& words) {
    api::AppliedChange change;
    change.kind = api::AppliedChange::Kind::Dnssec;
    change.zone = zone;
    change.when = QDateTime::currentDateTimeUtc();
    change.dnssecWords = words;
    // The 0 says that this entry takes no other back, and the false that it cannot be taken back
    // itself, as canTakeBack says of the Dnssec kind.
    if (const std::optional<qint64> id = append(change, words, 0)) {
        tell({JournalNote{JournalNote::Event::Applied, *id, 0, words, false}});
    }
}

ChangeJournal* ChangeRecorder::journal() {
    if (!m_openTried) {
        // Set before the attempt, so a journal that fails to open is not tried again by this
        // recorder: later calls return nullptr without another log line.
        m_openTried = true;
        auto journal = std::make_unique<ChangeJournal>(journalPath());
        if (journal->open()) {
            m_journal = std::move(journal);
        } else {
            m_calls.logText(tr("The journal of changes cannot be opened (%1): %2. Changes are applied, but not "
                               "recorded, and cannot be undone.")
                                .arg(journal->path(), journal->lastError()));
            m_failureLogged = true;
        }
    }
    return m_journal.get();
}

void ChangeRecorder::tell(const QList<JournalNote>& notes) {
    if (!notes.isEmpty()) {
        // The notes are captured by reference, which relies on onMainThread returning only after
        // the lambda has run.
        m_calls.onMainThread([this, &notes] { m_view.changesJournaled(notes); });
    }
}

std::optional<qint64> ChangeRecorder::append(const api::AppliedChange& change, const QString& words, qint64 takesBack) {
    ChangeJournal* journal = this->journal();
    if (journal == nullptr) {
        return std::nullopt;
    }
    JournalEntry entry;
    entry.server = m_dns.Server;
    entry.port = m_dns.Port.toInt();
    // A change made without words still gets a readable entry, such as "Change of zone
    // example.com".
    entry.words = words.isEmpty() ? tr("Change of zone %1").arg(change.zone) : words;
    entry.windowId = m_windowId;
    entry.takesBack = takesBack;
    entry.change = change;
    std::optional<qint64> id = journal->append(entry);
    if (!id) {
        reportUnwritable();
    }
    return id;
}

void ChangeRecorder::reportUnwritable() {
    if (m_failureLogged) {
        return;
    }
    m_failureLogged = true;
    // m_journal is not null here: append calls this only after journal() has returned an open one.
    m_calls.logText(tr("The journal of changes cannot be written (%1): %2. Changes are applied, but not recorded, "
                       "and cannot be undone.")
                        .arg(m_journal->path(), m_journal->lastError()));
}
