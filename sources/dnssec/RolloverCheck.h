#pragma once

#include "api/DnssecTypes.h"
#include "dnsname/DnsName.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace dnssec {

// A condition on what is served that must hold before a rollover may take its next step: the zone's DNSKEY set as
// its name servers serve it contains (or no longer contains) a key, or the DS set that the parent serves for the zone
// contains (or no longer contains) a key's DS. The worker queries; holds() judges the answer.
class RolloverCheck {
    Q_DECLARE_TR_FUNCTIONS(RolloverCheck)

public:
    enum class Kind { ServedDnskeyContains, ServedDnskeyLacks, ParentDsContains, ParentDsLacks };

    RolloverCheck(Kind kind, const QString& zone, api::CryptoKey key);

    Kind kind() const { return m_kind; }
    const api::CryptoKey& key() const { return m_key; }
    // Whether the check is about the parent's DS set (else about the zone's DNSKEY set).
    bool asksTheParent() const { return m_kind == Kind::ParentDsContains || m_kind == Kind::ParentDsLacks; }
    // What must hold, in words.
    QString text() const;
    // served: the data of the records served, DNSKEY data for the DNSKEY checks and DS data for the parent's.
    bool holds(const QStringList& served) const;

private:
    bool contains(const QStringList& served) const;

    Kind m_kind;
    QString m_zone;
    api::CryptoKey m_key;
};

}  // namespace dnssec
