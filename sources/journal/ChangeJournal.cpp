#include "journal/ChangeJournal.h"

#include "journal/JournalCodec.h"
#include "journal/JournalStatement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The layout this code writes; a database of a later one is left alone rather than misread.
constexpr int SchemaVersion = 1;
// Another connection (the worker's or the window's) may hold the write lock for a moment.
constexpr int BusyTimeoutMs = 5000;

const char* const CreateSchema = R"(
CREATE TABLE entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time INTEGER,
  server TEXT NOT NULL,
  port INTEGER NOT NULL,
  zone TEXT NOT NULL COLLATE NOCASE,
  words TEXT NOT NULL,
  window_id TEXT NOT NULL,
  takes_back INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT 'applied',
  undone_by INTEGER NOT NULL DEFAULT 0,
  overwritten_at INTEGER,
  change TEXT NOT NULL,
  search TEXT NOT NULL
);
CREATE INDEX entries_by_zone ON entries(zone, server, port);
CREATE INDEX entries_by_id_with_text ON entries(id, search);
CREATE VIRTUAL TABLE entries_text USING fts5(search, content='entries', content_rowid='id', tokenize='trigram');
CREATE TRIGGER entries_text_insert AFTER INSERT ON entries BEGIN
  INSERT INTO entries_text(rowid, search) VALUES(new.id, new.search);
END;
CREATE TRIGGER entries_text_delete AFTER DELETE ON entries BEGIN
  INSERT INTO entries_text(entries_text, rowid, search) VALUES('delete', old.id, old.search);
END;
)";

// The filter finds its text through the trigram index of the search texts, so that a text few entries hold is
// found at once however long the journal. A text shorter than three characters has no trigram: it is looked for
// in the narrow index of the search texts in id order (not in the entries with their changes), which stops once a
// page is full; such a text is mostly found in many entries.
constexpr int ShortestIndexedText = 3;

// The columns readRows() reads, in its order, of the entries named e.
#define ENTRY_COLUMNS                                                                                    \
    "e.id, e.time, e.server, e.port, e.zone, e.words, e.window_id, e.takes_back, e.state, e.undone_by, " \
    "e.overwritten_at, e.change"

const char* const InsertSql =
    "INSERT INTO entries(time, server, port, zone, words, window_id, takes_back, state, undone_by, overwritten_at, "
    "change, search) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
const char* const EntrySql = "SELECT " ENTRY_COLUMNS " FROM entries e WHERE e.id = ?1";
// Keyset paging on the id: each page starts where the last one ended, however deep the user scrolls. LIKE without
// an ESCAPE clause takes SQLite's quicker path: the escaping statement serves only the texts that need it.
#define PAGE_SQL(LIKE)                                                                                        \
    "SELECT " ENTRY_COLUMNS                                                                                   \
    " FROM entries e WHERE e.id IN (SELECT id FROM entries INDEXED BY entries_by_id_with_text WHERE id < ?1 " \
    "AND (?2 IS NULL OR search " LIKE                                                                         \
    ") AND (?3 IS NULL OR (server = ?3 AND port = ?4)) "                                                      \
    "ORDER BY id DESC LIMIT ?5) ORDER BY e.id DESC"
const char* const PageSql = PAGE_SQL("LIKE ?2");
const char* const PageEscapedSql = PAGE_SQL("LIKE ?2 ESCAPE '\\'");
const char* const PageOfTextSql =
    "SELECT " ENTRY_COLUMNS
    " FROM entries_text JOIN entries e ON e.id = entries_text.rowid WHERE entries_text MATCH ?2 "
    "AND entries_text.rowid < ?1 AND (?3 IS NULL OR (e.server = ?3 AND e.port = ?4)) "
    "ORDER BY entries_text.rowid DESC LIMIT ?5";
const char* const RecentOfZoneSql = "SELECT " ENTRY_COLUMNS
                                    " FROM entries e WHERE e.zone = ?1 AND e.server = ?2 AND e.port = ?3 "
                                    "ORDER BY e.id DESC LIMIT ?4";
const char* const MarkUndoneSql = "UPDATE entries SET state = 'undone', undone_by = ?2 WHERE id = ?1";
const char* const MarkAppliedSql =
    "UPDATE entries SET state = 'applied', undone_by = 0, overwritten_at = NULL WHERE id = ?1";
