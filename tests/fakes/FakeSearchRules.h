#pragma once

#include "FakeContent.h"
#include "api/SearchTypes.h"

#include <optional>
#include <vector>

// How the fake searches its zones, simply, like the server: the query with * and ? as wildcards matched without
// letter case against whole names and whole data (a record's values joined by blanks), comments and zone names;
// at most maxResults hits, cut when there were more. An address finds the A or AAAA records holding it, the PTR
// records at its reverse name, and the missing half of each pair where the fake holds the zone it belongs in.
class FakeSearchRules {
public:
    static api::SearchResult search(const std::vector<FakeZoneContent>& zones, const api::SearchQuery& query);
    static api::SearchResult findAddress(const std::vector<FakeZoneContent>& zones, const QString& address,
                                         qint32 maxResults, std::optional<qint32> groupId);
    // The reverse name of an IPv4 or IPv6 address, without the final dot; empty for a text that is no address.
    static QString reverseName(const QString& address);
};
