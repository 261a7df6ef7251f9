#include "component/zone/ZoneLoader.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/transport/JsonReader.h"
#include "dnsname/DnsName.h"

#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// How an RRset sorts: the apex SOA first, then by name in DNS order, by type, and by the name's spelling.
struct SortEntry {
    quint64 prefix = 0;       // the key's first eight bytes, big-endian, for a quick first comparison
    qsizetype keyOffset = 0;  // the keys of a large answer may pass 2 GiB
    qsizetype keyLength = 0;
    qint32 rrset = 0;
    bool apexSoa = false;
};

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Appends the name's labels from the top down, in lower case, each ended by \1 (below any printable
// character), so that a byte-wise sort puts a name right after its parent. The apex's own labels are left out.
void appendKey(QByteArray& keys, QByteArrayView name, qsizetype apexLength) {
    qsizetype end = name.size();
    if (apexLength > 0 && end >= apexLength) {
        end -= apexLength;
        if (end > 0) {
            --end;  // the dot before the apex
        }
    }
    for (qsizetype i = end - 1; i >= -1; --i) {
        if (i >= 0 && name[i] != '.') {
            continue;
        }
        for (qsizetype k = i + 1; k < end; ++k) {
            keys += asciiLower(name[k]);
        }
        keys += '\1';
        end = i;
    }
}

quint64 keyPrefix(const char* key, qsizetype length) {
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
}

}  // namespace

// The answer read in the server's order. Its texts are copied into a buffer of their own as they are read, so
// that the answer can go before the records are put in order.
struct ZoneLoader::Parsed {
    QByteArray texts;
    std::vector<ZoneSnapshot::RRset> rrsets;    // each record's rrset is its position here, for now
    std::vector<ZoneSnapshot::Record> records;  // the records of an RRset one after the other
    std::vector<qsizetype> firstRecords;        // of each RRset
    // The few distinct types of a zone, each read once: raw spelling, server type, mnemonic.
    std::vector<QByteArray> typeSpellings;
    std::vector<ZoneSnapshot::TypeNames> types;

    // Room for as many RRsets and records as an answer of this size can hold, the smallest of each taking more
    // than these bytes: the lists then never move while they fill, and the room they do not use is never touched.
    static constexpr qsizetype RRsetBytes = 64;
    static constexpr qsizetype RecordBytes = 32;
    void reserveFor(qsizetype answerBytes) {
        texts.reserve(answerBytes);
        rrsets.reserve(static_cast<size_t>(answerBytes / RRsetBytes));
        firstRecords.reserve(static_cast<size_t>(answerBytes / RRsetBytes));
        records.reserve(static_cast<size_t>(answerBytes / RecordBytes));
    }

    qint32 typeIndex(QByteArrayView spelling) {
        for (size_t i = 0; i < typeSpellings.size(); ++i) {
            if (typeSpellings[i] == spelling) {
                return static_cast<qint32>(i);
            }
        }
        const QString decoded = QString::fromUtf8(spelling);
        typeSpellings.emplace_back(spelling.toByteArray());
        types.push_back({decoded, RecordDataCodec::mnemonicFromServerType(decoded)});
        return static_cast<qint32>(types.size() - 1);
    }

    qsizetype recordCountOf(size_t rrset) const {
        const qsizetype end =
            rrset + 1 < firstRecords.size() ? firstRecords[rrset + 1] : static_cast<qsizetype>(records.size());
        return end - firstRecords[rrset];
    }
};

std::shared_ptr<ZoneSnapshot> ZoneLoader::load(QByteArray zoneJson) {
    auto zone = std::make_shared<ZoneSnapshot>();
    zone->load(read(std::move(zoneJson)));
    applyMetadata(*zone, {});
    return zone;
}

