/*
 * Turns the server's JSON for a zone into a snapshot in three steps that must keep their order.
 * Settings come first because the record step recognises the apex SOA by the zone's name; metadata
 * comes last because the default TTL may be taken from that SOA. RRsets are sorted in a temporary
 * list before being stored, so the indexes that link records to them are final once assigned.
 * Current and saved values start out equal, which is how later code tells what has been edited.
 */
#include "ZoneLoader.h"

#include "RecordDataCodec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

QString withoutTrailingDot(const QString& name) { return name.endsWith(u'.') ? name.chopped(1) : name; }

// Labels from the top down, lower case, so that a plain text sort puts a name right after its parent.
QString canonicalKey(const QString& name) {
    QStringList labels = name.toLower().split(u'.');
    std::reverse(labels.begin(), labels.end());
    return labels.join(QChar(1));
}

QString joinedComments(const QJsonArray& comments) {
    QStringList texts;
    for (const QJsonValue& comment : comments) {
        texts << comment.toObject().value(u"content"_s).toString();
    }
    return texts.join(u'\n');
}

}  // namespace

// Carries the sort keys next to the JSON, so they are computed once per RRset and not in every
// comparison.
struct ZoneLoader::PendingRRset {
    QString key;
    QString type;
    bool apexSoa = false;
    QJsonObject json;
};

QString ZoneLoader::commentKind() { return u"X-VARNEL-COMMENT"_s; }

QString ZoneLoader::defaultTtlKind() { return u"X-VARNEL-DEFAULT-TTL"_s; }

QString ZoneLoader::addressWithoutPort(const QString& primary) {
    if (primary.startsWith(u'[')) {
        // In "[2001:db8::1]:53" the closing bracket is at position 12, so the 11 characters from
        // position 1 are taken.
        return primary.mid(1, primary.indexOf(u']') - 1);
    }
    // A single colon can only separate a port, since an IPv6 address has at least two; a bare IPv6
    // address therefore falls through and is returned whole.
    if (primary.count(u':') == 1) {
        return primary.section(u':', 0, 0);
    }
    return primary;
}

bool ZoneLoader::isSecondaryKind(const QString& kind) {
    return kind.compare(u"Slave"_s, Qt::CaseInsensitive) == 0 || kind.compare(u"Secondary"_s, Qt::CaseInsensitive) == 0;
}

std::shared_ptr<ZoneSnapshot> ZoneLoader::load(const QJsonObject& zone, const QJsonArray& metadata) {
    auto snapshot = std::make_shared<ZoneSnapshot>();
    readSettings(*snapshot, zone);
    readRecords(*snapshot, zone.value(u"rrsets"_s).toArray());
    readMetadata(*snapshot, metadata);
    return snapshot;
}

void ZoneLoader::readSettings(ZoneSnapshot& zone, const QJsonObject& json) {
    zone.m_name = withoutTrailingDot(json.value(u"name"_s).toString());
    zone.m_secondary = isSecondaryKind(json.value(u"kind"_s).toString());
    const QJsonArray masters = json.value(u"masters"_s).toArray();
    // Only the first primary in the list is kept, and only for a secondary zone.
    if (zone.m_secondary && !masters.isEmpty()) {
        zone.m_primaryIp = addressWithoutPort(masters.first().toString());
    }
}

