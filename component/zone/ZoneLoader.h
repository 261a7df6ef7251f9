#pragma once

#include "component/zone/ZoneSnapshot.h"

#include <QByteArrayView>
#include <QJsonArray>

#include <memory>
#include <vector>

namespace component {

class JsonReader;

// Builds a zone snapshot from the server's zone answer (JSON text) and the zone's metadata. The zone answer is
// read in one pass straight into the snapshot's storage, since it can hold a hundred thousand records.
// Records come in a fixed order: the apex SOA first, then RRsets in DNS name order (parents before children,
// labels compared without letter case), by type, and records by content, so that an unchanged zone always
// reads the same. Throws api::ApiError when the answer is not the expected JSON zone.
class ZoneLoader {
public:
    // Keeps only the answer's texts (names, contents, comments), as UTF-8, decoded when read.
    static std::shared_ptr<ZoneSnapshot> load(QByteArray zoneJson);
    // The same answer read for a snapshot that exists already.
    static ZoneSnapshot::Loaded read(QByteArray zoneJson);
    // Throws api::ApiError unless the answer, for the zone of this name, is for the zone asked for.
    static void checkName(const QString& name, const QString& wanted);
    // The zone's comment and default TTL from its metadata (the default TTL is the SOA's TTL without it).
    static void applyMetadata(ZoneSnapshot& zone, const QJsonArray& metadata);

private:
    struct Parsed;

    static void readZone(JsonReader& reader, ZoneSnapshot::Loaded& zone, Parsed& parsed);
    static void readRRset(JsonReader& reader, Parsed& parsed);
    static void readRecords(JsonReader& reader, Parsed& parsed, qint32 rrset);
    static LazyText readLazyString(JsonReader& reader, QByteArray& texts, bool dropTrailingDot);
    static QString readComments(JsonReader& reader);
    // The RRsets' positions in the answer, in the order they are listed; apexSoaFirst tells whether the first is
    // the apex SOA.
    static std::vector<qint32> sortedOrder(const ZoneSnapshot::Loaded& zone, const Parsed& parsed, bool* apexSoaFirst);
    static void arrange(ZoneSnapshot::Loaded& zone, Parsed& parsed);
    template <typename Item, typename Index>
    static void permute(std::vector<Item>& items, std::vector<Index>& target);
    static void sortRecordsOfEachRRset(Parsed& parsed);
};

}  // namespace component
