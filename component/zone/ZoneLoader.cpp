#include "ZoneLoader.h"

#include "api/ApiError.h"
#include "component/PowerDnsNaming.h"
#include "component/codec/RecordDataCodec.h"
#include "component/transport/JsonReader.h"
#include "component/transport/Prefetch.h"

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

constexpr size_t PrefetchDistance = 8;  // sorting scatters the reads over the parsed data

bool endsWithApex(QByteArrayView name, QByteArrayView apex) {
    if (apex.isEmpty() || name.size() < apex.size()) {
        return false;
    }
    const qsizetype start = name.size() - apex.size();
    return (start == 0 || name[start - 1] == '.') && name.sliced(start).compare(apex, Qt::CaseInsensitive) == 0;
}

}  // namespace

struct ZoneLoader::ParsedRecord {
    LazyText content;
    bool disabled = false;
};

struct ZoneLoader::ParsedRRset {
    LazyText name;
    qint32 type = 0;  // index into Parsed::types
    qint32 ttl = 0;
    QString comment;
    qsizetype firstRecord = 0;
    qsizetype recordCount = 0;
};

struct ZoneLoader::Parsed {
    QByteArray source;
    std::vector<ParsedRRset> rrsets;
    std::vector<ParsedRecord> records;
    // The few distinct types of a zone, each read once: raw spelling, server type, mnemonic.
    std::vector<QByteArray> typeSpellings;
    std::vector<ZoneSnapshot::TypeNames> types;
    // Sort keys of all RRsets in one buffer: labels from the top down, lower case, relative to the apex.
    QByteArray keys;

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
    parsed.source = std::move(zoneJson);
    try {
        JsonReader reader(parsed.source);
        readZone(reader, loaded, parsed);
        reader.finish();
    } catch (const JsonReader::SyntaxError& error) {
        throw api::ApiError(
            u"The server's answer for the zone could not be read: it is not the expected JSON zone "
            "(%1 at byte %2)."_s.arg(QString::fromLatin1(error.what()), QString::number(error.offset())));
    }
    arrange(loaded, parsed);  // the answer itself goes with parsed: loaded keeps only the texts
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
    ParsedRRset rrset;
    rrset.firstRecord = static_cast<qsizetype>(parsed.records.size());
    reader.enterObject();
    QByteArrayView key;
    while (reader.nextKey(&key)) {
        if (key == "name") {
            rrset.name = readLazyString(reader, parsed.source, true);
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
            readRecords(reader, parsed);
        } else if (key == "comments" && reader.peekArray()) {
            rrset.comment = readComments(reader);
        } else {
            reader.skipValue();
        }
    }
    rrset.recordCount = static_cast<qsizetype>(parsed.records.size()) - rrset.firstRecord;
    if (rrset.recordCount > 0) {  // an RRset with comments only holds nothing to show
        parsed.rrsets.push_back(std::move(rrset));
    }
}

void ZoneLoader::readRecords(JsonReader& reader, Parsed& parsed) {
    reader.enterArray();
    while (reader.nextElement()) {
        ParsedRecord record;
        reader.enterObject();
        QByteArrayView key;
        while (reader.nextKey(&key)) {
            if (key == "content") {
                record.content = readLazyString(reader, parsed.source, false);
            } else if (key == "disabled") {
                record.disabled = reader.readBool();
            } else {
                reader.skipValue();
            }
        }
        parsed.records.push_back(std::move(record));
    }
}

