/*
 * Translates algorithm numbers to names and back through one table, and holds the choices for new
 * keys. Numbers outside the table are still accepted and shown, so a record with an unfamiliar
 * algorithm stays readable. fromText() takes back what mnemonic() writes. The lists for new keys
 * are kept apart from the table: an entry there does not offer the algorithm.
 */
#include "dnssec/DnssecAlgorithm.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace dnssec {

namespace {

struct Known {
    qint32 number;
    QStringView mnemonic;
};

constexpr std::array KnownAlgorithms{
    Known{DnssecAlgorithm::RsaSha1, u"RSASHA1"},
    Known{DnssecAlgorithm::RsaSha1Nsec3Sha1, u"RSASHA1-NSEC3-SHA1"},
    Known{DnssecAlgorithm::RsaSha256, u"RSASHA256"},
    Known{DnssecAlgorithm::RsaSha512, u"RSASHA512"},
    Known{DnssecAlgorithm::EcdsaP256Sha256, u"ECDSAP256SHA256"},
    Known{DnssecAlgorithm::EcdsaP384Sha384, u"ECDSAP384SHA384"},
    Known{DnssecAlgorithm::Ed25519, u"ED25519"},
    Known{DnssecAlgorithm::Ed448, u"ED448"},
};

constexpr qint32 HighestNumber = 255;  // the field is one octet

// The pointer leads into the constant table, so it stays valid; null means an unknown number.
const Known* knownByNumber(qint32 number) {
    for (const Known& known : KnownAlgorithms) {
        if (known.number == number) {
            return &known;
        }
    }
    return nullptr;
}

// toInt() accepts a leading plus, hence the extra test: "13" passes, "+13" and "256" do not.
std::optional<qint32> plainNumber(QStringView text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 0 || number > HighestNumber || text.startsWith(u'+')) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

bool DnssecAlgorithm::isKnown(qint32 number) {
    return knownByNumber(number) != nullptr;
}

QString DnssecAlgorithm::mnemonic(qint32 number) {
    if (const Known* known = knownByNumber(number)) {
        return known->mnemonic.toString();
    }
    return tr("algorithm %1").arg(number);
}

QString DnssecAlgorithm::numberAndMnemonic(qint32 number) {
    if (const Known* known = knownByNumber(number)) {
        return QString::number(number) + u" ("_s + known->mnemonic + u')';
    }
    return QString::number(number);
}

std::optional<qint32> DnssecAlgorithm::fromText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const Known& known : KnownAlgorithms) {
        if (trimmed.compare(known.mnemonic, Qt::CaseInsensitive) == 0) {
            return known.number;
        }
    }
    if (const std::optional<qint32> number = plainNumber(trimmed)) {
        return number;
    }
    // As mnemonic() writes an unknown one, in English or in the user's language.
    for (const QString& prefix : QStringList{u"algorithm"_s, tr("algorithm %1").arg(QString()).trimmed()}) {
        // An empty prefix would match every text, so it is skipped. "algorithm 99" leaves "99" and
        // gives 99; once a prefix matches, its result is final, even nullopt.
        if (!prefix.isEmpty() && trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
            return plainNumber(trimmed.sliced(prefix.size()).trimmed());
        }
    }
    return std::nullopt;
}

QList<qint32> DnssecAlgorithm::offeredForNewKeys() {
    // The first entry has to agree with defaultForNewKeys().
    return {EcdsaP256Sha256, EcdsaP384Sha384, Ed25519, RsaSha256};
}

bool DnssecAlgorithm::takesSize(qint32 number) {
    return number == RsaSha1 || number == RsaSha1Nsec3Sha1 || number == RsaSha256 || number == RsaSha512;
}

QList<qint32> DnssecAlgorithm::offeredSizes(qint32 number) {
    if (!takesSize(number)) {
        return {};
    }
    // defaultSize() must stay one of these.
    return {2048, 3072, 4096};
}

qint32 DnssecAlgorithm::defaultSize(qint32 number) {
    return takesSize(number) ? 2048 : 0;
}

}  // namespace dnssec