const char* const MarkOverwrittenSql = "UPDATE entries SET state = 'overwritten', overwritten_at = ?2 WHERE id = ?1";

QString stateName(JournalEntry::State state) {
    switch (state) {
        case JournalEntry::State::Applied:
            return u"applied"_s;
        case JournalEntry::State::Undone:
            return u"undone"_s;
        case JournalEntry::State::Overwritten:
            return u"overwritten"_s;
    }
    return u"applied"_s;
}

JournalEntry::State stateFromName(const QString& name) {
    if (name == u"undone"_s) {
        return JournalEntry::State::Undone;
    }
    if (name == u"overwritten"_s) {
        return JournalEntry::State::Overwritten;
    }
    return JournalEntry::State::Applied;
}

void bindTime(JournalStatement& statement, int position, const QDateTime& time) {
    if (time.isValid()) {
        statement.bind(position, time.toMSecsSinceEpoch());
    } else {
        statement.bindNull(position);
    }
}

QDateTime timeAt(const JournalStatement& statement, int column) {
    return statement.isNull(column) ? QDateTime() : QDateTime::fromMSecsSinceEpoch(statement.integer(column));
}

// What the filter looks in, lower-cased once when written: the zone, each RRset's name and type, the settings'
// kinds and the words.
QString searchText(const JournalEntry& entry) {
    QStringList parts{entry.change.zone};
    for (const api::RRsetChange& rrset : entry.change.rrsets) {
        parts << rrset.name + u' ' + rrset.type;
    }
    for (const api::SettingChange& setting : entry.change.settings) {
        parts << setting.kind;
    }
    parts << entry.words;
    if (!entry.change.dnssecWords.isEmpty()) {
        parts << entry.change.dnssecWords;
    }
    return parts.join(u'\n').toLower();
}

bool needsEscape(const QString& text) {
    return text.contains(u'\\') || text.contains(u'%') || text.contains(u'_');
}

// The filter's text as a LIKE pattern that finds it anywhere, its own % and _ (and the escape) taken literally.
QString likePattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text.toLower()) {
        if (c == u'\\' || c == u'%' || c == u'_') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// The filter's text as one phrase of the full-text index: found where it stands whole, its quotes doubled.
QString phrase(const QString& text) {
    return u'"' + text.toLower().replace(u'"', u"\"\""_s) + u'"';
}

}  // namespace

struct ChangeJournal::Statements {
    JournalStatement insert;
    JournalStatement entry;
    JournalStatement page;
    JournalStatement pageEscaped;
    JournalStatement pageOfText;
    JournalStatement recentOfZone;
    JournalStatement markUndone;
    JournalStatement markApplied;
    JournalStatement markOverwritten;
};

QString ChangeJournal::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.sqlite");
}

ChangeJournal::ChangeJournal(QString path) : m_path(std::move(path)) {}

ChangeJournal::~ChangeJournal() {
    close();
}

void ChangeJournal::close() {
    m_statements.reset();  // statements before their connection
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

bool ChangeJournal::open() {
    close();
    m_lastError.clear();
    if (openDatabase() && configure() && migrate() && prepareStatements()) {
        return true;
    }
    close();
    return false;
}

bool ChangeJournal::openDatabase() {
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath())) {
        m_lastError =
            tr("The folder of the journal, %1, cannot be made.").arg(QDir::toNativeSeparators(file.absolutePath()));
        return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        return fail(tr("opening"));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // SQLite falls back to reading where it may not write; a journal that cannot take entries is no journal.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        m_lastError =
            tr("The journal %1 is read-only: changes cannot be recorded.").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    return true;
}

bool ChangeJournal::configure() {
    // The write-ahead log lets the window read while the worker writes. FULL syncs the log at every commit, so an
    // entry survives a power cut as well as a killed client; an append is one small write per save of the user's,
    // where a sync costs nothing anyone notices.
    return executeWaiting("PRAGMA journal_mode = WAL") && execute("PRAGMA synchronous = FULL");
}

bool ChangeJournal::executeWaiting(const char* sql) {
    // Two connections making a new journal at once: the switch to the write-ahead log and the first transaction can
    // find the other one in the way without SQLite's busy wait being asked, so this waits as that would.
    QElapsedTimer waited;
    waited.start();
    int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    while ((code & 0xff) == SQLITE_BUSY && waited.elapsed() < BusyTimeoutMs) {
        QThread::msleep(5);
        code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    }
    return code == SQLITE_OK || fail(tr("opening"));
}

