/*
 * Makes keys, derives their roles and DS texts and checks changes on zone contents the caller
 * passes in; it takes no lock and keeps no zone state of its own. A key from makeKey still lacks
 * its DS texts and has the role that was asked for, so assignRoles has to run once the set of keys
 * has changed. That call also leaves the keys in id order, which requireAsSeen relies on when it
 * compares them with a client's view. The checks throw api::ApiError and change nothing, so they
 * belong before the first change to the zone.
 */
#include "FakeDnssecRules.h"

#include "api/ApiError.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A row can be reached by the name a client gives or by the number in an imported key, so both
// ways through makeKey end at the same number and size.
struct Algorithm {
    const char* name;
    qint32 number;
    qint32 bits;  // 0: the size must be given
};

// The algorithms the server makes keys for.
constexpr Algorithm Algorithms[] = {{"RSASHA1", 5, 0},
                                    {"RSASHA1-NSEC3-SHA1", 7, 0},
                                    {"RSASHA256", 8, 0},
                                    {"RSASHA512", 10, 0},
                                    {"ECDSAP256SHA256", 13, 256},
                                    {"ECDSAP384SHA384", 14, 384},
                                    {"ED25519", 15, 256},
                                    {"ED448", 16, 456}};

// The limit itself still passes: checkNsec3 accepts 100 iterations and refuses 101.
constexpr int MaxNsec3Iterations = 100;  // the server's max-nsec3-iterations

// The result points into the constant table, so it stays valid and is not owned by the caller; an
// unknown name gives null. Letter case is ignored but blanks are not, hence the trimming in
// makeKey.
const Algorithm* algorithmNamed(const QString& name) {
    for (const Algorithm& algorithm : Algorithms) {
        if (name.compare(QLatin1StringView(algorithm.name), Qt::CaseInsensitive) == 0) {
            return &algorithm;
        }
    }
    return nullptr;
}

// A number without a row, such as 3, gives null, which makeKey reports as a key that cannot be
// parsed.
const Algorithm* algorithmNumbered(qint32 number) {
    for (const Algorithm& algorithm : Algorithms) {
        if (algorithm.number == number) {
            return &algorithm;
        }
    }
    return nullptr;
}

// Builds the error without throwing it. The prefix sets the server's own words apart from refusals
// that the component makes itself.
api::ApiError serverRefusal(const QString& reason) {
    return api::ApiError(u"The server refused the request: "_s + reason, api::ApiError::Outcome::Refused);
}

QString hexDigest(const QByteArray& data, QCryptographicHash::Algorithm hash) {
    return QString::fromLatin1(QCryptographicHash::hash(data, hash).toHex());
}

// Role and DS texts are left out because they depend on the neighbouring keys: adding a second key
// can change them although this key stayed the same.
bool sameKey(const api::CryptoKey& a, const api::CryptoKey& b) {
    return a.id == b.id && a.dnskey == b.dnskey && a.algorithm == b.algorithm && a.bits == b.bits &&
           a.active == b.active && a.published == b.published;
}

}  // namespace

// One active key is enough. Keys that are merely published do not count, nor does the presigned
// flag, and a zone without keys is unsigned.
bool FakeDnssecRules::isSigned(const FakeZoneContent& zone) {
    return std::any_of(zone.keys.begin(), zone.keys.end(), [](const api::CryptoKey& key) { return key.active; });
}

api::ZoneDnssec FakeDnssecRules::stateOf(const FakeZoneContent& zone) {
    api::ZoneDnssec state;
    state.zone = zone.name;
    state.isSigned = isSigned(zone);
    state.presigned = zone.presigned;
    state.secondary = zone.secondary;
    state.nsec3param = zone.nsec3param;
    state.nsec3narrow = zone.nsec3narrow;
    state.keys = zone.keys;
    return state;
}

