/*
 * Carries out one search: checks the query, asks the server and trims its answer to what the
 * caller wanted. The text and the limit are checked before the first request, so a bad query costs
 * no call. The zone list is read only for a query with a group. The hits then pass the group
 * filter and the cap in the server's order.
 */
#include "component/search/ServerSearch.h"

#include "api/ApiError.h"
#include "component/search/SearchAnswerReader.h"
#include "component/search/ServerZones.h"
#include "component/serverapi/PowerDnsApi.h"

#include <QCoreApplication>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ServerSearch", text);
}

QString objectType(api::SearchScope scope) {
    switch (scope) {
        case api::SearchScope::Zones:
            return u"zone"_s;
        case api::SearchScope::Records:
            return u"record"_s;
        case api::SearchScope::Comments:
            return u"comment"_s;
        case api::SearchScope::All:
            break;
    }
    return u"all"_s;
}

}  // namespace

QString ServerSearch::queryText(const QString& typed) {
    QString text = typed.trimmed();
    // "example.org." becomes "example.org", but a lone "." stays, and so does a dot that follows a
    // backslash.
    if (text.size() > 1 && text.endsWith(u'.') && !text.endsWith(u"\\."_s)) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        throw api::ApiError(tr("Type what to search for: a name or data, with * and ? as wildcards."));
    }
    return text;
}

qint32 ServerSearch::askedLimit(qint32 maxResults) {
    if (maxResults < 1) {
        throw api::ApiError(tr("A search needs a limit of at least one result."));
    }
    // 100 becomes 101; the largest qint32 stays as it is, since adding one would overflow.
    return maxResults == std::numeric_limits<qint32>::max() ? maxResults : maxResults + 1;
}

api::SearchResult ServerSearch::search(PowerDnsApi& api, const api::SearchQuery& query) {
    const QString text = queryText(query.text);
    const qint32 asked = askedLimit(query.maxResults);
    std::optional<ServerZones> zones;
    if (query.groupId) {
        zones = ServerZones::read(api.listZonesAnswer());
    }
    SearchAnswerReader::Answer answer =
        SearchAnswerReader::read(api.searchDataAnswer(text, asked, objectType(query.scope)));
    api::SearchResult result;
    // Compared with the number asked for, not the number wanted: with 100 wanted, 101 records
    // prove that one was left over, while exactly 100 do not.
    result.cut = answer.reachedLimit(asked);
    result.hits.reserve(std::min(answer.hits.size(), static_cast<size_t>(query.maxResults)));
    for (api::SearchHit& hit : answer.hits) {
        // Comes before the cap, so hits outside the group take up no room and do not mark the
        // result as cut.
        if (zones && !zones->inGroup(hit.zone, *query.groupId)) {
            continue;
        }
        // Catches what the count for each kind misses: 60 zones and 60 records stay below 101
        // each, yet exceed 100 together.
        if (result.hits.size() >= static_cast<size_t>(query.maxResults)) {
            result.cut = true;
            break;
        }
        result.hits.push_back(std::move(hit));
    }
    return result;
}

}  // namespace component
