#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalFilter.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class JournalStatement;
struct sqlite3;

// The journal of applied changes: one SQLite database per user, under the user's data folder. Each object is one
// connection and is used on one thread only; the worker writes through its own, the History window reads through
// its own, both on the same file (the database's write-ahead log lets them). An entry is on disk once append returns,
// so that a client killed right after a confirmed save still has it. Failures never throw: they answer false or
// nothing and leave the reason in lastError().
class ChangeJournal {
    Q_DECLARE_TR_FUNCTIONS(ChangeJournal)

public:
    // <AppDataLocation>/journal.sqlite
    static QString defaultPath();

    explicit ChangeJournal(QString path);
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;
    ~ChangeJournal();

    // Opens (making the folder and the database where missing). False when the file cannot be opened or written,
    // or is not a journal (corrupt): the reason is in lastError().
    bool open();
    bool isOpen() const;
    QString lastError() const;
    QString path() const { return m_path; }

    // Writes the entry; its id, or nothing when it could not be written.
    std::optional<qint64> append(const JournalEntry& entry);
    // Writes the entries in one transaction, all or none (a journal filled at once: imports, tests, benchmarks).
    bool appendAll(const std::vector<JournalEntry>& entries);
    bool markUndone(qint64 id, qint64 undoneBy);
    bool markApplied(qint64 id);  // after a redo or a re-apply
    bool markOverwritten(qint64 id, const QDateTime& at);

    std::optional<JournalEntry> entry(qint64 id);
    // Newest first: at most `limit` entries older than `beforeId` (0: from the newest) that the filter lets through.
    std::vector<JournalEntry> page(const JournalFilter& filter, qint64 beforeId, int limit);
    // The newest entries of a zone on a server, at most `limit`, newest first (to compare with what the server holds).
    std::vector<JournalEntry> recentOfZone(const QString& server, qint32 port, const QString& zone, int limit);

private:
    struct Statements;

    bool openDatabase();
    bool configure();
    bool migrate();
    bool prepareStatements();
    bool execute(const char* sql);
    // As execute, but waits while another connection holds the database, up to the busy timeout.
    bool executeWaiting(const char* sql);
    bool insert(const JournalEntry& entry);
    // True when open; else notes so and answers false.
    bool ready();
    // Runs an update of one entry: true when it changed exactly one.
    bool updateOne(JournalStatement& statement);
    std::vector<JournalEntry> readRows(JournalStatement& statement);
    // Notes the database's last failure in words, with what was being done; answers false.
    bool fail(const QString& doing);
    void close();

    QString m_path;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    QString m_lastError;
};
