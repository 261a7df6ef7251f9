#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QSettings;
class QSplitter;
class QWidget;

// What the main window keeps between runs, in the user's settings: the last connection that listed a group (server,
// port and group, never the key), the CA file chosen for secure connections, the window's place and size, and where
// its splitters stand.
class WindowSettings {
public:
    struct Connection {
        QString server;
        QString port;
        qint32 groupId = 0;
    };

    // Nothing on a first start.
    static std::optional<Connection> rememberedConnection();
    static void rememberConnection(const Connection& connection);

    // Empty when none was chosen, or the choice was taken back.
    static QString caFile();
    static void rememberCaFile(const QString& path);

    // Each splitter is kept under its object name.
    static void saveLayout(const QWidget& window, const QList<const QSplitter*>& splitters);
    // Without a saved layout the window and the splitters stay as they are.
    static void restoreGeometry(QWidget& window);
    static void restoreSplitters(const QList<QSplitter*>& splitters);

    // The program's settings, for the parts that keep their own entries there (server profiles).
    static std::unique_ptr<QSettings> open();
};
