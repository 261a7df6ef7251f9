#pragma once

#include "api/DnssecTypes.h"
#include "dnsname/DnsName.h"
#include "dnssec/DnskeyRecord.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace dnssec {

// The data of a DS record ("tag algorithm digesttype digest"), as the server offers it for a key or a parent zone
// serves it, and the ways it is handed to whoever runs the parent zone. The digest is kept in upper-case hex, so
// that two records holding the same octets are equal.
class DsRecord {
    Q_DECLARE_TR_FUNCTIONS(DsRecord)

public:
    static constexpr qint32 Sha1 = 1;
    static constexpr qint32 Sha256 = 2;
    static constexpr qint32 Sha384 = 4;

    // The fields registrars' forms ask for, each as it is to be typed in.
    struct RegistrarFields {
        QString keyTag;      // "12345"
        QString algorithm;   // "13 (ECDSAP256SHA256)"
        QString digestType;  // "2 (SHA-256)"
        QString digest;      // upper-case hex
        // For registrars that take the DNSKEY instead: empty unless the key was given.
        QString flags;      // "257"
        QString protocol;   // "3"
        QString publicKey;  // base64, in one piece
    };

    // nullopt when the text is no DS data: three numbers in their ranges, then hex (blanks inside are allowed, as
    // name servers split long digests) of the length the digest type calls for, where the client knows it.
    static std::optional<DsRecord> parse(QStringView data);
    // The DS of a key for the zone it belongs to; nullopt for a digest type the client cannot compute.
    static std::optional<DsRecord> ofKey(const DnsName& zone, const DnskeyRecord& key, qint32 digestType);

    // "SHA-256"; "digest type 3" for one the client does not know.
    static QString digestTypeName(qint32 digestType);
    // Whether the client knows the digest type (SHA-1, SHA-256, SHA-384).
    static bool isKnownDigestType(qint32 digestType);

    quint16 keyTag() const { return m_keyTag; }
    qint32 algorithm() const { return m_algorithm; }
    qint32 digestType() const { return m_digestType; }
    const QString& digest() const { return m_digest; }

    // Whether this DS vouches for the key of the zone: tag, algorithm and the digest computed over the key.
    bool matches(const DnsName& zone, const DnskeyRecord& key) const;

    // Whether any of these DS data vouches for the server's key: one the server offers for it, or one whose digest
    // is that of its DNSKEY (a digest type the server does not offer).
    static bool anyVouchesFor(const QStringList& dsData, const DnsName& zone, const api::CryptoKey& key);
    // The DS records to hand to the parent for a key of the zone: those the server offers, else the SHA-256 one
    // worked out from its DNSKEY.
    static QList<DsRecord> forKey(const DnsName& zone, const api::CryptoKey& key);

    // "12345 13 2 ABCD..."
    QString data() const;
    // "example.com. IN DS 12345 13 2 ABCD..."
    QString recordLine(const DnsName& zone) const;
    // "example.com. IN DNSKEY 257 3 13 base64" for the DNSKEY data of a key, for parents that take the key itself;
    // empty when the data is no DNSKEY.
    static QString dnskeyLine(const DnsName& zone, QStringView dnskeyData);
    // The fields of a registrar's form; those of the DNSKEY too when the key is given.
    RegistrarFields registrarFields(const std::optional<DnskeyRecord>& key = std::nullopt) const;

    bool operator==(const DsRecord&) const = default;

private:
    quint16 m_keyTag = 0;
    qint32 m_algorithm = 0;
    qint32 m_digestType = 0;
    QString m_digest;
};

}  // namespace dnssec
