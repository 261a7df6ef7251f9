/*
 * Reads a zone's DNSSEC state from the server and compares it with what a caller saw earlier. The
 * reading methods fetch afresh on each call and keep nothing, so a change can call them both
 * before and after its write. The static comparisons send no request: they work on states or key
 * lists already read, and keyAsSeen and requireAsSeen throw Conflict when the server's copy has
 * moved on.
 */
#include "component/dnssec/ZoneDnssecReader.h"

#include "api/ApiError.h"
#include "component/dnssec/DnssecJson.h"
#include "component/dnssec/Nsec3Param.h"
#include "component/serverapi/PowerDnsApi.h"

#include <algorithm>

namespace component {

ZoneDnssecReader::ZoneDnssecReader(PowerDnsApi& server, QString zone) : m_server(server), m_zone(std::move(zone)) {}

api::ZoneDnssec ZoneDnssecReader::read() const {
    // The answers come from separate requests, so a change made between them can show in one and
    // not in another.
    const QJsonObject settings = m_server.getZoneSettings(m_zone);
    const QJsonArray metadata = m_server.getMetadata(m_zone);
    return DnssecJson::state(m_zone, settings, metadata, m_server.listCryptoKeys(m_zone));
}

std::vector<api::CryptoKey> ZoneDnssecReader::readKeys() const {
    return DnssecJson::keys(m_zone, m_server.listCryptoKeys(m_zone));
}

api::ZoneDnssec ZoneDnssecReader::readForChange() const {
    api::ZoneDnssec state = read();
    if (state.secondary) {
        throw api::ApiError(tr("The zone %1 is a secondary zone: its DNSSEC is the business of its primary server "
                               "and is not changed here.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Refused);
    }
    return state;
}

bool ZoneDnssecReader::sameKey(const api::CryptoKey& a, const api::CryptoKey& b) {
    return a.id == b.id && a.dnskey == b.dnskey && a.algorithm == b.algorithm && a.bits == b.bits &&
           a.active == b.active && a.published == b.published;
}

// The pointer leads into keys and is valid only as long as that vector lives unchanged; nullptr
// means no key has the id.
const api::CryptoKey* ZoneDnssecReader::findKey(const std::vector<api::CryptoKey>& keys, qint32 id) {
    const auto found = std::find_if(keys.begin(), keys.end(), [id](const api::CryptoKey& key) { return key.id == id; });
    return found == keys.end() ? nullptr : &*found;
}

const api::CryptoKey& ZoneDnssecReader::keyAsSeen(const QString& zone, const std::vector<api::CryptoKey>& keys,
                                                  const api::CryptoKey& asSeen) {
    const api::CryptoKey* now = findKey(keys, asSeen.id);
    if (!now || !sameKey(*now, asSeen)) {
        throw api::ApiError(tr("The DNSSEC key %1 of the zone %2 has been changed or removed on the server since it "
                               "was read. Read the zone's keys again, then make the change anew.")
                                .arg(QString::number(asSeen.id), zone),
                            api::ApiError::Outcome::Conflict);
    }
    return *now;
}

// Normalizing first keeps a salt written "ABCD" equal to "abcd", so a mere difference in spelling
// is no conflict.
bool ZoneDnssecReader::sameNsec(const QString& nsec3paramA, bool narrowA, const QString& nsec3paramB, bool narrowB) {
    return Nsec3Param::normalized(nsec3paramA) == Nsec3Param::normalized(nsec3paramB) && narrowA == narrowB;
}

void ZoneDnssecReader::requireAsSeen(const api::ZoneDnssec& now, const api::ZoneDnssec& asSeen) {
    // Only the caller's keys are sorted, on a copy; now.keys must already be in id order. Keys
    // seen as 3, 1 become 1, 3 and can match a server list of 1, 3.
    std::vector<api::CryptoKey> seen = asSeen.keys;
    std::sort(seen.begin(), seen.end(), [](const api::CryptoKey& a, const api::CryptoKey& b) { return a.id < b.id; });
    // With both ends given, lists of different lengths compare unequal instead of being read past
    // the end.
    const bool sameKeys = std::equal(now.keys.begin(), now.keys.end(), seen.begin(), seen.end(),
                                     [](const api::CryptoKey& a, const api::CryptoKey& b) { return sameKey(a, b); });
    if (!sameKeys || !sameNsec(now.nsec3param, now.nsec3narrow, asSeen.nsec3param, asSeen.nsec3narrow)) {
        throw api::ApiError(tr("The DNSSEC of the zone %1 has been changed on the server since it was read. Read it "
                               "again, then make the change anew.")
                                .arg(now.zone),
                            api::ApiError::Outcome::Conflict);
    }
}

}  // namespace component
