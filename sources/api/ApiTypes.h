#pragma once

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <array>
#include <vector>

namespace api {

// Data texts of a record as the component takes them: Add and Remove carry the first six, SetValues all seven.
using FirstSixValues = std::array<QString, 6>;
using AllSevenValues = std::array<QString, 7>;

// The component's boolean: non-zero is true.
using ComBool = qint16;

// A zone written as a master file (UTF-8), with the number of records in service and of disabled ones (written
// commented out).
struct MasterFile {
    QByteArray text;
    qint32 records = 0;
    qint32 disabled = 0;
};

// One RRset that loading a master file into a zone changes: added (nothing on the server), replaced (the server's
// records and TTL beside the file's) or removed (in the zone, not in the file).
struct ImportChange {
    enum class Kind { Add, Replace, Remove };
    Kind kind = Kind::Add;
    QString name;  // absolute, without the final dot
    QString type;
    qint32 ttlOnServer = 0;
    QStringList onServer;  // the server's records in its text forms; empty for Add
    qint32 ttlInFile = 0;
    QStringList inFile;  // the file's records; empty for Remove

    bool operator==(const ImportChange&) const = default;
};

// What loading a master file into a zone would change, worked out against the zone as the server held it. The
// removals come last; they are applied only when asked for.
struct ImportPreview {
    QString zone;
    QByteArray fileText;
    std::vector<ImportChange> changes;
    qint32 fileRecords = 0;

    qint32 count(ImportChange::Kind kind) const {
        qint32 n = 0;
        for (const ImportChange& change : changes) {
            n += change.kind == kind ? 1 : 0;
        }
        return n;
    }
};

// UpdateZone's mode for "store every change".
inline constexpr qint32 UpdateAllChanges = -1;

}  // namespace api
