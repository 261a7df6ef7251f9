#pragma once

#include "api/Interfaces.h"

#include <memory>

namespace api {

// The DNSSEC of a zone of a ReadOnlyConnection: its state and the parent's DS are read; every change of keys or
// signing is refused before anything is sent.
class ReadOnlyZoneDnssec : public _ZoneDnssec {
public:
    explicit ReadOnlyZoneDnssec(std::shared_ptr<_ZoneDnssec> inner);

    QString get_Name() override;
    ZoneDnssec get_State() override;
    CryptoKey AddKey(const NewCryptoKey& key) override;
    void SetKeyFlags(const CryptoKey& asSeen, ComBool active, ComBool published) override;
    void RemoveKey(const CryptoKey& asSeen) override;
    ZoneDnssec Sign(const SigningPlan& plan) override;
    void Unsign(const ZoneDnssec& asSeen) override;
    void SetNsec(const ZoneDnssec& asSeen, const QString& nsec3param, ComBool narrow) override;
    void Rectify() override;
    ParentDs get_ParentDs() override;

private:
    std::shared_ptr<_ZoneDnssec> m_inner;
};

}  // namespace api
