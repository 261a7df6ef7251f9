#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace component {

// Reads the fields of binary record data front to back. Every read returns nothing once the data runs short,
// and the reader stays failed, so a decoder can read everything and check ok() once.
class RecordDataReader {
public:
    explicit RecordDataReader(QByteArray data) : m_data(std::move(data)) {}

    std::optional<quint8> u8();
    std::optional<quint16> u16();
    std::optional<QByteArray> bytes(qsizetype count);
    QByteArray rest();
    // A length-prefixed character-string (RFC 1035 3.3).
    std::optional<QByteArray> characterString();
    // An uncompressed domain name in wire form, as master-file text with the trailing dot; compression pointers
    // cannot occur in data outside a message, so they count as malformed.
    std::optional<QString> domainName();

    bool atEnd() const { return m_ok && m_pos == m_data.size(); }
    bool ok() const { return m_ok; }

private:
    bool take(qsizetype count);

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

}  // namespace component