bool ChangeJournal::migrate() {
    if (!executeWaiting("BEGIN IMMEDIATE")) {
        return false;
    }
    JournalStatement version;
    QString error;
    if (!version.prepare(m_db, "PRAGMA user_version", &error) || !version.next()) {
        fail(tr("reading"));
        execute("ROLLBACK");
        return false;
    }
    const qint64 found = version.integer(0);
    version.finalize();
    if (found > SchemaVersion) {
        m_lastError =
            tr("The journal %1 was written by a newer version of the program.").arg(QDir::toNativeSeparators(m_path));
        execute("ROLLBACK");
        return false;
    }
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(SchemaVersion);
    if (found == 0 && !(execute(CreateSchema) && execute(setVersion.constData()))) {
        const QString reason = m_lastError;
        execute("ROLLBACK");
        m_lastError = reason;
        return false;
    }
    return execute("COMMIT");
}

bool ChangeJournal::prepareStatements() {
    m_statements = std::make_unique<Statements>();
    QString error;
    for (const auto& [statement, sql] :
         {std::pair{&m_statements->insert, InsertSql}, std::pair{&m_statements->entry, EntrySql},
          std::pair{&m_statements->page, PageSql}, std::pair{&m_statements->pageEscaped, PageEscapedSql},
          std::pair{&m_statements->pageOfText, PageOfTextSql}, std::pair{&m_statements->recentOfZone, RecentOfZoneSql},
          std::pair{&m_statements->markUndone, MarkUndoneSql}, std::pair{&m_statements->markApplied, MarkAppliedSql},
          std::pair{&m_statements->markOverwritten, MarkOverwrittenSql}}) {
        if (!statement->prepare(m_db, sql, &error)) {
            return fail(tr("preparing"));
        }
    }
    return true;
}

bool ChangeJournal::execute(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(tr("reading"));
    }
    return true;
}

bool ChangeJournal::fail(const QString& doing) {
    const QString file = QDir::toNativeSeparators(m_path);
    if (m_db == nullptr) {
        m_lastError = tr("The journal %1 cannot be opened.").arg(file);
        return false;
    }
    const int code = sqlite3_errcode(m_db) & 0xff;
    const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        m_lastError = tr("The journal %1 is damaged or is not a journal (%2). Move it aside to start a new one.")
                          .arg(file, detail);
    } else if (code == SQLITE_READONLY || code == SQLITE_PERM) {
        m_lastError = tr("The journal %1 is read-only: changes cannot be recorded (%2).").arg(file, detail);
    } else if (code == SQLITE_CANTOPEN) {
        m_lastError = tr("The journal %1 cannot be opened (%2).").arg(file, detail);
    } else {
        m_lastError = tr("The journal %1 failed while %2: %3.").arg(file, doing, detail);
    }
    return false;
}

bool ChangeJournal::isOpen() const {
    return m_db != nullptr;
}

QString ChangeJournal::lastError() const {
    return m_lastError;
}

bool ChangeJournal::insert(const JournalEntry& entry) {
    JournalStatement& statement = m_statements->insert;
    statement.reset();
    bindTime(statement, 1, entry.change.when);
    statement.bind(2, entry.server);
    statement.bind(3, qint64{entry.port});
    statement.bind(4, entry.change.zone);
    statement.bind(5, entry.words);
    statement.bind(6, entry.windowId);
    statement.bind(7, entry.takesBack);
    statement.bind(8, stateName(entry.state));
    statement.bind(9, entry.undoneBy);
    bindTime(statement, 10, entry.overwrittenAt);
    statement.bind(11, QString::fromUtf8(JournalCodec::encode(entry.change)));
    statement.bind(12, searchText(entry));
    statement.next();
    const bool written = statement.done();
    statement.reset();  // lets go of the strings bound
    return written || fail(tr("writing"));
}

