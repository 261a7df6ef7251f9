/*
 * Converts record data between the client's list of fields and the content text the server stores,
 * driven by one table of record types. decode() and encode() look up the type's rule and take one
 * of two paths: content made of words, one per field, or generic data (RFC 3597, a length and hex)
 * with a reader and writer for the type. Encoders throw a RecordDataProblem, inField() adds which
 * field it was, and encode() turns it into an ApiError with the field's caption. Generic data that
 * cannot be read is shown whole in one field instead of failing.
 */
#include "RecordDataCodec.h"

#include "RecordDataAddress.h"
#include "RecordDataLoc.h"
#include "RecordDataProblem.h"
#include "RecordDataReader.h"
#include "RecordDataText.h"
#include "Rfc3597Data.h"
#include "api/ApiError.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Chooses the conversion of one field: wordFromField() on the way to the server, fieldFromWord()
// on the way back. A new kind needs a case in the first, and in the second only if its word is not
// shown as it is.
enum class Kind {
    Ipv4,
    Ipv6,
    Number16,
    Number32,
    Name,
    NameOrRoot,
    Mailbox,
    CharString,
    TextData,
    Latitude,
    Longitude,
    Altitude,
    Size,
    HorizontalPrecision,
    VerticalPrecision,
    Binary,  // a field of generic data, handled by the type's own reader and writer
};

// The caption also ends up in the error text, as in: MX record, field "Mail server host name
// (FQDN)".
struct FieldRule {
    Kind kind;
    QString caption;
};

using Fields = QStringList;
using BinaryWriter = QByteArray (*)(const Fields&);
using BinaryReader = std::optional<Fields> (*)(RecordDataReader&);

// The order of the fields is the order of the words in the content, and there must be at least
// one, since decodeWords() looks at the first. Set write and read together: encode() tests only
// write and decode() only read, so a type with just one of them would be written in one form and
// read in another.
struct TypeRule {
    QString mnemonic;
    QString serverType;
    QList<FieldRule> fields;
    BinaryWriter write = nullptr;  // set for the types that travel as generic data
    BinaryReader read = nullptr;
};

constexpr quint64 kMax16 = 0xffff;
constexpr quint64 kMax32 = 0xffffffff;

// Runs one field's encoder; a problem it finds names the field (or the one the problem points at).
template <typename Encode>
auto inField(int index, Encode&& encode)
{
    try {
        return encode();
    } catch (RecordDataProblem& problem) {
        // A negative field means that none was set yet; an index the encoder chose itself is kept.
        // The catch is by reference, so the rethrown problem carries the index.
        if (problem.field < 0)
            problem.field = index;
        throw;
    }
}

// Writes the high octet first, as DNS data has it: 300 is 0x012c and becomes 01 2c. The number
// must already be limited to 16 bits, because higher bits would be lost.
void appendU16(QByteArray& data, const QString& number)
{
    const uint value = number.toUInt();
    data.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xff));
}

