#pragma once

#include "api/Interfaces.h"

#include <memory>

namespace component {

class PowerDnsApi;

// A zone's DNSSEC as the client is handed it: each call reads the server afresh (component/dnssec does the work).
class PowerDnsZoneDnssec : public api::_ZoneDnssec {
public:
    PowerDnsZoneDnssec(std::shared_ptr<PowerDnsApi> server, QString zone);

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
    std::shared_ptr<PowerDnsApi> m_server;
    QString m_zone;  // as the server spells it, without the final dot
};

}  // namespace component
