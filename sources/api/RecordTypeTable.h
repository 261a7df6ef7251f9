#pragma once

#include <QList>
#include <QString>

#include <span>

namespace api {

// What a record's data field holds, as far as writing it in a master file or in the server's text form depends on it.
enum class FieldSyntax {
    Word,              // one word taken as typed (a code, a number, hexadecimal digits), checked by its type's rules
    Ipv4Address,       // dotted quad
    Ipv6Address,       // any text form of an IPv6 address
    Number16,          // 0 to 65535
    Number32,          // 0 to 4294967295
    DomainName,        // stored absolute: typed without a final dot it is taken from the root
    DomainNameOrRoot,  // likewise, and empty stands for the root itself
    Mailbox,           // an e-mail address, written as a mailbox name
    CharacterString,   // one character-string, quoted
    NaptrFlags,        // a character-string of NAPTR flag letters
    NaptrRegexp,       // a character-string holding a NAPTR substitution expression
    TextData,          // text of any length: one or more character-strings
    Latitude,          // LOC, in master-file form (DDD MM SS.SSS N)
    Longitude,         // LOC, in master-file form (DDD MM SS.SSS E)
    Altitude,          // LOC, in meters
    LocSize,           // LOC, in meters; the rest of a LOC's fields may be left out
    LocHorizontalPrecision,
    LocVerticalPrecision,
};

struct RecordField {
    QString caption;  // what the user reads beside the field, and what messages name it by
    FieldSyntax syntax;
};

struct RecordTypeRow {
    QString mnemonic;
    QList<RecordField> fields;  // in the order of the type's master-file form; at most seven
};

// The record types that the client offers and the component reads and writes, with their data fields. A record's
// fields travel between the two by position, and both label a field by its caption: so both take them from here,
// and a type is added in this one place (plus, in the component, its own reader and writer where its fields are more
// than words of the syntaxes above).
class RecordTypeTable {
public:
    // All rows, by mnemonic, SRV before SPF.
    static std::span<const RecordTypeRow> rows();
    // The row whose mnemonic equals mnemonic exactly (case-sensitive), or nullptr.
    static const RecordTypeRow* find(const QString& mnemonic);
};

}  // namespace api