// DNS character-string: one length octet, then the bytes, so "3110" becomes 04 33 31 31 30. The
// single octet can tell lengths up to 255, which the bytes must already keep to.
QByteArray characterString(const QByteArray& bytes)
{
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

// An empty array passes, so callers test for emptiness or a minimum length themselves.
bool isDigits(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// The dots are only for reading and go first: "39.84.0f" becomes 39840f and gives 3 octets. The
// argument what completes the error sentence with the kind of value expected.
QByteArray hexFromField(QString text, const QString& what)
{
    text.remove(u'.');
    const QByteArray hex = text.toLatin1();
    const bool hexDigits = std::all_of(hex.cbegin(), hex.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    // Checked before the conversion because QByteArray::fromHex() skips characters that are not
    // hex digits, which would quietly give a different value.
    if (text.isEmpty() || !hexDigits || hex.size() % 2 != 0)
        throw RecordDataProblem{u"\"%1\" is not %2 (an even number of hexadecimal digits, dots allowed)"_s.arg(text, what)};
    return QByteArray::fromHex(hex);
}

// A6 (RFC 2874): prefix length, the address suffix in the fewest whole octets, the prefix name unless the length
// is 0. Bits inside the prefix are not sent, so an address that sets them is refused rather than cut short.
QByteArray writeA6(const Fields& fields)
{
    const QString lengthText = inField(0, [&] { return RecordDataText::numberFromField(fields.at(0), 128); });
    const int prefixLength = lengthText.toInt();
    const QString addressText = RecordDataText::trimmed(fields.at(1));
    const RecordDataAddress::Ipv6 address = inField(1, [&] {
        // A prefix of 128 bits leaves no suffix, so the address may stay empty. The zero address
        // stands in for it and none of its octets are sent.
        if (addressText.isEmpty() && prefixLength == 128)
            return RecordDataAddress::Ipv6{};
        const std::optional<RecordDataAddress::Ipv6> parsed = RecordDataAddress::parseIpv6(addressText);
        if (!parsed)
            throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(addressText)};
        // Bits count from the top of the first octet: bit 10 is in octet 1 under the mask 0x80 >>
        // 2. With a length of 64, ::1 passes, but 2001:db8::1 is refused at bit 2, the first one
        // set in 0x20.
        for (int bit = 0; bit < prefixLength; ++bit) {
            if ((*parsed)[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8)))
                throw RecordDataProblem{
                    u"\"%1\" sets bits inside the first %2 bits, which belong to the prefix name"_s.arg(addressText)
                        .arg(prefixLength)};
        }
        return *parsed;
    });
    QByteArray data(1, static_cast<char>(prefixLength));
    // Rounds up to whole octets. Length 64 gives 8 octets, from index 8 on; length 61 gives (67 +
    // 7) / 8 = 9, from index 7 on, and the top 5 bits of that first octet are padding. The loop
    // above has made sure they are zero.
    const int suffixOctets = (128 - prefixLength + 7) / 8;
    for (int i = 16 - suffixOctets; i < 16; ++i)
        data.append(static_cast<char>(address[static_cast<size_t>(i)]));
    inField(2, [&] {
        const QString name = RecordDataText::trimmed(fields.at(2));
        // With length 0 the whole address is in the data and no name follows, so a name typed here
        // is refused rather than dropped.
        if (prefixLength == 0 && !name.isEmpty())
            throw RecordDataProblem{u"a prefix name needs a prefix length above 0"_s};
        if (prefixLength > 0)
            data.append(RecordDataText::nameToWire(RecordDataText::nameFromField(name)));
        return 0;
    });
    return data;
}

std::optional<Fields> readA6(RecordDataReader& reader)
{
    const std::optional<quint8> prefixLength = reader.u8();
    // The limit keeps the suffix length below from going negative.
    if (!prefixLength || *prefixLength > 128)
        return std::nullopt;
    // The same rounding as in writeA6(); the two must agree, or the name would be read from the
    // wrong place.
    const int suffixOctets = (128 - *prefixLength + 7) / 8;
    const std::optional<QByteArray> suffix = reader.bytes(suffixOctets);
    if (!suffix)
        return std::nullopt;
    RecordDataAddress::Ipv6 address{};
    // The suffix is the low end of the address, so it is copied up against the end and the octets
    // before it stay zero. For length 64 it fills the indexes 8 to 15.
    std::copy(suffix->cbegin(), suffix->cend(), address.end() - suffixOctets);
    for (int bit = 0; bit < *prefixLength; ++bit) {
        if (address[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8)))
            return std::nullopt;  // pad bits must be zero
    }
    // Length 0 gives an empty name, not a missing one, so the test below fails only when a name
    // was due and could not be read.
    const std::optional<QString> name = *prefixLength > 0 ? reader.domainName() : QString();
    if (!name)
        return std::nullopt;
    return Fields{QString::number(*prefixLength), RecordDataAddress::formatIpv6(address),
                  RecordDataText::fieldFromName(*name)};
}