// Uses the id as given, so the caller must supply an unused one. A private key text decides the
// algorithm and size by itself; key.algorithm and key.bits matter just for a key to be generated.
api::CryptoKey FakeDnssecRules::makeKey(const QString& zone, const api::NewCryptoKey& key, qint32 id) {
    const Algorithm* algorithm = nullptr;
    qint32 bits = key.bits;
    if (!key.privateKey.isEmpty()) {
        // Multiline mode lets ^ match at the start of a later line, since the algorithm need not
        // be on the first line of the key text. "Algorithm: 13 (ECDSAP256SHA256)" yields 13.
        static const QRegularExpression algorithmLine(u"^Algorithm:\\s*(\\d+)"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = algorithmLine.match(key.privateKey);
        algorithm = match.hasMatch() ? algorithmNumbered(match.captured(1).toInt()) : nullptr;
        if (!algorithm || (!key.privateKey.contains(u"PrivateKey:"_s) && !key.privateKey.contains(u"Modulus:"_s))) {
            throw serverRefusal(u"Key could not be parsed. Make sure your key format is correct."_s);
        }
        // The modulus is not measured: an imported RSA key counts as 2048 bits, while an algorithm
        // of fixed size brings its own, such as 256 for number 13.
        bits = algorithm->bits > 0 ? algorithm->bits : 2048;
    } else {
        if (key.algorithm.trimmed().isEmpty()) {
            throw api::ApiError(u"A new DNSSEC key of the zone %1 needs an algorithm."_s.arg(zone),
                                api::ApiError::Outcome::Refused);
        }
        algorithm = algorithmNamed(key.algorithm.trimmed());
        if (!algorithm) {
            throw serverRefusal(u"Unknown algorithm: "_s + key.algorithm.trimmed());
        }
        // RSASHA256 with 0 bits stops here; with 2048 it goes on and keeps that size.
        if (algorithm->bits == 0 && bits <= 0) {
            throw serverRefusal(u"Creating an algorithm %1 (%2) key requires the size (in bits) to be passed."_s.arg(
                QString::number(algorithm->number), QLatin1StringView(algorithm->name)));
        }
        // A size of 0 or less means "not given" and takes the fixed one. For ECDSAP256SHA256, 0
        // and 256 both give 256, and 384 is refused.
        if (algorithm->bits > 0 && bits > 0 && bits != algorithm->bits) {
            throw serverRefusal(u"The algorithm does not support the given bit size."_s);
        }
        bits = algorithm->bits > 0 ? algorithm->bits : bits;
    }
    api::CryptoKey made;
    made.id = id;
    made.role = key.role;
    made.algorithm = algorithm->number;
    made.bits = bits;
    made.active = key.active;
    made.published = key.published;
    // The key material is a hash of zone name and id, as in "example.com#7", so a test gets the
    // same DNSKEY text on each run and different ids give different texts.
    const QByteArray material =
        QCryptographicHash::hash((zone + u'#' + QString::number(id)).toUtf8(), QCryptographicHash::Sha256);
    // 257 is the zone key flag 256 plus the SEP bit 1. A CSK gets 257 like a KSK, and assignRoles
    // later reads the kind back from this number.
    const int flags = key.role == api::KeyRole::Zsk ? 256 : 257;
    made.dnskey = u"%1 3 %2 %3"_s.arg(QString::number(flags), QString::number(algorithm->number),
                                      QString::fromLatin1(material.toBase64()));
    return made;
}

// Roles follow from the DNSKEY flags and algorithms of the whole set, not from the role stored
// before, so the order of the loop does not matter. With a 257 and a 256 key of algorithm 13 they
// are KSK and ZSK; once the 257 key is gone, the other becomes a CSK and gains DS texts.
void FakeDnssecRules::assignRoles(FakeZoneContent& zone) {
    for (api::CryptoKey& key : zone.keys) {
        const bool sep = key.dnskey.startsWith(u"257 "_s);
        // Inactive and unpublished keys count as partners too; keys of another algorithm do not.
        const bool otherKind = std::any_of(zone.keys.begin(), zone.keys.end(), [&](const api::CryptoKey& other) {
            return other.algorithm == key.algorithm && other.dnskey.startsWith(u"257 "_s) != sep;
        });
        key.role = !otherKind ? api::KeyRole::Csk : sep ? api::KeyRole::Ksk : api::KeyRole::Zsk;
        key.ds.clear();
        if (key.role != api::KeyRole::Zsk) {
            // The tag is made up from the id rather than computed from the key: id 3 of algorithm
            // 13 gives texts starting "10003 13 1", "10003 13 2" and "10003 13 4", where the last
            // number is the digest type.
            const QString tag = QString::number(10000 + key.id);
            const QString start = tag + u' ' + QString::number(key.algorithm);
            const QByteArray data = (zone.name + u' ' + key.dnskey).toUtf8();
            key.ds << start + u" 1 "_s + hexDigest(data, QCryptographicHash::Sha1)
                   << start + u" 2 "_s + hexDigest(data, QCryptographicHash::Sha256)
                   << start + u" 4 "_s + hexDigest(data, QCryptographicHash::Sha384);
        }
    }
    std::sort(zone.keys.begin(), zone.keys.end(),
              [](const api::CryptoKey& a, const api::CryptoKey& b) { return a.id < b.id; });
}

void FakeDnssecRules::refuseSecondary(const FakeZoneContent& zone) {
    if (zone.secondary) {
        throw api::ApiError(
            u"The zone %1 is a secondary zone: its DNSSEC is the business of its primary server and "
            "is not changed here."_s.arg(zone.name),
            api::ApiError::Outcome::Refused);
    }
}

// The reference points into zone.keys, so adding, erasing or sorting keys, as assignRoles does,
// makes it unusable. A missing id and a differing key give the same Conflict.
api::CryptoKey& FakeDnssecRules::keyAsSeen(FakeZoneContent& zone, const api::CryptoKey& asSeen) {
    const auto found = std::find_if(zone.keys.begin(), zone.keys.end(),
                                    [&](const api::CryptoKey& key) { return key.id == asSeen.id; });
    if (found == zone.keys.end() || !sameKey(*found, asSeen)) {
        throw api::ApiError(
            u"The DNSSEC key %1 of the zone %2 has been changed or removed on the server since it "
            "was read. Read the zone's keys again, then make the change anew."_s.arg(QString::number(asSeen.id),
                                                                                     zone.name),
            api::ApiError::Outcome::Conflict);
    }
    return *found;
}

void FakeDnssecRules::requireAsSeen(const FakeZoneContent& zone, const api::ZoneDnssec& asSeen) {
    // A sorted copy makes the order of the client's keys irrelevant; zone.keys itself must already
    // be in id order.
    std::vector<api::CryptoKey> seen = asSeen.keys;
    std::sort(seen.begin(), seen.end(), [](const api::CryptoKey& a, const api::CryptoKey& b) { return a.id < b.id; });
    // Passing both ends makes a different number of keys count as a change instead of reading past
    // the shorter list.
    const bool sameKeys = std::equal(zone.keys.begin(), zone.keys.end(), seen.begin(), seen.end(), sameKey);
    if (!sameKeys || normalizedNsec3(zone.nsec3param) != normalizedNsec3(asSeen.nsec3param) ||
        zone.nsec3narrow != asSeen.nsec3narrow) {
        throw api::ApiError(
            u"The DNSSEC of the zone %1 has been changed on the server since it was read. Read it "
            "again, then make the change anew."_s.arg(zone.name),
            api::ApiError::Outcome::Conflict);
    }
}

// Makes texts comparable that differ in spacing or in the letter case of the salt: "1 0  0 AB"
// becomes "1 0 0 ab". Empty text stays empty, which stands for NSEC.
QString FakeDnssecRules::normalizedNsec3(const QString& nsec3param) {
    QStringList fields = nsec3param.simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.size() == 4) {
        fields[3] = fields[3].toLower();
    }
    return fields.join(u' ');
}

