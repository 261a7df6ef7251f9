#pragma once

#include "component/zonefile/MasterFileReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace component {

// What loading a master file into a zone changes, RRset by RRset: RRsets the file adds, RRsets whose TTL or records
// differ (the server's and the file's side by side), and RRsets the file lacks, removed only when asked. The SOA is
// taken from the file only when its serial is higher. Both sides must be in the same text forms: the server's
// records as the zone's master file reads back (MasterFileWriter, then MasterFileReader), so that spellings compare.
class ZoneImportPlan {
public:
    struct RRset {
        QString name;  // as first spelled
        QString type;
        qint32 ttl = 0;
        QStringList contents;         // in the order of their data
        QList<QByteArray> canonical;  // each record's data in canonical form, sorted: what is compared
    };

    struct Change {
        enum class Kind { Add, Replace, Remove };
        Kind kind = Kind::Add;
        RRset onServer;  // empty for Add
        RRset inFile;    // empty for Remove
    };

    static ZoneImportPlan make(const QString& zone, const std::vector<MasterFileReader::Record>& onServer,
                               const std::vector<MasterFileReader::Record>& inFile);

    // The key an RRset is known by: its name in any letter case, and its type.
    static QString rrsetKey(const QString& name, const QString& type);

    // Why the file cannot be loaded into the zone (a name outside it, a CNAME beside other data); empty when it can.
    const QString& problem() const { return m_problem; }
    // The records the file holds, each counted once.
    qint32 fileRecords() const { return m_fileRecords; }
    // The changes, in the file's order, then the removals in the server's order.
    std::vector<Change> changes(bool removeMissing) const;

private:
    QString m_problem;
    qint32 m_fileRecords = 0;
    std::vector<Change> m_addsAndReplaces;
    std::vector<Change> m_removals;
};

}  // namespace component
