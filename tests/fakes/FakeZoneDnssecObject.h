#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>

// A zone's DNSSEC in the fake: every call reads and changes the zone as the fake server holds it at that moment,
// with the component's refusals (FakeDnssecRules). Calls are logged as "ZoneDnssec(zone).Sign(...)"; a private key
// shows as "***".
class FakeZoneDnssecObject : public api::_ZoneDnssec {
public:
    FakeZoneDnssecObject(std::shared_ptr<FakeState> state, QString zone);

    QString get_Name() override;
    api::ZoneDnssec get_State() override;
    api::CryptoKey AddKey(const api::NewCryptoKey& key) override;
    void SetKeyFlags(const api::CryptoKey& asSeen, api::ComBool active, api::ComBool published) override;
    void RemoveKey(const api::CryptoKey& asSeen) override;
    api::ZoneDnssec Sign(const api::SigningPlan& plan) override;
    void Unsign(const api::ZoneDnssec& asSeen) override;
    void SetNsec(const api::ZoneDnssec& asSeen, const QString& nsec3param, api::ComBool narrow) override;
    void Rectify() override;
    api::ParentDs get_ParentDs() override;

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QStringList& arguments, bool isWrite);
    // The zone as stored now; throws as the component does when it is gone.
    FakeZoneContent& zone();
    // The same, refused for a secondary zone.
    FakeZoneContent& zoneToChange();

    std::shared_ptr<FakeState> m_state;
    QString m_zone;
    QString m_target;
};
