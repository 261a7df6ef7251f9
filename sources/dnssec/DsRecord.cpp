/*
 * Reads, computes and compares DS records, the digests by which a parent zone points to a key.
 * parse() and ofKey() both produce upper-case hex, so a DS from a text and one computed from a key
 * can be compared directly. On these two rest matches(), anyVouchesFor() and forKey(), which link
 * DS data to a server's key. The remaining methods write records out as master-file lines or as
 * separate fields for a form.
 */
#include "dnssec/DsRecord.h"

#include "dnssec/DataNumber.h"
#include "dnssec/DnssecAlgorithm.h"

#include <QCryptographicHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace dnssec {

namespace {

constexpr int FieldsBeforeDigest = 3;

// The one list of digest types that can be computed. Other types can still be parsed and shown,
// but ofKey() gives nullopt for them.
std::optional<QCryptographicHash::Algorithm> hashOf(qint32 digestType) {
    switch (digestType) {
        case DsRecord::Sha1:
            return QCryptographicHash::Sha1;
        case DsRecord::Sha256:
            return QCryptographicHash::Sha256;
        case DsRecord::Sha384:
            return QCryptographicHash::Sha384;
        default:
            return std::nullopt;
    }
}

// True for an empty text as well; parse() rules that out by asking for a fourth field.
bool isHex(QStringView text) {
    for (const QChar c : text) {
        if (!c.isDigit() && (c.toLower() < u'a' || c.toLower() > u'f')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<DsRecord> DsRecord::parse(QStringView data) {
    const QList<QStringView> fields = data.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() <= FieldsBeforeDigest) {
        return std::nullopt;
    }
    const auto tag = dataNumberUpTo(fields[0], 0xFFFF);
    const auto algorithm = dataNumberUpTo(fields[1], 0xFF);
    const auto digestType = dataNumberUpTo(fields[2], 0xFF);
    if (!tag || !algorithm || !digestType) {
        return std::nullopt;
    }
    QString digest;
    for (qsizetype i = FieldsBeforeDigest; i < fields.size(); ++i) {
        // A digest may come split by blanks and in either letter case; joined in upper case it has
        // one spelling.
        digest += fields[i].toString().toUpper();
    }
    // Two digits make an octet, so an odd count means a damaged digest.
    if (!isHex(digest) || digest.size() % 2 != 0) {
        return std::nullopt;
    }
    // A type with a known hash must have that hash's length: SHA-256 gives 32 octets, so 64
    // digits. For other types any even length passes.
    if (const auto hash = hashOf(static_cast<qint32>(*digestType));
        hash && digest.size() != 2 * QCryptographicHash::hashLength(*hash)) {
        return std::nullopt;
    }
    DsRecord record;
    record.m_keyTag = static_cast<quint16>(*tag);
    record.m_algorithm = static_cast<qint32>(*algorithm);
    record.m_digestType = static_cast<qint32>(*digestType);
    record.m_digest = digest;
    return record;
}

std::optional<DsRecord> DsRecord::ofKey(const DnsName& zone, const DnskeyRecord& key, qint32 digestType) {
    const auto hash = hashOf(digestType);
    // The canonical form has lower-case letters, so "Example.COM" and "example.com" give the same
    // digest. It is empty for a name that cannot go on the wire, and then there is no DS.
    const QByteArray owner = zone.canonicalWire();
    if (!hash || owner.isEmpty()) {
        return std::nullopt;
    }
    DsRecord record;
    record.m_keyTag = key.keyTag();
    record.m_algorithm = key.algorithm();
    record.m_digestType = digestType;
    record.m_digest =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray(owner + key.wireData()), *hash).toHex().toUpper());
    return record;
}

QString DsRecord::digestTypeName(qint32 digestType) {
    switch (digestType) {
        case Sha1:
            return u"SHA-1"_s;
        case Sha256:
            return u"SHA-256"_s;
        case Sha384:
            return u"SHA-384"_s;
        default:
            return tr("digest type %1").arg(digestType);
    }
}

bool DsRecord::isKnownDigestType(qint32 digestType) {
    return hashOf(digestType).has_value();
}

// Recomputes the DS with this record's own digest type and compares the whole record. With a type
// that cannot be computed the result is false.
bool DsRecord::matches(const DnsName& zone, const DnskeyRecord& key) const {
    const std::optional<DsRecord> computed = ofKey(zone, key, m_digestType);
    return computed && *computed == *this;
}

// True as soon as one DS text fits the key, either recomputed from its DNSKEY data or equal to a
// DS listed with the key. The second way still works when the DNSKEY data cannot be parsed or the
// digest type cannot be computed.
bool DsRecord::anyVouchesFor(const QStringList& dsData, const DnsName& zone, const api::CryptoKey& key) {
    const std::optional<DnskeyRecord> dnskey = DnskeyRecord::parse(key.dnskey);
    for (const QString& text : dsData) {
        const std::optional<DsRecord> ds = parse(text);
        // Skipping is needed for the comparison below too: two empty optionals are equal, so two
        // unreadable texts would count as a match.
        if (!ds) {
            continue;
        }
        if (dnskey && ds->matches(zone, *dnskey)) {
            return true;
        }
        for (const QString& offered : key.ds) {
            if (parse(offered) == ds) {
                return true;
            }
        }
    }
    return false;
}

// Prefers the DS records listed with the key and leaves out unreadable ones. Only when none
// remains is a SHA-256 one computed; the list is empty if that fails too.
QList<DsRecord> DsRecord::forKey(const DnsName& zone, const api::CryptoKey& key) {
    QList<DsRecord> records;
    for (const QString& text : key.ds) {
        if (const std::optional<DsRecord> ds = parse(text)) {
            records << *ds;
        }
    }
    if (records.isEmpty()) {
        if (const std::optional<DnskeyRecord> dnskey = DnskeyRecord::parse(key.dnskey)) {
            if (const std::optional<DsRecord> ds = ofKey(zone, *dnskey, Sha256)) {
                records << *ds;
            }
        }
    }
    return records;
}

QString DsRecord::data() const {
    return QString::number(m_keyTag) + u' ' + QString::number(m_algorithm) + u' ' + QString::number(m_digestType) +
           u' ' + m_digest;
}

QString DsRecord::recordLine(const DnsName& zone) const {
    return zone.withDot() + u" IN DS "_s + data();
}

QString DsRecord::dnskeyLine(const DnsName& zone, QStringView dnskeyData) {
    const std::optional<DnskeyRecord> key = DnskeyRecord::parse(dnskeyData);
    // The line is written anew from the parsed key, so split base64 comes out in one piece;
    // unreadable data gives an empty text.
    return key ? key->recordLine(zone) : QString();
}

DsRecord::RegistrarFields DsRecord::registrarFields(const std::optional<DnskeyRecord>& key) const {
    RegistrarFields fields;
    fields.keyTag = QString::number(m_keyTag);
    fields.algorithm = DnssecAlgorithm::numberAndMnemonic(m_algorithm);
    // An unknown type stays a bare number, as digestTypeName() would only repeat it: "99 (digest
    // type 99)".
    fields.digestType = isKnownDigestType(m_digestType)
                            ? QString::number(m_digestType) + u" ("_s + digestTypeName(m_digestType) + u')'
                            : QString::number(m_digestType);
    fields.digest = m_digest;
    // A DS does not contain the key itself, so these three fields are filled only when the caller
    // has it.
    if (key) {
        fields.flags = QString::number(key->flags());
        fields.protocol = QString::number(key->protocol());
        fields.publicKey = key->publicKeyBase64();
    }
    return fields;
}

}  // namespace dnssec