void FakeDnssecRules::checkNsec3(const QString& zone, const QString& nsec3param, bool narrow) {
    const QStringList fields = nsec3param.simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.isEmpty()) {
        if (narrow) {
            throw api::ApiError(
                u"The zone %1 cannot use narrow mode with NSEC: narrow mode is a way of serving NSEC3."_s.arg(zone),
                api::ApiError::Outcome::Refused);
        }
        return;
    }
    // The salt must be whole bytes, so "ab" passes and "abc" does not. The match also ensures that
    // there are four fields before fields[2] is read.
    static const QRegularExpression wellFormed(u"^1 [01] \\d+ (-|([0-9A-Fa-f]{2})+)$"_s);
    if (!wellFormed.match(fields.join(u' ')).hasMatch()) {
        throw api::ApiError(
            u"\"%1\" are no NSEC3 parameters for the zone %2: they are written \"algorithm flags "
            "iterations salt\", with algorithm 1 (SHA-1), flags 0 or 1 (opt-out), a number of "
            "iterations and the salt in hexadecimal or \"-\" for none, as in \"1 0 0 -\"."_s.arg(nsec3param, zone),
            api::ApiError::Outcome::Refused);
    }
    if (fields[2].toInt() > MaxNsec3Iterations) {
        throw serverRefusal(
            u"NSEC3PARAMs provided for zone '%1.' are invalid. Number of NSEC3 iterations is above "
            "'max-nsec3-iterations'."_s.arg(zone));
    }
}
