/*
 * Keeps a few values in the per-user settings store. The functions share no object, only the key
 * names below: each call opens its own QSettings and lets it go at the end, which writes any
 * change out, so the next call or the next run finds it. An absent entry reads as no connection,
 * an empty path or a widget left as it is.
 */
#include "app/startup/WindowSettings.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString ServerKey = u"connection/server"_s;
const QString PortKey = u"connection/port"_s;
const QString GroupKey = u"connection/groupId"_s;
const QString CaFileKey = u"tls/caFile"_s;
const QString GeometryKey = u"window/geometry"_s;

// The object name is all that ties a splitter to its entry: renaming one loses its saved position,
// and two of the same name overwrite each other.
QString splitterKey(const QSplitter& splitter) {
    return u"window/"_s + splitter.objectName();
}

}  // namespace

std::unique_ptr<QSettings> WindowSettings::open() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"varnel"_s, u"varnel-client"_s);
}

std::optional<WindowSettings::Connection> WindowSettings::rememberedConnection() {
    const std::unique_ptr<QSettings> settings = open();
    bool groupRead = false;
    // Fails for an absent entry as well as for text that is no number, so the group needs no
    // contains() check below.
    const qint32 groupId = settings->value(GroupKey).toInt(&groupRead);
    // All three or none: a half-written or hand-edited entry is no connection that ever worked.
    if (!settings->contains(ServerKey) || !settings->contains(PortKey) || !groupRead) {
        return std::nullopt;
    }
    return Connection{settings->value(ServerKey).toString(), settings->value(PortKey).toString(), groupId};
}

void WindowSettings::rememberConnection(const Connection& connection) {
    const std::unique_ptr<QSettings> settings = open();
    settings->setValue(ServerKey, connection.server);
    settings->setValue(PortKey, connection.port);
    settings->setValue(GroupKey, connection.groupId);
}

QString WindowSettings::caFile() {
    return open()->value(CaFileKey).toString();
}

void WindowSettings::rememberCaFile(const QString& path) {
    const std::unique_ptr<QSettings> settings = open();
    // caFile() reads a removed entry as an empty string, the same as one never set.
    if (path.isEmpty()) {
        settings->remove(CaFileKey);
    } else {
        settings->setValue(CaFileKey, path);
    }
}

void WindowSettings::saveLayout(const QWidget& window, const QList<const QSplitter*>& splitters) {
    const std::unique_ptr<QSettings> settings = open();
    settings->setValue(GeometryKey, window.saveGeometry());
    for (const QSplitter* splitter : splitters) {
        settings->setValue(splitterKey(*splitter), splitter->saveState());
    }
}

void WindowSettings::restoreGeometry(QWidget& window) {
    const QByteArray geometry = open()->value(GeometryKey).toByteArray();
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
}

void WindowSettings::restoreSplitters(const QList<QSplitter*>& splitters) {
    const std::unique_ptr<QSettings> settings = open();
    // Matched by name, so the order need not be the one given to saveLayout().
    for (QSplitter* splitter : splitters) {
        const QByteArray state = settings->value(splitterKey(*splitter)).toByteArray();
        if (!state.isEmpty()) {
            splitter->restoreState(state);
        }
    }
}
