#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace dnssec {

// The DNSSEC algorithms by number (IANA's registry) and by mnemonic, as the server names them. The client knows the
// ones RFC 8624 still speaks of; any other number is shown as "algorithm N". New keys are offered only with the
// algorithms a signer should use today.
class DnssecAlgorithm {
    Q_DECLARE_TR_FUNCTIONS(DnssecAlgorithm)

public:
    static constexpr qint32 RsaSha1 = 5;
    static constexpr qint32 RsaSha1Nsec3Sha1 = 7;
    static constexpr qint32 RsaSha256 = 8;
    static constexpr qint32 RsaSha512 = 10;
    static constexpr qint32 EcdsaP256Sha256 = 13;
    static constexpr qint32 EcdsaP384Sha384 = 14;
    static constexpr qint32 Ed25519 = 15;
    static constexpr qint32 Ed448 = 16;

    static bool isKnown(qint32 number);
    // "ECDSAP256SHA256"; "algorithm 99" for a number the client does not know.
    static QString mnemonic(qint32 number);
    // "13 (ECDSAP256SHA256)": how registrars' forms list algorithms.
    static QString numberAndMnemonic(qint32 number);
    // The number of a mnemonic (any letter case), of a decimal number, or of "algorithm N"; nullopt otherwise.
    static std::optional<qint32> fromText(QStringView text);

    // The algorithms offered for new keys, the default first.
    static QList<qint32> offeredForNewKeys();
    static qint32 defaultForNewKeys() { return EcdsaP256Sha256; }

    // Whether the size of a key is chosen (RSA) rather than fixed by the algorithm (elliptic curves).
    static bool takesSize(qint32 number);
    // The sizes offered for a new key of the algorithm, in bits; empty when it takes none.
    static QList<qint32> offeredSizes(qint32 number);
    // 2048 for RSA, 0 (the algorithm's own) otherwise.
    static qint32 defaultSize(qint32 number);
};

}  // namespace dnssec
