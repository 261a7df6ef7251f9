/*
 * Lets a zone's name, signing state and parent DS records be read from the wrapped object, and
 * throws the shared refusal from each method that would change keys or signing. The arguments of a
 * refused call are not looked at.
 */
#include "api/ReadOnlyZoneDnssec.h"

#include "api/ReadOnlyConnection.h"

namespace api {

ReadOnlyZoneDnssec::ReadOnlyZoneDnssec(std::shared_ptr<_ZoneDnssec> inner) : m_inner(std::move(inner)) {}

QString ReadOnlyZoneDnssec::get_Name() {
    return m_inner->get_Name();
}

ZoneDnssec ReadOnlyZoneDnssec::get_State() {
    return m_inner->get_State();
}

CryptoKey ReadOnlyZoneDnssec::AddKey(const NewCryptoKey&) {
    throw ReadOnlyConnection::refusal();
}

void ReadOnlyZoneDnssec::SetKeyFlags(const CryptoKey&, ComBool, ComBool) {
    throw ReadOnlyConnection::refusal();
}

void ReadOnlyZoneDnssec::RemoveKey(const CryptoKey&) {
    throw ReadOnlyConnection::refusal();
}

ZoneDnssec ReadOnlyZoneDnssec::Sign(const SigningPlan&) {
    throw ReadOnlyConnection::refusal();
}

void ReadOnlyZoneDnssec::Unsign(const ZoneDnssec&) {
    throw ReadOnlyConnection::refusal();
}

void ReadOnlyZoneDnssec::SetNsec(const ZoneDnssec&, const QString&, ComBool) {
    throw ReadOnlyConnection::refusal();
}

// Refused too, although it takes no arguments and changes no key, because rectifying makes the
// server rewrite data of the zone.
void ReadOnlyZoneDnssec::Rectify() {
    throw ReadOnlyConnection::refusal();
}

ParentDs ReadOnlyZoneDnssec::get_ParentDs() {
    return m_inner->get_ParentDs();
}

}  // namespace api
