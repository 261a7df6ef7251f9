#pragma once

#include "api/SearchTypes.h"

#include <QString>

#include <optional>

namespace component {

class PowerDnsApi;

// Finds an address over the server's zones: the A or AAAA records that hold it, the PTR records at its reverse
// name, and the missing half of each pair where the zone it belongs in (the longest enclosing zone) is on the
// server: a PTR for an address record that no PTR points back to, an address record for a PTR whose name has none.
// Two searches and one read of the zone list; with a group, only the hits in its zones.
class AddressSearch {
public:
    static api::SearchResult find(PowerDnsApi& api, const QString& address, qint32 maxResults,
                                  std::optional<qint32> groupId);
};

}  // namespace component
