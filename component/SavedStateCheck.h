#pragma once

#include "ZoneSnapshot.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

namespace component {

class PowerDnsApi;

// Decides whether a zone just saved may stand in for a fresh read of it. The RRsets the save sent are read back:
// the server may store a text in its own spelling (an address in its short form, a serial raised by its
// SOA-EDIT-API). A lone record takes the server's spelling; where several records cannot be matched to theirs,
// or anything else differs, the snapshot is unfit and the zone must be read again.
class SavedStateCheck {
public:
    SavedStateCheck(PowerDnsApi& api, ZoneSnapshot& zone);

    // True when every given RRset reads on the server as in the snapshot (after taking the server's spelling).
    // A save of many RRsets is not checked (false): a small read for each would cost more than reading the zone.
    bool matchServer(const std::vector<size_t>& rrsets);
    static constexpr size_t MostRRsetsChecked = 16;
    // True when the server's summary of the zone reports the serial the snapshot holds: nobody else has saved.
    static bool summaryShowsSerial(const QByteArray& summary, qint64 serial);

private:
    struct ServerRRset {
        bool found = false;
        qint32 ttl = 0;
        QString comment;
        std::vector<std::pair<QString, bool>> records;  // content, disabled
    };

    ServerRRset readBack(const ZoneSnapshot::RRset& rrset);
    bool matchRRset(size_t rrsetIndex, const std::vector<size_t>& live, const ServerRRset& server);
    // The positions of the live records of each given RRset, in one pass over the zone.
    std::vector<std::vector<size_t>> liveRecordsOf(const std::vector<size_t>& rrsets) const;

    PowerDnsApi& m_api;
    ZoneSnapshot& m_zone;
};

}  // namespace component
