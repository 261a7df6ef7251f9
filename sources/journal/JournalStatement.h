#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement of the journal's database, kept for the life of the connection: values are bound to it by
// position (never spliced into the SQL), and it is reset before every use.
class JournalStatement {
public:
    JournalStatement() = default;
    JournalStatement(const JournalStatement&) = delete;
    JournalStatement& operator=(const JournalStatement&) = delete;
    ~JournalStatement();

    // Prepares sql on db; false with the database's message in *error.
    bool prepare(sqlite3* db, const char* sql, QString* error);
    void finalize();

    // Clears the last run and its values: the statement is ready for new ones.
    void reset();
    void bind(int position, qint64 value);
    void bind(int position, const QString& text);
    void bind(int position, const QByteArray& blob);
    void bindNull(int position);

    // One step: true while a row is there to read; done() tells a finished run from a failure.
    bool next();
    bool done() const { return m_lastStep == 101; }  // SQLITE_DONE

    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_lastStep = 0;
};
