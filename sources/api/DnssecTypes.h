#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace api {

// What a key signs: a KSK the DNSKEY set (its DS goes to the parent), a ZSK everything else, a CSK both.
enum class KeyRole { Ksk, Zsk, Csk };

// One DNSSEC key of a zone as the server holds it (never its private part).
struct CryptoKey {
    qint32 id = 0;  // the server's id of the key, unique within the zone
    KeyRole role = KeyRole::Csk;
    qint32 algorithm = 0;  // DNSSEC algorithm number (13 for ECDSAP256SHA256)
    qint32 bits = 0;
    bool active = false;     // signs
    bool published = false;  // its DNSKEY is served
    QString dnskey;          // the DNSKEY record's data: "257 3 13 base64"
    QStringList ds;          // DS record data for each digest type the server offers: "tag algorithm type digest"

    bool operator==(const CryptoKey&) const = default;
};

// A zone's signing as the server holds it now: its settings and its keys.
struct ZoneDnssec {
    QString zone;            // absolute, without the final dot
    bool isSigned = false;   // the server signs the zone's answers (at least one active key)
    bool presigned = false;  // signed elsewhere: the server serves the signatures it was given
    bool secondary = false;  // signing is the primary's business: shown, never changed here
    QString nsec3param;      // "1 0 0 -" style NSEC3 parameters; empty for NSEC
    bool nsec3narrow = false;
    bool apiRectify = false;  // the server rectifies after every change made through the API
    std::vector<CryptoKey> keys;

    bool operator==(const ZoneDnssec&) const = default;
};

// A key to be made (algorithm and bits) or imported (privateKey, in the ISC "Private-key-format" text).
struct NewCryptoKey {
    KeyRole role = KeyRole::Csk;
    QString algorithm;  // mnemonic, as the server names it: "ECDSAP256SHA256", "ED25519", "RSASHA256", ...
    qint32 bits = 0;    // 0: the algorithm's own size (only RSA takes one)
    bool active = true;
    bool published = true;
    QString privateKey;  // non-empty: import this key instead of making one; never logged
};

// How a zone is to be signed.
struct SigningPlan {
    bool splitKeys = false;  // a KSK and a ZSK instead of one CSK
    QString algorithm = QStringLiteral("ECDSAP256SHA256");
    qint32 bits = 0;
    QString nsec3param;  // empty: NSEC
    bool nsec3narrow = false;
};

// The DS records for a zone as its parent serves them, read through the API when the parent zone is on this server.
struct ParentDs {
    QString parentZone;  // the closest enclosing zone on the server; empty when the server has none
    QStringList ds;      // the parent's DS records for the zone (data only); empty when none
};

}  // namespace api
