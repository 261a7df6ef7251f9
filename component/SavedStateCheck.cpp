/*
 * Reads back from the server the RRsets named by the caller and compares each with the snapshot,
 * stopping at the first that differs. The positions of the live records are gathered once for the
 * whole list; then each RRset costs one request and one comparison of TTL, comment and records.
 * This is more than a comparison: a lone record's content is overwritten with the server's text on
 * the way, so even a false result can leave earlier RRsets altered. The serial test stands apart
 * and needs only the summary.
 */
#include "SavedStateCheck.h"

#include "PowerDnsApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

QString joinedComments(const QJsonArray& comments) {
    QStringList texts;
    for (const QJsonValue& comment : comments) {
        texts << comment.toObject().value(u"content"_s).toString();
    }
    return texts.join(u'\n');
}

}  // namespace

SavedStateCheck::SavedStateCheck(PowerDnsApi& api, ZoneSnapshot& zone) : m_api(api), m_zone(zone) {}

bool SavedStateCheck::summaryShowsSerial(const QByteArray& summary, qint64 serial) {
    // Malformed JSON gives an empty object, so the value is undefined and the answer is false. A
    // serial sent as a string fails isDouble, and a fractional number becomes -1, which cannot
    // equal a serial of 0 or more.
    const QJsonValue reported = QJsonDocument::fromJson(summary).object().value(u"serial"_s);
    return serial >= 0 && reported.isDouble() && reported.toInteger(-1) == serial;
}

bool SavedStateCheck::matchServer(const std::vector<size_t>& rrsets) {
    // Exactly 16 RRsets are still checked; 17 are refused before any request goes out.
    if (rrsets.size() > MostRRsetsChecked) {
        return false;
    }
    const std::vector<std::vector<size_t>> live = liveRecordsOf(rrsets);
    for (size_t i = 0; i < rrsets.size(); ++i) {
        if (!matchRRset(rrsets[i], live[i], readBack(m_zone.m_rrsets[rrsets[i]]))) {
            return false;
        }
    }
    return true;
}

SavedStateCheck::ServerRRset SavedStateCheck::readBack(const ZoneSnapshot::RRset& rrset) {
    const QString name = PowerDnsApi::absoluteName(m_zone.nameOf(rrset));
    const QString type = m_zone.serverTypeOf(rrset);
    ServerRRset result;
    // Matched here as well, in case a server answers with more than the RRset asked for.
    for (const QJsonValue& value : m_api.getRRsets(m_zone.name(), name, type)) {
        const QJsonObject object = value.toObject();
        if (object.value(u"type"_s).toString() != type ||
            object.value(u"name"_s).toString().compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // Set even when the RRset holds only comments, so found does not imply records. Should two
        // objects match, their records add up while TTL and comment come from the last.
        result.found = true;
        result.ttl = object.value(u"ttl"_s).toInt();
        result.comment = joinedComments(object.value(u"comments"_s).toArray());
        for (const QJsonValue& record : object.value(u"records"_s).toArray()) {
            const QJsonObject fields = record.toObject();
            result.records.emplace_back(fields.value(u"content"_s).toString(), fields.value(u"disabled"_s).toBool());
        }
    }
    return result;
}

std::vector<std::vector<size_t>> SavedStateCheck::liveRecordsOf(const std::vector<size_t>& rrsets) const {
    std::vector<std::vector<size_t>> live(rrsets.size());
    for (size_t i = 0; i < m_zone.m_records.size(); ++i) {
        const ZoneSnapshot::Record& record = m_zone.m_records[i];
        if (record.removed) {
            continue;
        }
        // The given indexes must be distinct: the search stops at the first match, so a repeated
        // index would get an empty list in its second place.
        const auto wanted = std::find(rrsets.begin(), rrsets.end(), static_cast<size_t>(record.rrset));
        if (wanted != rrsets.end()) {
            live[static_cast<size_t>(wanted - rrsets.begin())].push_back(i);
        }
    }
    return live;
}

bool SavedStateCheck::matchRRset(size_t rrsetIndex, const std::vector<size_t>& live, const ServerRRset& server) {
    // A deleted RRset matches when the server has no records for it, whether it is gone or only
    // its comments remain. Records on one side alone are a mismatch.
    if (live.empty() || !server.found || server.records.empty()) {
        return live.empty() && server.records.empty();
    }
    const ZoneSnapshot::RRset& rrset = m_zone.m_rrsets[rrsetIndex];
    if (server.ttl != rrset.ttl || server.comment != rrset.comment || server.records.size() != live.size()) {
        return false;
    }
    // With one record on each side there is no doubt which belongs to which, so differing text is
    // taken as the server's spelling. The disabled flag must still agree.
    if (live.size() == 1) {
        ZoneSnapshot::Record& record = m_zone.m_records[live.front()];
        if (record.disabled != server.records.front().second) {
            return false;
        }
        if (m_zone.contentOf(record) != server.records.front().first) {
            m_zone.setContent(record, server.records.front().first);
        }
        return true;
    }
    std::vector<std::pair<QString, bool>> ours;
    ours.reserve(live.size());
    for (const size_t index : live) {
        const ZoneSnapshot::Record& record = m_zone.m_records[index];
        ours.emplace_back(m_zone.contentOf(record), record.disabled);
    }
    std::vector<std::pair<QString, bool>> theirs = server.records;
    // Record order within an RRset carries no meaning, so both lists are sorted before comparing:
    // (a, b) equals (b, a), while (a, a, b) differs from (a, b, b).
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    return ours == theirs;
}

}  // namespace component
