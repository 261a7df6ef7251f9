/*
 * Answers the fake server's searches over a list of zones, which it leaves unchanged. A text
 * search turns the query into one regular expression and walks the zones in order, testing each
 * zone's name, then each record's name and data and its comment. An address search derives the
 * reverse name, collects address and PTR records from all zones, and then works out which halves
 * of the pairs are missing. Both end in the same limit check, which marks the result as cut and
 * stops the walk.
 */
#include "FakeSearchRules.h"

#include "api/ApiError.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Each character is escaped by itself, so a dot in a name stays a plain dot: "w*.a" becomes
// "w.*\.a". The anchoring makes the pattern cover the whole subject, and since the dot matches
// line breaks too, * also spans a comment of several lines.
QRegularExpression wildcardPattern(const QString& query) {
    QString pattern;
    for (const QChar c : query) {
        if (c == u'*') {
            pattern += u".*"_s;
        } else if (c == u'?') {
            pattern += u'.';
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(
        QRegularExpression::anchoredPattern(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool inScope(const std::optional<qint32>& groupId, const FakeZoneContent& zone) {
    return !groupId || zone.group == *groupId;
}

api::SearchHit recordHit(const FakeZoneContent& zone, const FakeRecordContent& record) {
    api::SearchHit hit;
    hit.kind = api::SearchHit::Kind::Record;
    hit.zone = zone.name;
    hit.name = record.name;
    hit.type = record.type;
    hit.content = record.values.join(u' ');
    hit.ttl = record.ttl;
    hit.disabled = record.disabled;
    return hit;
}

// Adds the hit unless the limit is reached; false once it is (the list is then cut).
bool add(api::SearchResult& result, api::SearchHit hit, qint32 maxResults) {
    // The cut mark takes one hit more than fits: with maxResults 2 the second hit is still stored,
    // while a third is dropped and sets cut.
    if (result.hits.size() >= static_cast<size_t>(maxResults)) {
        result.cut = true;
        return false;
    }
    result.hits.push_back(std::move(hit));
    return true;
}

const FakeZoneContent* enclosingZone(const std::vector<FakeZoneContent>& zones, const QString& name) {
    const FakeZoneContent* best = nullptr;
    for (const FakeZoneContent& zone : zones) {
        const bool encloses =
            name.compare(zone.name, Qt::CaseInsensitive) == 0 || name.endsWith(u'.' + zone.name, Qt::CaseInsensitive);
        if (encloses && (best == nullptr || zone.name.size() > best->name.size())) {
            best = &zone;
        }
    }
    return best;
}

}  // namespace

api::SearchResult FakeSearchRules::search(const std::vector<FakeZoneContent>& zones, const api::SearchQuery& query) {
    QString text = query.text.trimmed();
    // Without its final dot, "example.com." finds the zone example.com. A lone "." is kept.
    if (text.size() > 1 && text.endsWith(u'.')) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        throw api::ApiError(u"Type what to search for: a name or data, with * and ? as wildcards."_s);
    }
    const QRegularExpression pattern = wildcardPattern(text);
    const auto matches = [&pattern](const QString& subject) { return pattern.match(subject).hasMatch(); };
    const bool all = query.scope == api::SearchScope::All;
    api::SearchResult result;
    for (const FakeZoneContent& zone : zones) {
        if (!inScope(query.groupId, zone)) {
            continue;
        }
        if ((all || query.scope == api::SearchScope::Zones) && matches(zone.name)) {
            api::SearchHit hit;
            hit.kind = api::SearchHit::Kind::Zone;
            hit.zone = zone.name;
            hit.name = zone.name;
            if (!add(result, std::move(hit), query.maxResults)) {
                return result;
            }
        }
        for (const FakeRecordContent& record : zone.records) {
            if ((all || query.scope == api::SearchScope::Records) &&
                (matches(record.name) || matches(record.values.join(u' ')))) {
                if (!add(result, recordHit(zone, record), query.maxResults)) {
                    return result;
                }
            }
            // Tested apart from name and data, so under the scope All one record can give two
            // hits. Without the check for an empty comment, a query of * would also report the
            // records that have none.
            if ((all || query.scope == api::SearchScope::Comments) && !record.comment.isEmpty() &&
                matches(record.comment)) {
                api::SearchHit hit = recordHit(zone, record);
                hit.kind = api::SearchHit::Kind::Comment;
                hit.content = record.comment;
                hit.ttl = 0;
                hit.disabled = false;
                if (!add(result, std::move(hit), query.maxResults)) {
                    return result;
                }
            }
        }
    }
    return result;
}

QString FakeSearchRules::reverseName(const QString& text) {
    QHostAddress address;
    if (!address.setAddress(text.trimmed())) {
        return {};
    }
    QStringList labels;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        QStringList parts = address.toString().split(u'.');
        std::reverse(parts.begin(), parts.end());
        labels << parts << u"in-addr"_s;
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 15; i >= 0; --i) {
            labels << QString::number(bytes[i] & 0x0fU, 16) << QString::number(bytes[i] >> 4U, 16);
        }
        labels << u"ip6"_s;
    }
    return (labels << u"arpa"_s).join(u'.');
}

api::SearchResult FakeSearchRules::findAddress(const std::vector<FakeZoneContent>& zones, const QString& text,
                                               qint32 maxResults, std::optional<qint32> groupId) {
    const QString reverse = reverseName(text);
    if (reverse.isEmpty()) {
        throw api::ApiError(u"\"%1\" is not an IPv4 or IPv6 address."_s.arg(text));
    }
    const QHostAddress address(text.trimmed());
    const QString type = address.protocol() == QAbstractSocket::IPv4Protocol ? u"A"_s : u"AAAA"_s;
    std::vector<api::SearchHit> holders;
    std::vector<api::SearchHit> pointers;
    for (const FakeZoneContent& zone : zones) {
        for (const FakeRecordContent& record : zone.records) {
            // Parsed addresses are compared, not texts, so another spelling of the same IPv6
            // address matches as well.
            if (record.type == type && QHostAddress(record.values.value(0)) == address) {
                holders.push_back(recordHit(zone, record));
            } else if (record.type == u"PTR"_s && record.name.compare(reverse, Qt::CaseInsensitive) == 0) {
                pointers.push_back(recordHit(zone, record));
            }
        }
    }
    // Brings both sides of a pair to one form: PTR data "Host.example.com." and the record name
    // "host.example.com" have to compare equal.
    const auto lower = [](const QString& name) {
        return name.endsWith(u'.') ? name.chopped(1).toLower() : name.toLower();
    };
    QSet<QString> holderNames;
    QSet<QString> pointedTo;
    for (const api::SearchHit& hit : holders) {
        holderNames.insert(lower(hit.name));
    }
    for (const api::SearchHit& hit : pointers) {
        pointedTo.insert(lower(hit.content));
    }
    std::vector<std::pair<const FakeZoneContent*, api::SearchHit>> found;
    const auto note = [&](const FakeZoneContent* zone, api::SearchHit hit) {
        if (zone != nullptr) {
            found.emplace_back(zone, std::move(hit));
        }
    };
    for (const api::SearchHit& hit : holders) {
        note(enclosingZone(zones, hit.zone), hit);
    }
    for (const api::SearchHit& hit : pointers) {
        note(enclosingZone(zones, hit.zone), hit);
    }
    const FakeZoneContent* reverseZone = enclosingZone(zones, reverse);
    QSet<QString> done;
    for (const api::SearchHit& hit : holders) {
        // A missing PTR is reported when one of the zones encloses the reverse name. done keeps it
        // to one report for a host name, even if two records of that name hold the address.
        if (reverseZone != nullptr && !pointedTo.contains(lower(hit.name)) && !done.contains(lower(hit.name))) {
            done.insert(lower(hit.name));
            api::SearchHit missing{api::SearchHit::Kind::Record,
                                   reverseZone->name,
                                   reverse,
                                   u"PTR"_s,
                                   lower(hit.name) + u'.',
                                   0,
                                   false,
                                   true};
            note(reverseZone, std::move(missing));
        }
    }
    done.clear();
    for (const api::SearchHit& hit : pointers) {
        const QString target = lower(hit.content);
        const FakeZoneContent* zone = enclosingZone(zones, target);
        // The opposite case: a PTR names a host for which no record with this address was found,
        // and one of the zones could hold it.
        if (zone != nullptr && !holderNames.contains(target) && !done.contains(target)) {
            done.insert(target);
            note(zone, api::SearchHit{api::SearchHit::Kind::Record, zone->name, target, type, address.toString(), 0,
                                      false, true});
        }
    }
    api::SearchResult result;
    // The group is applied last, because the pairs were matched across all zones: an address
    // record in group 1 whose PTR lies in group 2 is listed for group 1 without a missing PTR.
    // Hits outside the group do not count towards the limit.
    for (auto& [zone, hit] : found) {
        if (inScope(groupId, *zone) && !add(result, std::move(hit), maxResults)) {
            break;
        }
    }
    return result;
}
