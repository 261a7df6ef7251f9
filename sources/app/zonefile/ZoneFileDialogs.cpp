/*
 * Asks the user, in dialogs over the window, what an export or import needs to know, and hands
 * back the answers; changing the server is left to the caller. For an import, chooseImport() comes
 * first: it settles file and zone and keeps the path that confirmImport() names in its preview.
 * Exports and imports share one remembered folder, which lasts as long as this object.
 */
#include "app/zonefile/ZoneFileDialogs.h"

#include "dialogs/TFrmImportPreview.h"
#include "platform/ControlTrim.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString FileFilter = u"Zone files (*.zone *.db *.txt);;All files (*)"_s;

}  // namespace

QString ZoneFileDialogs::startFolder() const {
    return m_folder.isEmpty() ? QDir::homePath() : m_folder;
}

QString ZoneFileDialogs::exportPath(const QString& zoneName) {
    const QString path = QFileDialog::getSaveFileName(&m_window, u"Export Zone "_s + zoneName,
                                                      QDir(startFolder()).filePath(zoneName + u".zone"_s), FileFilter);
    if (!path.isEmpty()) {
        m_folder = QFileInfo(path).absolutePath();
    }
    return path;
}

std::optional<ZoneFileDialogs::Import> ZoneFileDialogs::chooseImport(const std::function<QString()>& highlightedZone) {
    const QString path = QFileDialog::getOpenFileName(&m_window, u"Import Zone File"_s, startFolder(), FileFilter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    m_folder = QFileInfo(path).absolutePath();
    // Asked only now, because the highlight can change while the file dialog is open.
    QString zoneName = highlightedZone();
    if (zoneName.isEmpty()) {
        zoneName = askZoneName(path);
    }
    if (zoneName.isEmpty()) {
        return std::nullopt;
    }
    // Set only once both answers are in: cancelling the zone question keeps the new folder but not
    // the new path.
    m_importPath = path;
    return Import{path, zoneName};
}

// The file's content wins over its name. "example.org.zone.txt" first gives "example.org.zone",
// then "example.org"; a line "$ORIGIN example.net." within the first 64 KiB turns the offer into
// "example.net". A file that can't be opened leaves the offer from the name.
QString ZoneFileDialogs::offeredZoneName(const QString& path) {
    QString offered = QFileInfo(path).completeBaseName();
    if (offered.endsWith(u".zone"_s)) {
        offered.chop(5);
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        static const QRegularExpression Origin(u"^\\$ORIGIN\\s+(\\S+)"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = Origin.match(QString::fromUtf8(file.read(64 * 1024)));
        if (match.hasMatch()) {
            offered = match.captured(1);
        }
    }
    if (offered.endsWith(u'.')) {
        offered.chop(1);
    }
    return offered;
}

QString ZoneFileDialogs::askZoneName(const QString& path) {
    QInputDialog dialog(&m_window);
    dialog.setObjectName(u"dlgImportZoneName"_s);
    dialog.setWindowTitle(u"Import Zone File"_s);
    dialog.setLabelText(u"Zone to load the file into (a new zone is offered if the group has none of this name):"_s);
    dialog.setTextValue(offeredZoneName(path));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return platform::trimControlCharacters(dialog.textValue());
}

bool ZoneFileDialogs::confirmImport(const api::ImportPreview& preview, bool& removeMissing) {
    TFrmImportPreview dialog(preview, m_importPath, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Written only on acceptance; after a cancel the caller's value is unchanged.
    removeMissing = dialog.removeMissing();
    return true;
}

bool ZoneFileDialogs::confirmZoneFromFile(const QString& zoneName, const QString& path) {
    // Both strings go into one arg() call, so a "%2" inside the zone name is not replaced by the
    // path. No is the default, so a stray Enter creates nothing.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(&m_window, u"Import Zone File"_s,
                              u"The group has no zone %1. Create it on the server from %2?"_s.arg(zoneName, path),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}