void ZoneLoader::readRecords(ZoneSnapshot& zone, const QJsonArray& rrsets) {
    const QString apex = zone.m_name.toLower();
    std::vector<PendingRRset> pending;
    pending.reserve(static_cast<size_t>(rrsets.size()));
    for (const QJsonValue& value : rrsets) {
        PendingRRset entry;
        entry.json = value.toObject();
        const QString name = withoutTrailingDot(entry.json.value(u"name"_s).toString());
        entry.type = entry.json.value(u"type"_s).toString();
        entry.key = canonicalKey(name);
        // Both names are lowered because the zone name is stored in the server's own spelling. An
        // SOA at any other name is sorted like an ordinary RRset.
        entry.apexSoa = entry.type == u"SOA"_s && name.toLower() == apex;
        pending.push_back(std::move(entry));
    }
    // The SOA flag is compared before name and type; by type alone an A or NS RRset at the apex
    // would come ahead of the SOA.
    std::sort(pending.begin(), pending.end(), [](const PendingRRset& a, const PendingRRset& b) {
        if (a.apexSoa != b.apexSoa) {
            return a.apexSoa;
        }
        return a.key != b.key ? a.key < b.key : a.type < b.type;
    });

    zone.m_rrsets.reserve(pending.size());
    zone.m_records.reserve(pending.size());
    for (const PendingRRset& entry : pending) {
        const QJsonArray records = entry.json.value(u"records"_s).toArray();
        // Skipped RRsets get no place in the snapshot, so a position in the pending list is not an
        // RRset index. The index below is therefore taken from the stored list.
        if (records.isEmpty()) {
            continue;  // comments without records
        }
        ZoneSnapshot::RRset rrset;
        rrset.name = withoutTrailingDot(entry.json.value(u"name"_s).toString());
        rrset.serverType = entry.type;
        rrset.mnemonic = RecordDataCodec::mnemonicFromServerType(entry.type);
        rrset.ttl = rrset.savedTtl = entry.json.value(u"ttl"_s).toInt();
        rrset.comment = rrset.savedComment = joinedComments(entry.json.value(u"comments"_s).toArray());
        zone.m_rrsets.push_back(std::move(rrset));
        const auto rrsetIndex = static_cast<qint32>(zone.m_rrsets.size() - 1);

        const size_t first = zone.m_records.size();
        for (const QJsonValue& value : records) {
            const QJsonObject object = value.toObject();
            ZoneSnapshot::Record record;
            record.rrset = rrsetIndex;
            record.content = object.value(u"content"_s).toString();
            record.savedContent = record.content;
            record.disabled = object.value(u"disabled"_s).toBool();
            zone.m_records.push_back(std::move(record));
        }
        // Sorts only the records just appended. They share one RRset index, so moving them among
        // themselves breaks no link.
        std::sort(zone.m_records.begin() + static_cast<std::ptrdiff_t>(first), zone.m_records.end(),
                  [](const ZoneSnapshot::Record& a, const ZoneSnapshot::Record& b) { return a.content < b.content; });
        // Done after the sort, when positions within this RRset are settled. Once an SOA position
        // is set, a later apex SOA does not replace it.
        if (entry.apexSoa && zone.m_soaIndex < 0) {
            zone.m_soaIndex = static_cast<qint32>(first);
        }
    }
}

void ZoneLoader::readMetadata(ZoneSnapshot& zone, const QJsonArray& metadata) {
    // Without our own setting, the default TTL is the SOA's TTL, a zone file's usual $TTL.
    qint32 defaultTtl = zone.m_soaIndex >= 0 ? zone.recordTtl(zone.m_soaIndex) : 3600;
    for (const QJsonValue& value : metadata) {
        const QJsonObject item = value.toObject();
        const QString kind = item.value(u"kind"_s).toString();
        const QJsonArray values = item.value(u"metadata"_s).toArray();
        if (values.isEmpty()) {
            continue;
        }
        if (kind == commentKind()) {
            zone.m_comment = values.first().toString();
        } else if (kind == defaultTtlKind()) {
            bool ok = false;
            const qint32 ttl = values.first().toString().toInt(&ok);
            // Text that is not a whole number in the 32-bit range is ignored, leaving the SOA's
            // TTL or 3600 in force.
            if (ok) {
                defaultTtl = ttl;
            }
        }
    }
    zone.m_savedComment = zone.m_comment;
    // The saved value is set even when the default came from the SOA, so loading a zone does not
    // count as a metadata change and the next save does not write the setting.
    zone.m_defaultTtl = zone.m_savedDefaultTtl = defaultTtl;
}

}  // namespace component
