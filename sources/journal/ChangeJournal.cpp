#include "journal/ChangeJournal.h"

#include <QStandardPaths>

#include <sqlite3.h>

#include <utility>

QString ChangeJournal::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.sqlite");
}

ChangeJournal::ChangeJournal(QString path) : m_path(std::move(path)) {}

ChangeJournal::~ChangeJournal() {
    if (m_db != nullptr) {
        sqlite3_close(m_db);
    }
}

bool ChangeJournal::open() {
    m_lastError = QStringLiteral("Not built yet");
    return false;
}

bool ChangeJournal::isOpen() const {
    return m_db != nullptr;
}

QString ChangeJournal::lastError() const {
    return m_lastError;
}

std::optional<qint64> ChangeJournal::append(const JournalEntry&) {
    return std::nullopt;
}

bool ChangeJournal::markUndone(qint64, qint64) {
    return false;
}

bool ChangeJournal::markApplied(qint64) {
    return false;
}

bool ChangeJournal::markOverwritten(qint64, const QDateTime&) {
    return false;
}

std::optional<JournalEntry> ChangeJournal::entry(qint64) {
    return std::nullopt;
}

std::vector<JournalEntry> ChangeJournal::page(const JournalFilter&, qint64, int) {
    return {};
}

std::vector<JournalEntry> ChangeJournal::recentOfZone(const QString&, qint32, const QString&, int) {
    return {};
}
