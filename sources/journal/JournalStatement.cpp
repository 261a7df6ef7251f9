/*
 * Wraps one SQLite statement through its life: prepare once, then for each run reset, bind, and
 * call next until it answers false, reading the columns in between. The result of the last step is
 * kept, so that done() can tell the end from a failure.
 */
#include "journal/JournalStatement.h"

#include <sqlite3.h>

// The header compares with the bare number, without including sqlite3.h; the build stops here if
// the two ever differ.
static_assert(SQLITE_DONE == 101);

JournalStatement::~JournalStatement() {
    finalize();
}

bool JournalStatement::prepare(sqlite3* db, const char* sql, QString* error) {
    finalize();
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        finalize();
        return false;
    }
    return true;
}

void JournalStatement::finalize() {
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

void JournalStatement::reset() {
    sqlite3_reset(m_statement);
    // sqlite3_reset alone keeps the bound values, so a position not bound again would carry the
    // last run's.
    sqlite3_clear_bindings(m_statement);
    m_lastStep = 0;
}

void JournalStatement::bind(int position, qint64 value) {
    sqlite3_bind_int64(m_statement, position, value);
}

void JournalStatement::bind(int position, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone once this
    // returns.
    sqlite3_bind_text(m_statement, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void JournalStatement::bind(int position, const QByteArray& blob) {
    sqlite3_bind_blob(m_statement, position, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

void JournalStatement::bindNull(int position) {
    sqlite3_bind_null(m_statement, position);
}

bool JournalStatement::next() {
    m_lastStep = sqlite3_step(m_statement);
    return m_lastStep == SQLITE_ROW;
}

qint64 JournalStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QString JournalStatement::text(int column) const {
    // Fetched before the size is asked for, as this call may convert the value to UTF-8 and change
    // its byte count.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QByteArray JournalStatement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

bool JournalStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