// ATMA (ATM Forum): format 0 is an AESA of 20 octets written in hex, format 1 an E.164 number in decimal digits.
QByteArray writeAtma(const Fields& fields)
{
    const QString format = inField(0, [&] { return RecordDataText::numberFromField(fields.at(0), 1); });
    QByteArray data(1, static_cast<char>(format.toInt()));
    data += inField(1, [&] {
        QString address = RecordDataText::trimmed(fields.at(1));
        if (format == u"0"_s) {
            const QByteArray aesa = hexFromField(address, u"an AESA address"_s);
            // The count is made on the octets and told in digits, so dots in the typed address do
            // not count.
            if (aesa.size() != 20)
                throw RecordDataProblem{u"an AESA address has 40 hexadecimal digits, \"%1\" has %2"_s.arg(address)
                                            .arg(aesa.size() * 2)};
            return aesa;
        }
        // The data holds digits only, so +4930 is sent as 4930 and comes back without the plus
        // sign.
        if (address.startsWith(u'+'))
            address.remove(0, 1);
        const QByteArray digits = address.toLatin1();
        if (digits.isEmpty() || !isDigits(digits))
            throw RecordDataProblem{u"\"%1\" is not an E.164 number (decimal digits)"_s.arg(address)};
        return digits;
    });
    return data;
}

std::optional<Fields> readAtma(RecordDataReader& reader)
{
    const std::optional<quint8> format = reader.u8();
    const QByteArray address = reader.rest();
    if (!format || address.isEmpty())
        return std::nullopt;
    // An AESA comes back as plain hex without dots. An E.164 address is already text, one octet
    // per digit. Any other format, or a format 1 address with something else than digits, is left
    // to be shown as generic data.
    if (*format == 0)
        return Fields{u"0"_s, QString::fromLatin1(address.toHex())};
    if (*format == 1 && isDigits(address))
        return Fields{u"1"_s, QString::fromLatin1(address)};
    return std::nullopt;
}

// ISDN (RFC 1183): the ISDN address and an optional subaddress of hex digits, both character-strings.
QByteArray writeIsdn(const Fields& fields)
{
    QByteArray data = inField(0, [&] {
        const QByteArray address = RecordDataText::bytesFromField(fields.at(0));
        if (address.isEmpty())
            throw RecordDataProblem{u"an ISDN number is required"_s};
        return characterString(address);
    });
    data += inField(1, [&] {
        const QString text = RecordDataText::trimmed(fields.at(1));
        // No subaddress means that no second string is sent at all. A typed "" is not empty text,
        // so it goes on and is sent as a string of its own.
        if (text.isEmpty())
            return QByteArray();
        // Called only for its check; the result is dropped. An odd number of digits is allowed
        // here, so "abc" is checked as "abc0", while the text sent below is still the one without
        // the added 0.
        if (!RecordDataText::isQuotedString(text))
            hexFromField(text.size() % 2 ? text + u'0' : text, u"a hexadecimal subaddress"_s);
        return characterString(RecordDataText::bytesFromField(text));
    });
    return data;
}

std::optional<Fields> readIsdn(RecordDataReader& reader)
{
    const std::optional<QByteArray> address = reader.characterString();
    if (!address)
        return std::nullopt;
    // Data that ends after the first string has no subaddress, which the client sees as an empty
    // second field.
    if (reader.atEnd())
        return Fields{RecordDataText::fieldFromBytes(*address), QString()};
    const std::optional<QByteArray> subaddress = reader.characterString();
    if (!subaddress)
        return std::nullopt;
    // A subaddress that is there but empty must not read as a missing one.
    return Fields{RecordDataText::fieldFromBytes(*address),
                  subaddress->isEmpty() ? u"\"\""_s : RecordDataText::fieldFromBytes(*subaddress)};
}

// NSAP (RFC 1706): the address octets, written "0x" and hex; dots for readability.
QByteArray writeNsap(const Fields& fields)
{
    return inField(0, [&] {
        QString text = RecordDataText::trimmed(fields.at(0));
        // The prefix is optional and must go before the hex check, which would refuse the x.
        // "0x47.0005" becomes 470005, 3 octets.
        if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
            text.remove(0, 2);
        const QByteArray nsap = hexFromField(text, u"an NSAP address"_s);
        if (nsap.size() > 20)
            throw RecordDataProblem{u"an NSAP address has at most 20 octets, \"%1\" has %2"_s.arg(text).arg(nsap.size())};
        return nsap;
    });
}

