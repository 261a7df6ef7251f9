/*
 * Looks an address up on the server from both directions and works out which half of a forward and
 * reverse pair is absent. The typed text is parsed, then searched for once as an address and once
 * as its reverse name, and the raw hits are filtered down to exact holders and pointers. The names
 * each side gives go into sets in one spelling; a name absent from the other set yields a made-up
 * hit marked missing, provided the server has a zone for that record. Group and result limit are
 * applied last.
 */
#include "component/search/AddressSearch.h"

#include "api/ApiError.h"
#include "component/search/ReverseName.h"
#include "component/search/SearchAnswerReader.h"
#include "component/search/ServerSearch.h"
#include "component/search/ServerZones.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The helpers here are free functions without a class's tr(), so the translation context is given
// by hand.
QString tr(const char* text) {
    return QCoreApplication::translate("AddressSearch", text);
}

QHostAddress parsedAddress(const QString& typed) {
    QHostAddress address;
    const QString text = typed.trimmed();
    if (text.isEmpty() || !address.setAddress(text) ||
        (address.protocol() != QAbstractSocket::IPv4Protocol && address.protocol() != QAbstractSocket::IPv6Protocol)) {
        throw api::ApiError(tr("\"%1\" is not an IPv4 or IPv6 address.").arg(typed));
    }
    address.setScopeId(QString());  // a zone's records hold no scope
    return address;
}

QString nameKey(const QString& name) {
    return PowerDnsNaming::withoutTrailingDot(name).toLower();
}

// The content is parsed, not compared as text, so "2001:db8:0:0:0:0:0:1" matches "2001:db8::1".
bool holdsAddress(const api::SearchHit& hit, const QString& type, const QHostAddress& address) {
    return hit.kind == api::SearchHit::Kind::Record && hit.type == type && QHostAddress(hit.content) == address;
}

api::SearchHit missingHit(const QString& zone, const QString& name, const QString& type, const QString& content) {
    api::SearchHit hit;
    hit.kind = api::SearchHit::Kind::Record;
    hit.zone = zone;
    hit.name = name;
    hit.type = type;
    hit.content = content;
    hit.missing = true;
    return hit;
}

}  // namespace

api::SearchResult AddressSearch::find(PowerDnsApi& api, const QString& typed, qint32 maxResults,
                                      std::optional<qint32> groupId) {
    const QHostAddress address = parsedAddress(typed);
    const qint32 asked = ServerSearch::askedLimit(maxResults);
    const QString addressText = address.toString();
    const QString addressType = address.protocol() == QAbstractSocket::IPv4Protocol ? u"A"_s : u"AAAA"_s;
    const QString reverse = ReverseName::of(address);

    const ServerZones zones = ServerZones::read(api.listZonesAnswer());
    SearchAnswerReader::Answer byContent =
        SearchAnswerReader::read(api.searchDataAnswer(addressText, asked, u"record"_s));
    SearchAnswerReader::Answer byName = SearchAnswerReader::read(api.searchDataAnswer(reverse, asked, u"record"_s));

    std::vector<api::SearchHit> holders;
    std::copy_if(byContent.hits.begin(), byContent.hits.end(), std::back_inserter(holders),
                 [&](const api::SearchHit& hit) { return holdsAddress(hit, addressType, address); });
    std::vector<api::SearchHit> pointers;
    std::copy_if(byName.hits.begin(), byName.hits.end(), std::back_inserter(pointers), [&](const api::SearchHit& hit) {
        // reverse needs no nameKey: ReverseName::of already gives lower case without a trailing
        // dot.
        return hit.kind == api::SearchHit::Kind::Record && hit.type == u"PTR"_s && nameKey(hit.name) == reverse;
    });

    // What each side names, for finding the half a pair lacks; judged over every zone, whatever the group.
    QSet<QString> holderNames;
    for (const api::SearchHit& hit : holders) {
        holderNames.insert(nameKey(hit.name));
    }
    QSet<QString> pointedTo;
    for (const api::SearchHit& hit : pointers) {
        pointedTo.insert(nameKey(hit.content));
    }
    std::vector<api::SearchHit> missing;
    const QString reverseZone = zones.enclosingZone(reverse);
    QSet<QString> missingPtrFor;
    for (const api::SearchHit& hit : holders) {
        const QString target = nameKey(hit.name);
        // The second set keeps a name that occurs in several holders from being proposed twice.
        if (!reverseZone.isEmpty() && !pointedTo.contains(target) && !missingPtrFor.contains(target)) {
            missingPtrFor.insert(target);
            missing.push_back(missingHit(reverseZone, reverse, u"PTR"_s, PowerDnsNaming::absoluteName(hit.name)));
        }
    }
    QSet<QString> missingAddressAt;
    for (const api::SearchHit& hit : pointers) {
        const QString target = nameKey(hit.content);
        // Unlike the PTR, whose zone is the same for each holder, the address record belongs in a
        // zone found from each pointer's own target.
        const QString zone = zones.enclosingZone(target);
        if (!zone.isEmpty() && !holderNames.contains(target) && !missingAddressAt.contains(target)) {
            missingAddressAt.insert(target);
            missing.push_back(missingHit(zone, target, addressType, addressText));
        }
    }

    api::SearchResult result;
    // Either search reaching its limit marks the whole result as cut, before any filtering by
    // group.
    result.cut = byContent.reachedLimit(asked) || byName.reachedLimit(asked);
    for (std::vector<api::SearchHit>* part : {&holders, &pointers, &missing}) {
        for (api::SearchHit& hit : *part) {
            if (groupId && !zones.inGroup(hit.zone, *groupId)) {
                continue;
            }
            // Tested only when a further hit would be added: with maxResults 2, two hits are a
            // full result, and a third that passes the group filter sets cut.
            if (result.hits.size() >= static_cast<size_t>(maxResults)) {
                result.cut = true;
                return result;
            }
            // The hits can be moved out this late because the name sets and the missing hits are
            // already built from them.
            result.hits.push_back(std::move(hit));
        }
    }
    return result;
}

}  // namespace component
