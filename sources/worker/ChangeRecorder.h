#pragma once

#include "api/ChangeTypes.h"
#include "journal/ChangeJournal.h"
#include "worker/JournalNote.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IMainView;
class TDnsObj;
class TDnsZone;
class WorkerCalls;

// Writes the changes the server was seen to hold into the user's journal, with the words of the request that made
// them, and tells the window. A journal that cannot be opened or written never stops a change: it is said once in the
// log and the changes go on unrecorded. Runs on the worker.
class ChangeRecorder {
public:
    ChangeRecorder(TDnsObj& dns, IMainView& view, WorkerCalls& calls);

    // The journal file: VARNEL_JOURNAL where set, else the user's (ChangeJournal::defaultPath).
    static QString journalPath();

    // Serves a request that may write, then journals what the server was seen to hold, also when it failed; the
    // words are forgotten after it.
    void journalAround(const std::function<void()>& serve);
    // "www.example.com A": the record at index of the zone, for the words of a change.
    static QString recordWords(const TDnsZone& zone, int index);
    // What the request now served does, in words; the changes it makes are journaled with them.
    void setWords(const QString& words) { m_words = words; }
    // Journals what the connection saw held since the last call (none: nothing), with the words set and the event.
    // Returns the notes told to the window.
    QList<JournalNote> journalApplied(JournalNote::Event event = JournalNote::Event::Applied, qint64 takesBack = 0);
    void journalDnssec(const QString& zone, const QString& words);
    // The journal opened, or nullptr when it cannot be (said once in the log).
    ChangeJournal* journal();
    const QString& windowId() const { return m_windowId; }
    // Tells the window of notes made elsewhere (an overwritten change).
    void tell(const QList<JournalNote>& notes);
    // The entries of records journaled since the last call, to be looked at again (OverwriteWatch).
    std::vector<qint64> takeJournaledEntries() { return std::exchange(m_journaled, {}); }

private:
    std::optional<qint64> append(const api::AppliedChange& change, const QString& words, qint64 takesBack);
    void reportUnwritable();

    TDnsObj& m_dns;
    IMainView& m_view;
    WorkerCalls& m_calls;
    QString m_windowId;
    QString m_words;
    std::unique_ptr<ChangeJournal> m_journal;
    bool m_openTried = false;
    bool m_failureLogged = false;
    std::vector<qint64> m_journaled;
};