std::optional<Fields> readNsap(RecordDataReader& reader)
{
    const QByteArray nsap = reader.rest();
    if (nsap.isEmpty())
        return std::nullopt;
    // Dots typed by the user are not part of the data, so the address comes back without them.
    return Fields{u"0x"_s + QString::fromLatin1(nsap.toHex())};
}

// RT (RFC 1183): preference and the intermediate host's name, uncompressed.
QByteArray writeRt(const Fields& fields)
{
    QByteArray data;
    // The two octets of the preference come first and the name follows directly; readRt() reads
    // them in that order.
    appendU16(data, inField(0, [&] { return RecordDataText::numberFromField(fields.at(0), kMax16); }));
    data += inField(1, [&] { return RecordDataText::nameToWire(RecordDataText::nameFromField(fields.at(1))); });
    return data;
}

std::optional<Fields> readRt(RecordDataReader& reader)
{
    const std::optional<quint16> preference = reader.u16();
    const std::optional<QString> host = reader.domainName();
    if (!preference || !host)
        return std::nullopt;
    return Fields{QString::number(*preference), RecordDataText::fieldFromName(*host)};
}

// X25 (RFC 1183): the PSDN address, decimal digits that start with the 4-digit DNIC. Resolvers refuse anything
// else, so it is checked here rather than stored and served broken.
QByteArray writeX25(const Fields& fields)
{
    return inField(0, [&] {
        const QByteArray address = RecordDataText::bytesFromField(fields.at(0));
        // The minimum of 4 also rules out empty input, which isDigits() would let through.
        if (address.size() < 4 || !isDigits(address))
            throw RecordDataProblem{u"\"%1\" is not a PSDN address (at least 4 decimal digits)"_s.arg(
                RecordDataText::trimmed(fields.at(0)))};
        return characterString(address);
    });
}

// Takes any character-string, so a stored address that writeX25() would refuse is still shown to
// the client.
std::optional<Fields> readX25(RecordDataReader& reader)
{
    const std::optional<QByteArray> address = reader.characterString();
    if (!address)
        return std::nullopt;
    return Fields{RecordDataText::fieldFromBytes(*address)};
}