std::optional<qint64> ChangeJournal::append(const JournalEntry& entry) {
    if (!ready()) {
        return std::nullopt;
    }
    if (!insert(entry)) {
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(m_db);
}

bool ChangeJournal::appendAll(const std::vector<JournalEntry>& entries) {
    if (!ready()) {
        return false;
    }
    if (!execute("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const JournalEntry& entry : entries) {
        if (!insert(entry)) {
            const QString reason = m_lastError;
            execute("ROLLBACK");
            m_lastError = reason;
            return false;
        }
    }
    return execute("COMMIT");
}

bool ChangeJournal::ready() {
    if (isOpen()) {
        return true;
    }
    m_lastError = tr("The journal is not open.");
    return false;
}

bool ChangeJournal::updateOne(JournalStatement& statement) {
    statement.next();
    const bool done = statement.done();
    statement.reset();
    if (!done) {
        return fail(tr("writing"));
    }
    return sqlite3_changes(m_db) == 1;
}

bool ChangeJournal::markUndone(qint64 id, qint64 undoneBy) {
    if (!ready()) {
        return false;
    }
    JournalStatement& statement = m_statements->markUndone;
    statement.reset();
    statement.bind(1, id);
    statement.bind(2, undoneBy);
    return updateOne(statement);
}

bool ChangeJournal::markApplied(qint64 id) {
    if (!ready()) {
        return false;
    }
    JournalStatement& statement = m_statements->markApplied;
    statement.reset();
    statement.bind(1, id);
    return updateOne(statement);
}

bool ChangeJournal::markOverwritten(qint64 id, const QDateTime& at) {
    if (!ready()) {
        return false;
    }
    JournalStatement& statement = m_statements->markOverwritten;
    statement.reset();
    statement.bind(1, id);
    bindTime(statement, 2, at);
    return updateOne(statement);
}

std::vector<JournalEntry> ChangeJournal::readRows(JournalStatement& statement) {
    std::vector<JournalEntry> entries;
    while (statement.next()) {
        JournalEntry& entry = entries.emplace_back();
        entry.id = statement.integer(0);
        // A change this version cannot read is listed with its words and no RRsets rather than left out, which
        // would end the paging early.
        entry.change = JournalCodec::decode(statement.bytes(11)).value_or(api::AppliedChange{});
        entry.change.when = timeAt(statement, 1);
        entry.server = statement.text(2);
        entry.port = static_cast<qint32>(statement.integer(3));
        entry.change.zone = statement.text(4);
        entry.words = statement.text(5);
        entry.windowId = statement.text(6);
        entry.takesBack = statement.integer(7);
        entry.state = stateFromName(statement.text(8));
        entry.undoneBy = statement.integer(9);
        entry.overwrittenAt = timeAt(statement, 10);
    }
    if (!statement.done()) {
        fail(tr("reading"));
    }
    statement.reset();
    return entries;
}

std::optional<JournalEntry> ChangeJournal::entry(qint64 id) {
    if (!ready()) {
        return std::nullopt;
    }
    JournalStatement& statement = m_statements->entry;
    statement.reset();
    statement.bind(1, id);
    std::vector<JournalEntry> rows = readRows(statement);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

std::vector<JournalEntry> ChangeJournal::page(const JournalFilter& filter, qint64 beforeId, int limit) {
    if (!ready()) {
        return {};
    }
    const bool indexed = filter.text.toUcs4().size() >= ShortestIndexedText;
    JournalStatement& statement = indexed                    ? m_statements->pageOfText
                                  : needsEscape(filter.text) ? m_statements->pageEscaped
                                                             : m_statements->page;
    statement.reset();
    statement.bind(1, beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max());
    if (indexed) {
        statement.bind(2, phrase(filter.text));
    } else if (filter.text.isEmpty()) {
        statement.bindNull(2);
    } else {
        statement.bind(2, likePattern(filter.text));
    }
    if (filter.server.isEmpty()) {
        statement.bindNull(3);
    } else {
        statement.bind(3, filter.server);
        statement.bind(4, qint64{filter.port});
    }
    statement.bind(5, qint64{limit});
    return readRows(statement);
}

std::vector<JournalEntry> ChangeJournal::recentOfZone(const QString& server, qint32 port, const QString& zone,
                                                      int limit) {
    if (!ready()) {
        return {};
    }
    JournalStatement& statement = m_statements->recentOfZone;
    statement.reset();
    statement.bind(1, zone);
    statement.bind(2, server);
    statement.bind(3, qint64{port});
    statement.bind(4, qint64{limit});
    return readRows(statement);
}
