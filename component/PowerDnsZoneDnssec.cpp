/*
 * Passes each DNSSEC request to a worker made for that one call from the server and the zone name.
 * No keys or state are kept here between calls, so the changes that depend on what the client saw
 * take it as an argument.
 */
#include "component/PowerDnsZoneDnssec.h"

#include "component/dnssec/KeyChanges.h"
#include "component/dnssec/ParentDsLookup.h"
#include "component/dnssec/ZoneDnssecReader.h"
#include "component/dnssec/ZoneSigning.h"
#include "component/serverapi/PowerDnsApi.h"

namespace component {

// The server must not be null: get_Name() alone works without it, all other calls dereference it.
PowerDnsZoneDnssec::PowerDnsZoneDnssec(std::shared_ptr<PowerDnsApi> server, QString zone)
    : m_server(std::move(server)), m_zone(std::move(zone)) {}

QString PowerDnsZoneDnssec::get_Name() {
    return m_zone;
}

api::ZoneDnssec PowerDnsZoneDnssec::get_State() {
    return ZoneDnssecReader(*m_server, m_zone).read();
}

api::CryptoKey PowerDnsZoneDnssec::AddKey(const api::NewCryptoKey& key) {
    return KeyChanges(*m_server, m_zone).add(key);
}

void PowerDnsZoneDnssec::SetKeyFlags(const api::CryptoKey& asSeen, api::ComBool active, api::ComBool published) {
    // Any nonzero ComBool counts as true, not just 1.
    KeyChanges(*m_server, m_zone).setFlags(asSeen, active != 0, published != 0);
}

void PowerDnsZoneDnssec::RemoveKey(const api::CryptoKey& asSeen) {
    KeyChanges(*m_server, m_zone).remove(asSeen);
}

api::ZoneDnssec PowerDnsZoneDnssec::Sign(const api::SigningPlan& plan) {
    return ZoneSigning(*m_server, m_zone).sign(plan);
}

void PowerDnsZoneDnssec::Unsign(const api::ZoneDnssec& asSeen) {
    ZoneSigning(*m_server, m_zone).unsign(asSeen);
}

void PowerDnsZoneDnssec::SetNsec(const api::ZoneDnssec& asSeen, const QString& nsec3param, api::ComBool narrow) {
    ZoneSigning(*m_server, m_zone).setNsec(asSeen, nsec3param, narrow != 0);
}

void PowerDnsZoneDnssec::Rectify() {
    ZoneSigning(*m_server, m_zone).rectify();
}

api::ParentDs PowerDnsZoneDnssec::get_ParentDs() {
    // The lookup is a static function, so no worker object is made here.
    return ParentDsLookup::find(*m_server, m_zone);
}

}  // namespace component
