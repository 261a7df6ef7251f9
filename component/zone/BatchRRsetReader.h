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

    // Above this many RRsets the whole zone is read in one GET. An RRset read alone costs two requests (its GET,
    // and a search for its records out of service, which that GET leaves out), about 5 ms on a local server; a GET
    // of a whole 100,000-record zone costs about 0.9 s. 100 RRsets read alone (~0.5 s) are still cheaper than the
    // whole of a large zone, and a batch of more is rare outside large selections, where one read wins by far.
    static constexpr size_t MostReadAlone = 100;

    static Read read(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    // Letter case aside, one RRset per name and type.
    static QString rrsetKey(const QString& name, const QString& serverType);

private:
    static Read readAlone(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    static Read readWholeZone(PowerDnsApi& server, const QString& zoneName, const std::vector<Key>& keys);
    static ServerRRset readRRset(PowerDnsApi& server, const QString& zoneName, const Key& key);
};

}  // namespace component