const QList<TypeRule>& typeRules()
{
    using K = Kind;
    // Built once, on the first call, and never changed after that, which lets ruleForMnemonic()
    // hand out pointers into it. The types named TYPE and a number are those the server is given
    // under their type number. In a rule with a reader and writer, the fields must stand in the
    // order these two use.
    static const QList<TypeRule> rules{
        {u"A"_s, u"A"_s, {{K::Ipv4, u"IP address"_s}}},
        {u"A6"_s,
         u"A6"_s,
         {{K::Binary, u"Prefix length(0-128)"_s}, {K::Binary, u"IPv6 address"_s}, {K::Binary, u"Prefix name (FQDN)"_s}},
         &writeA6,
         &readA6},
        {u"AAAA"_s, u"AAAA"_s, {{K::Ipv6, u"IP address"_s}}},
        {u"AFSDB"_s, u"AFSDB"_s, {{K::Number16, u"Sub type (0-32767)"_s}, {K::Name, u"Host name (FQDN)"_s}}},
        {u"ATMA"_s,
         u"TYPE34"_s,
         {{K::Binary, u"ATM address format (0=AESA, 1=E164)"_s}, {K::Binary, u"Hexadecimal or decimal ATM address"_s}},
         &writeAtma,
         &readAtma},
        {u"CNAME"_s, u"CNAME"_s, {{K::Name, u"Alias name (FQDN)"_s}}},
        {u"DNAME"_s, u"DNAME"_s, {{K::Name, u"Target name (FQDN)"_s}}},
        {u"HINFO"_s, u"HINFO"_s, {{K::CharString, u"Host CPU"_s}, {K::CharString, u"Host operating system"_s}}},
        {u"ISDN"_s,
         u"TYPE20"_s,
         {{K::Binary, u"ISDN phone number"_s}, {K::Binary, u"Hexadecimal ISDN sub-address"_s}},
         &writeIsdn,
         &readIsdn},
        {u"LOC"_s,
         u"LOC"_s,
         {{K::Latitude, u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s},
          {K::Longitude, u"Longitude in master file format (DDD MM SS.SSS {E|W})"_s},
          {K::Altitude, u"Altitude in meters"_s},
          {K::Size, u"The diameter of a sphere enclosing the described entity in meters"_s},
          {K::HorizontalPrecision, u"The horizontal precision of the data in meters"_s},
          {K::VerticalPrecision, u"The vertical precision of the data in meters"_s}}},
        {u"MB"_s, u"MB"_s, {{K::Name, u"Mailbox host (FQDN)"_s}}},
        {u"MG"_s, u"MG"_s, {{K::Mailbox, u"Member mailbox (e-mail address)"_s}}},
        {u"MINFO"_s,
         u"MINFO"_s,
         {{K::Mailbox, u"Responsible person (e-mail address)"_s}, {K::Mailbox, u"Error mailbox (e-mail address)"_s}}},
        {u"MR"_s, u"MR"_s, {{K::Mailbox, u"New mailbox name (e-mail address)"_s}}},
        {u"MX"_s, u"MX"_s, {{K::Number16, u"Preference value (0-32767)"_s}, {K::Name, u"Mail server host name (FQDN)"_s}}},
        {u"NAPTR"_s,
         u"NAPTR"_s,
         {{K::Number16, u"Order value (0-65535)"_s},
          {K::Number16, u"Preference value (0-65535)"_s},
          {K::CharString, u"Flags"_s},
          {K::CharString, u"Services"_s},
          {K::CharString, u"Regular expression"_s},
          {K::NameOrRoot, u"Replacement name (FQDN)"_s}}},
        {u"NS"_s, u"NS"_s, {{K::Name, u"DNS server host name (FQDN)"_s}}},
        {u"NSAP"_s, u"TYPE22"_s, {{K::Binary, u"Hexadecimal NSAP address"_s}}, &writeNsap, &readNsap},
        {u"PTR"_s, u"PTR"_s, {{K::Name, u"Pointer domain name (FQDN)"_s}}},
        {u"RP"_s, u"RP"_s, {{K::Mailbox, u"Mailbox name (e-mail address)"_s}, {K::Name, u"Name of TXT-record (FQDN)"_s}}},
        {u"RT"_s,
         u"TYPE21"_s,
         {{K::Binary, u"Preference value (0-32767)"_s}, {K::Binary, u"Name of intermediate host (FQDN)"_s}},
         &writeRt,
         &readRt},
        {u"SOA"_s,
         u"SOA"_s,
         {{K::Name, u"Name of primary DNS server for zone (FQDN)"_s},
          {K::Mailbox, u"Person responsible for zone (e-mail address)"_s},
          {K::Number32, u"Serial number of zone"_s},
          {K::Number32, u"Zone refresh interval in seconds"_s},
          {K::Number32, u"Zone retry interval in seconds"_s},
          {K::Number32, u"Zone expire interval in seconds"_s},
          {K::Number32, u"Zone minimum TTL value in seconds"_s}}},
        {u"SRV"_s,
         u"SRV"_s,
         {{K::Number16, u"Priority value (0-65535)"_s},
          {K::Number16, u"Weight value (0-65535)"_s},
          {K::Number16, u"Port number (0-65535)"_s},
          {K::Name, u"Target host (FQDN)"_s}}},
        {u"SPF"_s, u"SPF"_s, {{K::TextData, u"The SPF data string"_s}}},
        {u"TXT"_s, u"TXT"_s, {{K::TextData, u"Text values"_s}}},
        {u"X25"_s, u"TYPE19"_s, {{K::Binary, u"PSDN address"_s}}, &writeX25, &readX25},
    };
    return rules;
}