ZoneSnapshot::Loaded ZoneLoader::read(QByteArray zoneJson) {
    ZoneSnapshot::Loaded loaded;
    Parsed parsed;
    parsed.reserveFor(zoneJson.size());
    try {
        JsonReader reader(zoneJson);
        readZone(reader, loaded, parsed);
        reader.finish();
    } catch (const JsonReader::SyntaxError& error) {
        throw api::ApiError(
            u"The server's answer for the zone could not be read: it is not the expected JSON zone "
            "(%1 at byte %2)."_s.arg(QString::fromLatin1(error.what()), QString::number(error.offset())));
    }
    zoneJson = QByteArray();  // parsed holds its texts: the answer's keys and punctuation go now
    arrange(loaded, parsed);
    return loaded;
}

void ZoneLoader::readZone(JsonReader& reader, ZoneSnapshot::Loaded& zone, Parsed& parsed) {
    if (!reader.peekObject()) {
        throw JsonReader::SyntaxError("object expected", 0);
    }
    bool sawRRsets = false;
    reader.enterObject();
    QByteArrayView key;
    while (reader.nextKey(&key)) {
        if (key == "name") {
            zone.name = PowerDnsNaming::withoutTrailingDot(reader.readString());
        } else if (key == "soa_edit_api") {
            zone.soaEditApi = reader.readString();
        } else if (key == "dnssec") {
            zone.dnssec = reader.readBool();
        } else if (key == "nsec3param") {
            zone.nsec3param = reader.readString().simplified();
        } else if (key == "kind") {
            zone.secondary = PowerDnsNaming::isSecondaryKind(reader.readString());
        } else if (key == "masters" && reader.peekArray()) {
            reader.enterArray();
            while (reader.nextElement()) {
                const QString primary = reader.readString();
                if (zone.primaryIp.isEmpty()) {
                    zone.primaryIp = PowerDnsNaming::addressWithoutPort(primary);
                }
            }
        } else if (key == "rrsets" && reader.peekArray()) {
            sawRRsets = true;
            reader.enterArray();
            while (reader.nextElement()) {
                readRRset(reader, parsed);
            }
        } else {
            reader.skipValue();
        }
    }
    if (!sawRRsets) {
        throw JsonReader::SyntaxError("no records", 0);
    }
    if (!zone.secondary) {
        zone.primaryIp.clear();
    }
}

void ZoneLoader::readRRset(JsonReader& reader, Parsed& parsed) {
    const qsizetype textsBefore = parsed.texts.size();
    const size_t recordsBefore = parsed.records.size();
    const auto position = static_cast<qint32>(parsed.rrsets.size());
    ZoneSnapshot::RRset rrset;
    reader.enterObject();
    QByteArrayView key;
    while (reader.nextKey(&key)) {
        if (key == "name") {
            rrset.name = readLazyString(reader, parsed.texts, true);
        } else if (key == "type") {
            bool escaped = false;
            const QByteArrayView spelling = reader.readRawString(&escaped);
            if (escaped) {
                throw JsonReader::SyntaxError("escape in a record type", 0);
            }
            rrset.type = parsed.typeIndex(spelling);
        } else if (key == "ttl") {
            rrset.ttl = static_cast<qint32>(reader.readInteger());
        } else if (key == "records" && reader.peekArray()) {
            readRecords(reader, parsed, position);
        } else if (key == "comments" && reader.peekArray()) {
            rrset.comment.set(readComments(reader), &parsed.texts);
        } else {
            reader.skipValue();
        }
    }
    if (parsed.records.size() == recordsBefore) {  // an RRset with comments only holds nothing to show
        parsed.texts.truncate(textsBefore);
        return;
    }
    parsed.firstRecords.push_back(static_cast<qsizetype>(recordsBefore));
    parsed.rrsets.push_back(std::move(rrset));
}

void ZoneLoader::readRecords(JsonReader& reader, Parsed& parsed, qint32 rrset) {
    reader.enterArray();
    while (reader.nextElement()) {
        ZoneSnapshot::Record record;
        record.rrset = rrset;
        reader.enterObject();
        QByteArrayView key;
        while (reader.nextKey(&key)) {
            if (key == "content") {
                record.content = readLazyString(reader, parsed.texts, false);
            } else if (key == "disabled") {
                record.disabled = reader.readBool();
            } else {
                reader.skipValue();
            }
        }
        parsed.records.push_back(std::move(record));
    }
}

