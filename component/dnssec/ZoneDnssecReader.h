#pragma once

#include "api/DnssecTypes.h"

#include <QCoreApplication>

#include <vector>

namespace component {

class PowerDnsApi;

// Reads a zone's DNSSEC as the server holds it now, and holds the rules every change checks first against it: a
// secondary zone is not changed here, and a key changed by someone else since the caller read it is not touched.
class ZoneDnssecReader {
    Q_DECLARE_TR_FUNCTIONS(ZoneDnssecReader)

public:
    ZoneDnssecReader(PowerDnsApi& server, QString zone);

    // The zone's settings, metadata and keys: three requests.
    api::ZoneDnssec read() const;
    std::vector<api::CryptoKey> readKeys() const;
    // The state read now, refused (Outcome::Refused, nothing sent) for a secondary zone.
    api::ZoneDnssec readForChange() const;

    // The key of the same id in keys, unless it differs from asSeen in what makes it that key (its DNSKEY, flags and
    // size): then Outcome::Conflict. Its role may differ: the server tells it anew from the keys beside it.
    static const api::CryptoKey& keyAsSeen(const QString& zone, const std::vector<api::CryptoKey>& keys,
                                           const api::CryptoKey& asSeen);
    static bool sameKey(const api::CryptoKey& a, const api::CryptoKey& b);
    static const api::CryptoKey* findKey(const std::vector<api::CryptoKey>& keys, qint32 id);
    // Outcome::Conflict unless the zone's keys and NSEC settings are those the caller saw.
    static void requireAsSeen(const api::ZoneDnssec& now, const api::ZoneDnssec& asSeen);
    static bool sameNsec(const QString& nsec3paramA, bool narrowA, const QString& nsec3paramB, bool narrowB);

private:
    PowerDnsApi& m_server;
    QString m_zone;
};

}  // namespace component
