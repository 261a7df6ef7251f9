#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// Master-file text as PowerDNS prints record content, and the field texts a user reads and types: character-strings,
// domain names and mailboxes. The *FromField functions throw RecordDataProblem.
class RecordDataText {
public:
    // The most record data (RDATA) the client writes, in octets. The wire format allows 65,535, but a record must
    // also fit into a DNS message of at most 65,535 octets together with the header, the question, its own name
    // and EDNS, and the server's zone transfer sends it with a few other records: the server serves an answer
    // without it, and a transfer of the zone fails, well before 65,535.
    static constexpr qsizetype MaxRecordData = 64000;
    // The largest values of unsigned fields of 8, 16 and 32 bits.
    static constexpr quint64 MaxUint8 = 0xff;
    static constexpr quint64 MaxUint16 = 0xffff;
    static constexpr quint64 MaxUint32 = 0xffffffff;

    // Blank-separated words; a quoted string is one word with its quotes, blanks and escapes inside kept.
    static QStringList splitWords(const QString& content);

    // Character-strings. A field holds the plain text when that shows the data unambiguously and survives
    // trimming, otherwise the string in master-file form with its quotes; both are accepted back.
    static QString fieldFromQuoted(const QString& word);
    static QString quotedFromField(const QString& field);
    static QString fieldFromBytes(const QByteArray& bytes);
    static QString quotedFromBytes(const QByteArray& bytes);
    static QByteArray bytesFromField(const QString& field);
    static bool isQuotedString(const QString& word);

    // TXT and SPF data: one field for the whole content. A single plain string of at most 255 bytes shows as its
    // text; anything else shows in master-file form. A plain text is quoted and split into 255-byte strings.
    static QString fieldFromTextData(const QString& content);
    static QString textDataFromField(const QString& field);
    // The octets of TXT data on the wire: each string with its length octet, one per 255 bytes.
    static qsizetype textDataWireSize(const QStringList& quotedStrings);

    // Domain names: shown without the trailing dot, sent absolute. emptyIsRoot lets an empty field mean ".".
    static QString fieldFromName(const QString& name);
    static QString nameFromField(const QString& field, bool emptyIsRoot = false);
    // Mailboxes (RFC 1035 8): the domain-name form "local.domain." shown as "local@domain".
    static QString fieldFromMailbox(const QString& name);
    static QString mailboxFromField(const QString& field);

    static QByteArray nameToWire(const QString& absoluteName);
    static QString nameFromWire(const QByteArray& wire);

    // An unsigned decimal number up to max, written without leading zeros (PowerDNS refuses them).
    static QString numberFromField(const QString& field, quint64 max);

private:
    static std::optional<QByteArray> unescape(const QString& inner);
    static std::optional<QStringList> quotedStrings(const QString& text);
    static std::optional<QString> plainText(const QByteArray& bytes);
    static QString escapeText(const QString& text);
    static QString escapeBytes(const QByteArray& bytes);
    static QString escapedByte(quint8 byte);
    static bool endsInOpenEscape(const QString& text);
    static QStringList plainTextChunks(const QString& text);
};

}  // namespace component