LazyText ZoneLoader::readLazyString(JsonReader& reader, QByteArray& texts, bool dropTrailingDot) {
    bool escaped = false;
    QByteArrayView raw = reader.readRawString(&escaped);
    QByteArray unescaped;
    if (escaped) {
        unescaped = reader.unescape(raw).toUtf8();
        raw = unescaped;
    }
    if (dropTrailingDot) {
        raw = PowerDnsNaming::withoutTrailingDot(raw);
    }
    const qsizetype offset = texts.size();
    texts.append(raw);
    return LazyText::inSource(offset, raw.size());
}

QString ZoneLoader::readComments(JsonReader& reader) {
    QStringList texts;
    reader.enterArray();
    while (reader.nextElement()) {
        reader.enterObject();
        QByteArrayView key;
        while (reader.nextKey(&key)) {
            if (key == "content") {
                texts << reader.readString();
            } else {
                reader.skipValue();
            }
        }
    }
    return texts.join(u'\n');
}

std::vector<qint32> ZoneLoader::sortedOrder(const ZoneSnapshot::Loaded& zone, const Parsed& parsed,
                                            bool* apexSoaFirst) {
    const QByteArray apex = zone.name.toUtf8();
    const bool rootZone = apex == ".";
    // Sort keys of all RRsets in one buffer: labels from the top down, lower case, relative to the apex.
    QByteArray keys;
    keys.reserve(static_cast<qsizetype>(parsed.rrsets.size()) * 16);
    std::vector<SortEntry> order(parsed.rrsets.size());
    for (size_t i = 0; i < parsed.rrsets.size(); ++i) {
        const ZoneSnapshot::RRset& rrset = parsed.rrsets[i];
        const QByteArrayView name = rrset.name.utf8(parsed.texts);
        // A name is keyed by its labels in front of the apex, whose text ends the name's (the server spells both
        // alike). No name's text but the root's ends in ".": the root zone keys the others whole.
        const bool inZone = DnsName::isPartOf(name, apex) && (!rootZone || name == apex);
        SortEntry& entry = order[i];
        entry.rrset = static_cast<qint32>(i);
        entry.keyOffset = keys.size();
        appendKey(keys, name, inZone ? apex.size() : 0);
        entry.keyLength = keys.size() - entry.keyOffset;
        entry.prefix = keyPrefix(keys.constData() + entry.keyOffset, entry.keyLength);
        entry.apexSoa = inZone && name.size() == apex.size() &&
                        parsed.types[static_cast<size_t>(rrset.type)].serverType == u"SOA"_s;
    }
    const char* keyBytes = keys.constData();
    std::sort(order.begin(), order.end(), [&parsed, keyBytes](const SortEntry& a, const SortEntry& b) {
        if (a.apexSoa != b.apexSoa) {
            return a.apexSoa;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int byKey = std::memcmp(keyBytes + a.keyOffset, keyBytes + b.keyOffset,
                                      static_cast<size_t>(std::min(a.keyLength, b.keyLength)));
        if (byKey != 0 || a.keyLength != b.keyLength) {
            return byKey != 0 ? byKey < 0 : a.keyLength < b.keyLength;
        }
        const ZoneSnapshot::RRset& left = parsed.rrsets[static_cast<size_t>(a.rrset)];
        const ZoneSnapshot::RRset& right = parsed.rrsets[static_cast<size_t>(b.rrset)];
        if (left.type != right.type) {
            return parsed.types[static_cast<size_t>(left.type)].serverType <
                   parsed.types[static_cast<size_t>(right.type)].serverType;
        }
        return left.name.get(parsed.texts) < right.name.get(parsed.texts);
    });
    *apexSoaFirst = !order.empty() && order.front().apexSoa;
    std::vector<qint32> rrsets(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        rrsets[position] = order[position].rrset;
    }
    return rrsets;
}

void ZoneLoader::arrange(ZoneSnapshot::Loaded& zone, Parsed& parsed) {
    zone.types = parsed.types;
    bool apexSoaFirst = false;
    const std::vector<qint32> order = sortedOrder(zone, parsed, &apexSoaFirst);
    if (apexSoaFirst) {
        zone.soaIndex = 0;
    }
    // Where each RRset and record goes: RRsets in sorted order, each with its records after the ones before it.
    std::vector<qint32> rrsetTarget(order.size());
    std::vector<qsizetype> recordTarget(parsed.records.size());
    qsizetype nextRecord = 0;
    for (size_t position = 0; position < order.size(); ++position) {
        const auto rrset = static_cast<size_t>(order[position]);
        rrsetTarget[rrset] = static_cast<qint32>(position);
        const qsizetype first = parsed.firstRecords[rrset];
        const qsizetype count = parsed.recordCountOf(rrset);
        for (qsizetype k = 0; k < count; ++k) {
            recordTarget[static_cast<size_t>(first + k)] = nextRecord++;
        }
    }
    parsed.firstRecords = {};
    for (ZoneSnapshot::Record& record : parsed.records) {
        record.rrset = rrsetTarget[static_cast<size_t>(record.rrset)];
    }
    permute(parsed.rrsets, rrsetTarget);
    permute(parsed.records, recordTarget);
    sortRecordsOfEachRRset(parsed);
    zone.source = std::move(parsed.texts);
    zone.rrsets = std::move(parsed.rrsets);
    zone.records = std::move(parsed.records);
}

// Moves every item to its target in place, one cycle of moves after the other: the lists of a large zone are not
// built twice.
template <typename Item, typename Index>
void ZoneLoader::permute(std::vector<Item>& items, std::vector<Index>& target) {
    for (size_t i = 0; i < items.size(); ++i) {
        while (static_cast<size_t>(target[i]) != i) {
            const auto to = static_cast<size_t>(target[i]);
            std::swap(items[i], items[to]);
            std::swap(target[i], target[to]);
        }
    }
}

void ZoneLoader::sortRecordsOfEachRRset(Parsed& parsed) {
    std::vector<ZoneSnapshot::Record>& records = parsed.records;
    std::vector<std::pair<QString, size_t>> contents;
    std::vector<ZoneSnapshot::Record> sorted;
    for (size_t first = 0; first < records.size();) {
        size_t last = first + 1;
        while (last < records.size() && records[last].rrset == records[first].rrset) {
            ++last;
        }
        if (last - first > 1) {
            contents.clear();
            for (size_t i = first; i < last; ++i) {
                contents.emplace_back(records[i].content.get(parsed.texts), i);
            }
            std::stable_sort(contents.begin(), contents.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            sorted.clear();
            for (const auto& [content, index] : contents) {
                sorted.push_back(std::move(records[index]));
            }
            std::move(sorted.begin(), sorted.end(), records.begin() + static_cast<qsizetype>(first));
        }
        first = last;
    }
}

void ZoneLoader::checkName(const QString& name, const QString& wanted) {
    if (DnsName(name) != DnsName(wanted)) {
        throw api::ApiError(
            u"The server's answer for the zone %1 could not be used: it holds the zone \"%2\"."_s.arg(wanted, name));
    }
}

void ZoneLoader::applyMetadata(ZoneSnapshot& zone, const QJsonArray& metadata) {
    // Without our own setting, the default TTL is the SOA's TTL, a zone file's usual $TTL.
    qint32 defaultTtl = zone.soaIndex() >= 0 ? zone.recordTtl(zone.soaIndex()) : 3600;
    QString comment;
    bool defaultTtlStored = false;
    for (const QJsonValue& value : metadata) {
        const QJsonObject item = value.toObject();
        const QString kind = item.value(u"kind"_s).toString();
        const QJsonArray values = item.value(u"metadata"_s).toArray();
        if (values.isEmpty()) {
            continue;
        }
        if (kind == PowerDnsNaming::commentKind()) {
            comment = values.first().toString();
        } else if (kind == PowerDnsNaming::defaultTtlKind()) {
            bool ok = false;
            const qint32 ttl = values.first().toString().toInt(&ok);
            if (ok) {
                defaultTtl = ttl;
                defaultTtlStored = true;
            }
        }
    }
    zone.loadSettings(comment, defaultTtl, defaultTtlStored);
}

}  // namespace component
