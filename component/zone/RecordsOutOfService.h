#pragma once

#include <QString>

#include <vector>

namespace component {

class PowerDnsApi;

// The records out of service of one RRset. The server leaves them out of its answer for one RRset, yet a write
// replaces the whole RRset: whoever reads an RRset to change it reads these too, or the change would delete them,
// and a record taken out of service could never be found to change it.
class RecordsOutOfService {
public:
    struct Found {
        qint32 ttl = 0;  // the RRset's TTL; 0 when none was found
        std::vector<QString> contents;
    };

    // name is absolute; serverType as the API names it.
    static Found read(PowerDnsApi& api, const QString& zoneName, const QString& name, const QString& serverType);
};

}  // namespace component