// The match is exact, case included. Null means that the type has no rule, and callers then pass
// its content through as it is.
const TypeRule* ruleForMnemonic(const QString& mnemonic)
{
    const QList<TypeRule>& rules = typeRules();
    const auto it = std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.mnemonic == mnemonic; });
    return it == rules.cend() ? nullptr : &*it;
}

// Undoes wordFromField() for names, mailboxes and quoted strings; numbers and addresses are shown
// as the server wrote them. Text data and LOC do not get here, since decodeWords() handles them
// before it splits words.
QString fieldFromWord(Kind kind, const QString& word)
{
    switch (kind) {
    case Kind::Name:
    case Kind::NameOrRoot:
        return RecordDataText::fieldFromName(word);
    case Kind::Mailbox:
        return RecordDataText::fieldFromMailbox(word);
    case Kind::CharString:
        return RecordDataText::fieldFromQuoted(word);
    default:
        return word;
    }
}

// Checks and converts what the client typed. A problem thrown here need not know its field,
// because encodeWords() calls it inside inField().
QString wordFromField(Kind kind, const QString& field)
{
    switch (kind) {
    case Kind::Ipv4:
        return RecordDataAddress::ipv4FromField(field);
    case Kind::Ipv6: {
        // PowerDNS writes IPv6 addresses in its own form whatever the spelling, so a valid one passes as typed.
        const QString text = RecordDataText::trimmed(field);
        if (!RecordDataAddress::parseIpv6(text))
            throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(text)};
        return text;
    }
    case Kind::Number16:
        return RecordDataText::numberFromField(field, kMax16);
    case Kind::Number32:
        return RecordDataText::numberFromField(field, kMax32);
    case Kind::Name:
        return RecordDataText::nameFromField(field);
    case Kind::NameOrRoot:
        return RecordDataText::nameFromField(field, true);
    case Kind::Mailbox:
        return RecordDataText::mailboxFromField(field);
    case Kind::CharString:
        return RecordDataText::quotedFromField(field);
    case Kind::TextData:
        return RecordDataText::textDataFromField(field);
    case Kind::Latitude:
        return RecordDataLoc::latitudeFromField(field);
    case Kind::Longitude:
        return RecordDataLoc::longitudeFromField(field);
    case Kind::Altitude:
        return RecordDataLoc::altitudeFromField(field);
    // Size and the two precisions share one converter and differ only in the default they hand it.
    case Kind::Size:
        return RecordDataLoc::sizeFromField(field, RecordDataLoc::kDefaultSize);
    case Kind::HorizontalPrecision:
        return RecordDataLoc::sizeFromField(field, RecordDataLoc::kDefaultHorizontalPrecision);
    case Kind::VerticalPrecision:
        return RecordDataLoc::sizeFromField(field, RecordDataLoc::kDefaultVerticalPrecision);
    // Types with such fields have their own writer and go through encodeBinary(), so this case
    // only completes the switch.
    case Kind::Binary:
        break;
    }
    return field;
}

// Gives one entry per field, except that LOC content which cannot be split comes back whole as a
// single entry. For MX, with 2 fields, "10 a b" becomes "10" and "a b", and "10" alone becomes
// "10" and an empty field.
Fields decodeWords(const TypeRule& rule, const QString& content)
{
    const qsizetype count = rule.fields.size();
    // Testing the first field is enough, as the types with text data have no other. Their content
    // goes over whole, because the number of strings in it is not fixed.
    if (rule.fields.first().kind == Kind::TextData)
        return {RecordDataText::fieldFromTextData(content)};
    // LOC cannot be split one word per field: a latitude alone takes several words, the degrees,
    // minutes, seconds and the letter.
    if (rule.mnemonic == u"LOC"_s)
        return RecordDataLoc::split(content).value_or(Fields{content});
    QStringList words = RecordDataText::splitWords(content);
    // More words than fields cannot come from the server; keep them all in the last field rather than drop any.
    if (words.size() > count)
        words = words.mid(0, count - 1) << words.mid(count - 1).join(u' ');
    Fields fields;
    for (qsizetype i = 0; i < count; ++i)
        fields.append(i < words.size() ? fieldFromWord(rule.fields.at(i).kind, words.at(i)) : QString());
    return fields;
}

