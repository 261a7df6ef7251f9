/*
 * Converts DNSKEY data between its text, its fields and its wire octets. parse() either fills a
 * whole record or gives nullopt, so no half-read key gets out. The key is held decoded, which
 * makes differently split base64 compare equal. keyTag() works on wireData(), so both must keep
 * the same field order.
 */
#include "dnssec/DnskeyRecord.h"

#include "dnssec/DataNumber.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace dnssec {

namespace {

constexpr int FieldsBeforeKey = 3;

}  // namespace

std::optional<DnskeyRecord> DnskeyRecord::parse(QStringView data) {
    const QList<QStringView> fields = data.split(u' ', Qt::SkipEmptyParts);
    // At least one piece of key must follow the numbers: "257 3 13" alone is refused.
    if (fields.size() <= FieldsBeforeKey) {
        return std::nullopt;
    }
    const auto flags = dataNumberUpTo(fields[0], 0xFFFF);
    const auto protocol = dataNumberUpTo(fields[1], 0xFF);
    const auto algorithm = dataNumberUpTo(fields[2], 0xFF);
    if (!flags || !protocol || !algorithm) {
        return std::nullopt;
    }
    QByteArray base64;
    for (qsizetype i = FieldsBeforeKey; i < fields.size(); ++i) {
        // The pieces are joined before decoding, since a blank may fall inside a group of four
        // characters.
        base64 += fields[i].toLatin1();
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    DnskeyRecord record;
    record.m_flags = static_cast<quint16>(*flags);
    record.m_protocol = static_cast<quint8>(*protocol);
    record.m_algorithm = static_cast<qint32>(*algorithm);
    record.m_publicKey = decoded.decoded;
    return record;
}

QString DnskeyRecord::publicKeyBase64() const {
    return QString::fromLatin1(m_publicKey.toBase64());
}

quint16 DnskeyRecord::keyTag() const {
    const QByteArray wire = wireData();
    quint32 sum = 0;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        const auto octet = static_cast<quint32>(static_cast<unsigned char>(wire[i]));
        // Octets at even places count as high halves. For 257 3 13 with key octets 01 02, the sum
        // is 0x0101 + 0x030D + 0x0102 = 0x0510, tag 1296.
        sum += (i & 1) != 0 ? octet : octet << 8;
    }
    // Adds the carries back in: 0x12345 becomes 0x12346, and the low 16 bits give 0x2346.
    sum += (sum >> 16) & 0xFFFF;
    return static_cast<quint16>(sum & 0xFFFF);
}

QByteArray DnskeyRecord::wireData() const {
    QByteArray wire;
    wire.reserve(4 + m_publicKey.size());
    wire.append(static_cast<char>(m_flags >> 8));
    wire.append(static_cast<char>(m_flags & 0xFF));
    wire.append(static_cast<char>(m_protocol));
    wire.append(static_cast<char>(m_algorithm));
    return wire + m_publicKey;
}

QString DnskeyRecord::data() const {
    return QString::number(m_flags) + u' ' + QString::number(m_protocol) + u' ' + QString::number(m_algorithm) + u' ' +
           publicKeyBase64();
}

QString DnskeyRecord::recordLine(const DnsName& zone) const {
    return zone.withDot() + u" IN DNSKEY "_s + data();
}

}  // namespace dnssec
