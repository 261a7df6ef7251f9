#pragma once

#include "dnsname/DnsName.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace dnssec {

// The data of a DNSKEY record ("257 3 13 base64"), as the server holds it or a name server serves it (the public key
// may come split by blanks). Two records are equal when their fields and key octets are.
class DnskeyRecord {
public:
    static constexpr quint16 ZoneKeyFlag = 0x0100;
    static constexpr quint16 SecureEntryPointFlag = 0x0001;  // set on KSKs and CSKs
    static constexpr quint16 RevokeFlag = 0x0080;

    // nullopt when the text is no DNSKEY data: three numbers in their ranges, then base64.
    static std::optional<DnskeyRecord> parse(QStringView data);

    quint16 flags() const { return m_flags; }
    quint8 protocol() const { return m_protocol; }
    qint32 algorithm() const { return m_algorithm; }
    const QByteArray& publicKey() const { return m_publicKey; }
    QString publicKeyBase64() const;
    bool isSecureEntryPoint() const { return (m_flags & SecureEntryPointFlag) != 0; }

    // The key tag (RFC 4034 appendix B) by which DS records and signatures name the key.
    quint16 keyTag() const;
    // The record data as it goes on the wire: what a DS digest covers after the owner name.
    QByteArray wireData() const;
    // "257 3 13 base64", the key in one piece.
    QString data() const;
    // "example.com. IN DNSKEY 257 3 13 base64"
    QString recordLine(const DnsName& zone) const;

    bool operator==(const DnskeyRecord&) const = default;

private:
    quint16 m_flags = 0;
    quint8 m_protocol = 0;
    qint32 m_algorithm = 0;
    QByteArray m_publicKey;
};

}  // namespace dnssec