// For X25, \# 5 0433313130 is the length octet 04 and the text 3110, which uses up all 5 octets.
// With one octet more the reader would not be at its end, and the content would be shown as it is.
Fields decodeBinary(const TypeRule& rule, const QString& content)
{
    const std::optional<QByteArray> data = Rfc3597Data::parse(content);
    if (!data)
        return {content};
    RecordDataReader reader(*data);
    const std::optional<Fields> fields = rule.read(reader);
    // Data that does not read as its type shows as generic data, which encode() takes back unchanged.
    if (!fields || !reader.atEnd())
        return {content};
    return *fields;
}

// Needs an entry for each field of the rule, which encode() provides by padding. The words are
// joined in the rule's order with single spaces.
QString encodeWords(const TypeRule& rule, const Fields& fields)
{
    QStringList words;
    for (qsizetype i = 0; i < rule.fields.size(); ++i)
        words.append(inField(static_cast<int>(i), [&] { return wordFromField(rule.fields.at(i).kind, fields.at(i)); }));
    return words.join(u' ');
}

QString encodeBinary(const TypeRule& rule, const Fields& fields)
{
    const QString first = RecordDataText::trimmed(fields.at(0));
    // Takes back what decodeBinary() shows for data it could not read. Generic data in the first
    // field stands for the whole record, so the other fields are not looked at.
    if (Rfc3597Data::looksGeneric(first)) {
        const std::optional<QByteArray> data = Rfc3597Data::parse(first);
        // This runs outside inField(), so the problem names field 0 itself.
        if (!data)
            throw RecordDataProblem{u"\"%1\" is not generic data like \\# 2 abcd"_s.arg(first), 0};
        return Rfc3597Data::format(*data);
    }
    return Rfc3597Data::format(rule.write(fields));
}

}  // namespace

// ATMA gives TYPE34, while a mnemonic without a rule is its own server name.
QString RecordDataCodec::serverTypeName(const QString& mnemonic)
{
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    return rule ? rule->serverType : mnemonic;
}

QString RecordDataCodec::mnemonicFromServerType(const QString& serverType)
{
    const QList<TypeRule>& rules = typeRules();
    const auto it =
        std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.serverType == serverType; });
    if (it != rules.cend())
        return it->mnemonic;
    // The table knows A6 under its name only, so its numeric spelling needs a case of its own.
    // Other types without a rule keep the server's name, which serverTypeName() also returns
    // unchanged.
    return serverType == u"TYPE38"_s ? u"A6"_s : serverType;
}

QStringList RecordDataCodec::decode(const QString& mnemonic, const QString& content)
{
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    // Without a rule the content is one field, and encode() returns that first field as it is.
    // Callers can also get a single field for a known type when its data could not be read.
    if (!rule)
        return {content};
    return rule->read ? decodeBinary(*rule, content) : decodeWords(*rule, content);
}

QString RecordDataCodec::encode(const QString& mnemonic, const QStringList& fields)
{
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    if (!rule)
        return fields.value(0);
    // Brings the list to the exact length of the rule, since the encoders index it directly. Extra
    // fields are dropped and missing ones become empty, so an MX with only "10" is encoded as "10"
    // and "", and the converter of the second field judges the empty text.
    Fields padded = fields.mid(0, rule->fields.size());
    while (padded.size() < rule->fields.size())
        padded.append(QString());
    try {
        return rule->write ? encodeBinary(*rule, padded) : encodeWords(*rule, padded);
    } catch (const RecordDataProblem& problem) {
        // Keeps the caption lookup in range: a problem without a field, with a negative index, is
        // told for the first one, and an index past the end for the last.
        const int index = std::clamp(problem.field, 0, static_cast<int>(rule->fields.size()) - 1);
        throw api::ApiError(u"%1 record, field \"%2\": %3."_s.arg(mnemonic, rule->fields.at(index).caption, problem.text));
    }
}

}  // namespace component
