#pragma once

#include "api/ApiTypes.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The questions around zone files: where an export goes, which file an import reads and into which zone, and the
// confirmations before the server is changed. The folder last used is offered for the next file.
class ZoneFileDialogs {
public:
    struct Import {
        QString path;
        QString zoneName;
    };

    explicit ZoneFileDialogs(QWidget& window) : m_window(window) {}

    // Where the zone's export goes; empty when the user cancels.
    QString exportPath(const QString& zoneName);
    // The file to load and the zone it goes into: the zone highlighted once the file is chosen, or without one the
    // zone the user names.
    std::optional<Import> chooseImport(const std::function<QString()>& highlightedZone);

    // What loading the file last chosen would change; true when the user goes ahead.
    bool confirmImport(const api::ImportPreview& preview, bool& removeMissing);
    bool confirmZoneFromFile(const QString& zoneName, const QString& path);

private:
    QString startFolder() const;
    // Offered from the file's $ORIGIN or its name.
    static QString offeredZoneName(const QString& path);
    QString askZoneName(const QString& path);

    QWidget& m_window;
    QString m_folder;      // where the last export or import went, offered for the next one
    QString m_importPath;  // the file being imported, named in the preview
};
