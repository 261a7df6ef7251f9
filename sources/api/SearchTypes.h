#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace api {

// What a search over the server's zones looks at.
enum class SearchScope { All, Zones, Records, Comments };

// A search over the server's zones: a query with the wildcards * and ?, matched against names and data, at most
// maxResults hits, in one group (the zones whose group the zone list would show) or, without one, in every zone.
struct SearchQuery {
    QString text;
    qint32 maxResults = 100;
    SearchScope scope = SearchScope::All;
    std::optional<qint32> groupId;
};

// One hit: a zone, a record or a record's comment. A missing hit is a record that should exist and does not: the PTR
// of an address that has no PTR pointing back, in a reverse zone the server holds, or the address record a PTR points
// to; its content is what the record would hold.
struct SearchHit {
    enum class Kind { Zone, Record, Comment };
    Kind kind = Kind::Record;
    QString zone;  // without the final dot
    QString name;  // absolute, without the final dot
    QString type;
    QString content;  // the server's text form; a comment's text for a comment
    qint32 ttl = 0;
    bool disabled = false;
    bool missing = false;

    bool operator==(const SearchHit&) const = default;
};

// The hits, in the server's order, and whether the server had more than were asked for: the list is then cut.
struct SearchResult {
    std::vector<SearchHit> hits;
    bool cut = false;
};

}  // namespace api
