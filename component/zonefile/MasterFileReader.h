#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace component {

// Reads an RFC 1035 master file with NLnet Labs' ldns: $ORIGIN and $TTL, relative and absolute names, "@", owner
// names carried over from the line before, parentheses across lines, ";" comments, escapes and quoted strings,
// TYPEnn and "\#" generic data. $INCLUDE is refused: a file names no other file on this machine.
class MasterFileReader {
public:
    struct Record {
        QString name;  // absolute, without the final dot
        qint32 ttl = 0;
        QString type;     // as the server names it: TYPEnn for a type it knows by number only
        QString content;  // in the server's text form: the type's fields, or "\# LENGTH HEX" for TYPEnn
        qint32 line = 0;  // the line the record starts on
        // The data as octets in canonical form (names in lower case): equal for equal data however spelled.
        QByteArray canonicalData;
    };

    struct Result {
        std::vector<Record> records;  // in the file's order
        QString error;                // empty when the whole file was read
        qint32 errorLine = 0;
    };

    // origin: the zone's name (with or without its final dot), the origin until the file sets another; defaultTtl:
    // the TTL of records that give none before the file's first $TTL.
    static Result read(const QByteArray& text, const QString& origin, qint32 defaultTtl);
};

}  // namespace component
