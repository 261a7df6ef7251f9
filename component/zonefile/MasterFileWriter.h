#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace component {

class ZoneSnapshot;

// A zone as an RFC 1035 master file: $ORIGIN and $TTL, the apex SOA first, then the RRsets in the zone's order
// (grouped by name), each record in the server's own text form, owner names relative to the origin. An RRset's
// comments go before it as ";" lines; a disabled record is written commented out, so that loading the file does not
// bring it into service.
class MasterFileWriter {
public:
    struct Written {
        QByteArray text;  // UTF-8
        qint32 records = 0;
        qint32 disabled = 0;  // written commented out
    };

    // The snapshot must hold the whole zone (ZoneSnapshot::readAll).
    static Written write(const ZoneSnapshot& zone);

    // The record at this position as one line of the file, in service (not commented out).
    static QString recordText(const ZoneSnapshot& zone, size_t index);

    // The owner name as the file writes it: "@" for the apex, relative below it, absolute (with its final dot) for
    // a name outside the zone.
    static QString ownerText(const QString& name, const QString& zoneName);
};

}  // namespace component
