#pragma once

#include "FakeContent.h"
#include "api/DnssecTypes.h"

#include <QString>

// What the fake does with DNSSEC the way the component on its server does it (tst_componentcontract holds both to
// the same table): the server's algorithms and its refusals in its words, key roles told from the keys beside
// them (a KSK or ZSK alone in its algorithm is a CSK), DS texts for the keys that have them, and the component's
// own refusals (secondary zones, changes from a stale view).
class FakeDnssecRules {
public:
    // The zone's state as get_State tells it.
    static api::ZoneDnssec stateOf(const FakeZoneContent& zone);
    static bool isSigned(const FakeZoneContent& zone);

    // A new key as the server makes or imports it (with the next id), or api::ApiError as it refuses it.
    static api::CryptoKey makeKey(const QString& zone, const api::NewCryptoKey& key, qint32 id);
    // Gives every key its role and DS texts anew, as the server tells them from the keys beside it.
    static void assignRoles(FakeZoneContent& zone);

    static void refuseSecondary(const FakeZoneContent& zone);
    // The key of the id, unless it changed since asSeen (Conflict).
    static api::CryptoKey& keyAsSeen(FakeZoneContent& zone, const api::CryptoKey& asSeen);
    static void requireAsSeen(const FakeZoneContent& zone, const api::ZoneDnssec& asSeen);
    static void checkNsec3(const QString& zone, const QString& nsec3param, bool narrow);
    static QString normalizedNsec3(const QString& nsec3param);
};
