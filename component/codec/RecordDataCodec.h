#pragma once

#include <QString>
#include <QStringList>

namespace component {

// Record data between PowerDNS content text and the fields a user reads and types: the types and fields of
// api::RecordTypeTable, in the order of each type's master-file form. Types that PowerDNS 4.7 cannot parse by name
// travel as RFC 3597 generic data; types outside the table keep their content untouched. Pure text work: no network.
class RecordDataCodec {
public:
    // The RRset type the server's API uses for a catalogue mnemonic (e.g. "TYPE34" for "ATMA"), and back.
    static QString serverTypeName(const QString& mnemonic);
    static QString mnemonicFromServerType(const QString& serverType);
    // Data fields of a record in the catalogue's field order from the server's content text. Types outside the
    // catalogue, and data that cannot be read as its type, give one field: the content unchanged.
    static QStringList decode(const QString& mnemonic, const QString& content);
    // The server's content text from the fields (missing fields count as empty, extra ones are ignored); for
    // types outside the catalogue fields[0] unchanged. Throws api::ApiError naming the type and the field when
    // the fields cannot be encoded.
    static QString encode(const QString& mnemonic, const QStringList& fields);
    // A content as the server lists it, in the form it takes back on a write: it lists an IPv4-mapped IPv6
    // address with a dotted tail, which it then refuses.
    static QString writableForm(const QString& mnemonic, const QString& content);
};

}  // namespace component
