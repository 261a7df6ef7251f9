#pragma once

#include "api/SearchTypes.h"

namespace component {

class PowerDnsApi;

// A search over the server's zones through its search-data call: the query as typed (the server matches names and
// contents without letter case, * and ? as wildcards), one more than wanted asked for so that a cut list is known,
// at most maxResults hits handed on. With a group, only the hits in its zones, which one read of the zone list
// tells; without one, no zone list is read.
class ServerSearch {
public:
    static api::SearchResult search(PowerDnsApi& api, const api::SearchQuery& query);

    // The query as the server takes it: blanks around it and a final dot dropped (the server keeps names without
    // one). Throws api::ApiError for an empty query.
    static QString queryText(const QString& typed);
    // One more than wanted, the limit the server is asked for. Throws api::ApiError for a limit below one.
    static qint32 askedLimit(qint32 maxResults);
};

}  // namespace component
