#pragma once

#include "api/DnssecTypes.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace dnssec {

// How the client names a zone's key to the user: "key 3: KSK, ECDSAP256SHA256, tag 12345".
class KeyLabel {
    Q_DECLARE_TR_FUNCTIONS(KeyLabel)

public:
    static QString roleName(api::KeyRole role);
    // The key tag, from its DNSKEY (or, lacking that, its DS); nullopt when the server gave neither.
    static std::optional<quint16> keyTag(const api::CryptoKey& key);
    static QString describe(const api::CryptoKey& key);
    // "active, published" / "inactive, not published"
    static QString state(const api::CryptoKey& key);
    // "key 3"
    static QString shortName(const api::CryptoKey& key);
};

}  // namespace dnssec
