#include "PrivateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lives until the program exits, then takes the folder with it.
std::unique_ptr<QTemporaryDir>& settingsFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

QString scopeFolder(QSettings::Scope scope) {
    return settingsFolder()->filePath(scope == QSettings::UserScope ? u"user"_s : u"system"_s);
}

void usePrivateSettings() {
    settingsFolder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/varnel-settings-XXXXXX"_s);
    if (!settingsFolder()->isValid()) {
        qFatal("No private settings folder: %s", qPrintable(settingsFolder()->errorString()));
    }
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QDir().mkpath(scopeFolder(scope));
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, scope, scopeFolder(scope));
        }
    }
    // The journal of applied changes too: a test never writes into the user's own.
    if (qEnvironmentVariableIsEmpty("VARNEL_JOURNAL")) {
        qputenv("VARNEL_JOURNAL", settingsFolder()->filePath(u"journal.sqlite"_s).toLocal8Bit());
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(usePrivateSettings)

QString PrivateSettings::journalPath() {
    return qEnvironmentVariable("VARNEL_JOURNAL");
}

QString PrivateSettings::location() {
    return scopeFolder(QSettings::UserScope);
}

void PrivateSettings::clear() {
    // The settings objects notice a file that is gone (its size changed) and read nothing from it.
    QDir(location()).removeRecursively();
    QDir().mkpath(location());
    clearJournal();
}

void PrivateSettings::clearJournal() {
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        QFile::remove(journalPath() + suffix);
    }
}
