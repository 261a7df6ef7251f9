#pragma once

#include "component/zone/ServerRRset.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <vector>

namespace component {

class PowerDnsApi;

// Reads the RRsets a change of many records touches, records out of service included, as the server holds them now,
// with the zone's SOA and whether the server raises the serial itself. Few RRsets are read one by one; many at once
// by one read of the whole zone, whichever costs less.
class BatchRRsetReader {
    Q_DECLARE_TR_FUNCTIONS(BatchRRsetReader)

public:
    struct Key {
        QString name;        // absolute, without the final dot
        QString serverType;  // as the API names it
    };

    struct Read {
        QHash<QString, ServerRRset> rrsets;  // by rrsetKey; an RRset the server does not hold is not found
        bool serverRaisesSerial = false;
        qint32 soaTtl = 0;
        QString soaContent;  // empty when the zone has no SOA

        ServerRRset rrset(const Key& key) const { return rrsets.value(rrsetKey(key.name, key.serverType)); }
    };

    // Above this many RRsets the whole zone is read in one GET. An RRset read alone costs two requests: its GET
    // (~2.5 ms) and a search for its records out of service, which that GET leaves out and which the server answers by
    // scanning its records (~20 ms with 100,000 of them); a GET of a whole 100,000-record zone costs ~1 s. So 50
    // RRsets read alone cost about what the whole of a large zone does; a small zone is cheap to read whole, but then
    // 50 RRsets read alone stay well under a second too.
    static constexpr size_t MostReadAlone = 50;

    static Read read(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    // Letter case aside, one RRset per name and type.
    static QString rrsetKey(const QString& name, const QString& serverType);

private:
    static Read readAlone(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    static Read readWholeZone(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    static ServerRRset readRRset(PowerDnsApi& server, const QString& zoneName, const Key& key);
};

}  // namespace component