LazyText ZoneLoader::readLazyString(JsonReader& reader, const QByteArray& source, bool dropTrailingDot) {
    bool escaped = false;
    QByteArrayView raw = reader.readRawString(&escaped);
    if (escaped) {
        const QString text = reader.unescape(raw);
        return LazyText(dropTrailingDot ? PowerDnsNaming::withoutTrailingDot(text) : text);
    }
    if (dropTrailingDot) {
        raw = PowerDnsNaming::withoutTrailingDot(raw);
    }
    return LazyText::inSource(raw.data() - source.constData(), raw.size());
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

void ZoneLoader::arrange(ZoneSnapshot::Loaded& zone, Parsed& parsed) {
    zone.types = parsed.types;
    const QByteArray apex = zone.name.toUtf8();
    parsed.keys.reserve(static_cast<qsizetype>(parsed.rrsets.size()) * 16);
    QByteArray buffer;
    std::vector<SortEntry> order(parsed.rrsets.size());
    for (size_t i = 0; i < parsed.rrsets.size(); ++i) {
        const ParsedRRset& rrset = parsed.rrsets[i];
        const QByteArrayView name = rrset.name.utf8(parsed.source, &buffer);
        const bool inZone = endsWithApex(name, apex);
        SortEntry& entry = order[i];
        entry.rrset = static_cast<qint32>(i);
        entry.keyOffset = parsed.keys.size();
        appendKey(parsed.keys, name, inZone ? apex.size() : 0);
        entry.keyLength = parsed.keys.size() - entry.keyOffset;
        entry.prefix = keyPrefix(parsed.keys.constData() + entry.keyOffset, entry.keyLength);
        entry.apexSoa = inZone && name.size() == apex.size() &&
                        parsed.types[static_cast<size_t>(rrset.type)].serverType == u"SOA"_s;
    }
    const char* keys = parsed.keys.constData();
    std::sort(order.begin(), order.end(), [&parsed, keys](const SortEntry& a, const SortEntry& b) {
        if (a.apexSoa != b.apexSoa) {
            return a.apexSoa;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int byKey = std::memcmp(keys + a.keyOffset, keys + b.keyOffset,
                                      static_cast<size_t>(std::min(a.keyLength, b.keyLength)));
        if (byKey != 0 || a.keyLength != b.keyLength) {
            return byKey != 0 ? byKey < 0 : a.keyLength < b.keyLength;
        }
        const ParsedRRset& left = parsed.rrsets[static_cast<size_t>(a.rrset)];
        const ParsedRRset& right = parsed.rrsets[static_cast<size_t>(b.rrset)];
        if (left.type != right.type) {
            return parsed.types[static_cast<size_t>(left.type)].serverType <
                   parsed.types[static_cast<size_t>(right.type)].serverType;
        }
        return left.name.get(parsed.source) < right.name.get(parsed.source);
    });

    parsed.keys = QByteArray();
    // The texts move out of the answer into a buffer of their own, in the order they are listed: the answer's
    // keys, quotes and other punctuation go, and the texts are read one after the other.
    qsizetype textBytes = 0;
    for (const ParsedRRset& rrset : parsed.rrsets) {
        textBytes += rrset.name.sourceLength();
    }
    for (const ParsedRecord& record : parsed.records) {
        textBytes += record.content.sourceLength();
    }
    zone.source.reserve(textBytes);
    zone.rrsets.reserve(order.size());
    zone.records.reserve(parsed.records.size());
    for (size_t position = 0; position < order.size(); ++position) {
        // Two steps: the RRset far ahead, then the records of the one nearer, whose RRset is in cache by now.
        if (position + 2 * PrefetchDistance < order.size()) {
            prefetch(&parsed.rrsets[static_cast<size_t>(order[position + 2 * PrefetchDistance].rrset)]);
        }
        if (position + PrefetchDistance < order.size()) {
            const ParsedRRset& ahead = parsed.rrsets[static_cast<size_t>(order[position + PrefetchDistance].rrset)];
            prefetch(&parsed.records[static_cast<size_t>(ahead.firstRecord)]);
        }
        const SortEntry& entry = order[position];
        ParsedRRset& parsedRRset = parsed.rrsets[static_cast<size_t>(entry.rrset)];
        ZoneSnapshot::RRset rrset;
        parsedRRset.name.relocate(parsed.source, &zone.source);
        rrset.name = std::move(parsedRRset.name);
        rrset.type = parsedRRset.type;
        rrset.ttl = rrset.savedTtl = parsedRRset.ttl;
        rrset.comment = std::move(parsedRRset.comment);
        zone.rrsets.push_back(std::move(rrset));
        const auto rrsetIndex = static_cast<qint32>(zone.rrsets.size() - 1);

        const auto first = parsed.records.begin() + parsedRRset.firstRecord;
        const auto last = first + parsedRRset.recordCount;
        if (parsedRRset.recordCount > 1) {
            const QByteArray& source = parsed.source;
            std::sort(first, last, [&source](const ParsedRecord& a, const ParsedRecord& b) {
                return a.content.get(source) < b.content.get(source);
            });
        }
        if (entry.apexSoa && zone.soaIndex < 0) {
            zone.soaIndex = static_cast<qint32>(zone.records.size());
        }
        for (auto it = first; it != last; ++it) {
            ZoneSnapshot::Record record;
            record.rrset = rrsetIndex;
            it->content.relocate(parsed.source, &zone.source);
            record.content = std::move(it->content);
            record.disabled = it->disabled;
            zone.records.push_back(std::move(record));
        }
    }
}

void ZoneLoader::checkName(const QString& name, const QString& wanted) {
    if (name.compare(PowerDnsNaming::withoutTrailingDot(wanted), Qt::CaseInsensitive) != 0) {
        throw api::ApiError(
            u"The server's answer for the zone %1 could not be used: it holds the zone \"%2\"."_s.arg(wanted, name));
    }
}

void ZoneLoader::applyMetadata(ZoneSnapshot& zone, const QJsonArray& metadata) {
    // Without our own setting, the default TTL is the SOA's TTL, a zone file's usual $TTL.
    qint32 defaultTtl = zone.soaIndex() >= 0 ? zone.recordTtl(zone.soaIndex()) : 3600;
    QString comment;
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
            }
        }
    }
    zone.loadSettings(comment, defaultTtl);
}

}  // namespace component
