#pragma once

#include "ZoneSnapshot.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace component {

// Builds a zone snapshot from the server's zone object and its metadata. Records come in a fixed order:
// the apex SOA first, then RRsets in DNS name order (parents before children), by type, and records by content,
// so that an unchanged zone always reads the same.
class ZoneLoader {
public:
    static std::shared_ptr<ZoneSnapshot> load(const QJsonObject& zone, const QJsonArray& metadata);

    static QString commentKind();
    static QString defaultTtlKind();
    // The address of a primary written as "ip", "ip:port", "[ipv6]:port" or "ipv6", without its port.
    static QString addressWithoutPort(const QString& primary);
    // PowerDNS names a secondary zone "Slave" (older) or "Secondary".
    static bool isSecondaryKind(const QString& kind);

private:
    struct PendingRRset;
    static void readSettings(ZoneSnapshot& zone, const QJsonObject& json);
    static void readRecords(ZoneSnapshot& zone, const QJsonArray& rrsets);
    static void readMetadata(ZoneSnapshot& zone, const QJsonArray& metadata);
};

}  // namespace component
