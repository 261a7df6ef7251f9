/*
 * Collects the disabled records of one RRset through the server's search, and from the full zone
 * when the search reaches its limit. Both ways feed addOnce, so the result holds no content twice
 * and keeps the TTL of the first record found.
 */
#include "component/zone/RecordsOutOfService.h"

#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/ServerRRset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Keeps the order in which contents are found. The TTL is taken with the first one only, so later
// matches cannot change it.
void addOnce(RecordsOutOfService::Found& found, const QString& content, qint32 ttl) {
    if (std::find(found.contents.begin(), found.contents.end(), content) != found.contents.end()) {
        return;
    }
    if (found.contents.empty()) {
        found.ttl = ttl;
    }
    found.contents.push_back(content);
}

}  // namespace

RecordsOutOfService::Found RecordsOutOfService::read(PowerDnsApi& api, const QString& zoneName, const QString& name,
                                                     const QString& serverType) {
    constexpr int MostFound = 10000;
    Found found;
    const QString zone = PowerDnsNaming::absoluteName(zoneName);
    const QJsonArray matches = api.searchRecords(PowerDnsNaming::withoutTrailingDot(name), MostFound);
    // A list this long may have been cut off: 10000 matches count as incomplete, while 9999 are
    // used as they are.
    if (matches.size() >= MostFound) {
        // Too common a name or target to search by: the whole zone tells.
        const QJsonDocument whole = QJsonDocument::fromJson(api.getZone(zoneName));
        const ServerRRset all = ServerRRset::fromJson(whole.object().value(u"rrsets"_s).toArray(), name, serverType);
        for (const ServerRRset::Record& record : all.records) {
            if (record.disabled) {
                addOnce(found, record.content, all.ttl);
            }
        }
        return found;
    }
    for (const QJsonValue& value : matches) {
        const QJsonObject record = value.toObject();
        // The search is given just the name, so matches from other zones, names and types are
        // dropped here, along with records in service.
        if (record.value(u"disabled"_s).toBool() &&
            record.value(u"zone_id"_s).toString().compare(zone, Qt::CaseInsensitive) == 0 &&
            record.value(u"name"_s).toString().compare(name, Qt::CaseInsensitive) == 0 &&
            record.value(u"type"_s).toString() == serverType) {
            addOnce(found, record.value(u"content"_s).toString(), record.value(u"ttl"_s).toInt());
        }
    }
    return found;
}

}  // namespace component
