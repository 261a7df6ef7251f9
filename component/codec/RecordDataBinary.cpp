/*
 * Converts the fields of a record to its data octets and back, with a writer and a reader for each
 * record type handled. A writer checks each field inside withField, under that field's position in
 * the list, and appends octets in wire order; the matching reader takes them from a
 * RecordDataReader in the same order and gives nothing when a part does not fit. Writers index the
 * list with at(), so the caller must pass an entry for each field, empty or not. A reader may
 * succeed with octets left over, so the caller has to check atEnd() afterwards.
 */
#include "component/codec/RecordDataBinary.h"

#include "component/codec/RecordDataAddress.h"
#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataReader.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Readers accept only what the writers would write, so that every record that reads as fields can be saved again;
// anything else shows as generic data.
constexpr qsizetype AesaOctets = 20;
// Shared by writeNsap and readNsap: with different limits, an address could be read that cannot be
// saved, or saved and then show as generic data.
constexpr qsizetype MaxNsapOctets = 20;

// High octet first: 258 becomes 01 02. The text must already be a checked number up to 65535,
// since toUInt() gives 0 for text that is no number and higher bits are dropped here.
void appendU16(QByteArray& data, const QString& number) {
    const uint value = number.toUInt();
    data.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xff));
}

// The length goes in front as a single octet, which can state at most 255; the size is not checked
// here. Empty bytes give a lone zero octet.
QByteArray characterString(const QByteArray& bytes) {
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

// True for empty input as well, so callers test for emptiness or a minimum length themselves.
bool isDigits(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// RFC 1183: decimal digits starting with the 4-digit DNIC. Resolvers refuse anything else.
bool isPsdnAddress(const QByteArray& bytes) {
    return bytes.size() >= 4 && isDigits(bytes);
}

// Also true for empty text; hexFromField, writeIsdn and readIsdn each deal with that case before
// they rely on the result.
bool isHexDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// Dots are dropped before the digits are counted, so "47.0005" counts as six digits and gives
// three octets. The message quotes the field as passed in, dots included.
QByteArray hexFromField(const QString& field, const QString& what) {
    const QString hex = QString(field).remove(u'.');
    if (hex.isEmpty() || !isHexDigits(hex) || hex.size() % 2 != 0) {
        throw RecordDataProblem{
            u"\"%1\" is not %2 (an even number of hexadecimal digits, dots allowed)"_s.arg(field, what)};
    }
    // fromHex() skips characters that are not hex digits instead of failing, so the check above is
    // what keeps a typing error from silently shortening the data.
    return QByteArray::fromHex(hex.toLatin1());
}

}  // namespace

// A6 (RFC 2874): prefix length, the address suffix in the fewest whole octets, the prefix name unless the length
// is 0. Bits inside the prefix are not sent, so an address that sets them is refused rather than cut short.
QByteArray RecordDataBinary::writeA6(const QStringList& fields) {
    // The length is read first because it decides how much of the address is sent and whether a
    // name follows.
    const QString lengthText = withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), 128); });
    const int prefixLength = lengthText.toInt();
    const QString addressText = platform::trimControlCharacters(fields.at(1));
    const RecordDataAddress::Ipv6 address = withField(1, [&] {
        // At length 128 no address octet is sent, so a blank address is accepted and stands as all
        // zeros. One that is typed must still parse and have no bit set.
        if (addressText.isEmpty() && prefixLength == 128) {
            return RecordDataAddress::Ipv6{};
        }
        const std::optional<RecordDataAddress::Ipv6> parsed = RecordDataAddress::parseIpv6(addressText);
        if (!parsed) {
            throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(addressText)};
        }
        // Bits count from the top of the first octet: bit 10 is in octet 1 under the mask 0x20.
        for (int bit = 0; bit < prefixLength; ++bit) {
            if ((*parsed)[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) {
                throw RecordDataProblem{
                    u"\"%1\" sets bits inside the first %2 bits, which belong to the prefix name"_s.arg(addressText)
                        .arg(prefixLength)};
            }
        }
        return *parsed;
    });
    QByteArray data(1, static_cast<char>(prefixLength));
    // Rounded up to whole octets: length 60 leaves 68 bits, so nine octets go out, address[7] to
    // address[15]. The top four bits of the first one are padding, which the loop above has shown
    // to be zero.
    const int suffixOctets = (128 - prefixLength + 7) / 8;
    for (int i = 16 - suffixOctets; i < 16; ++i) {
        data.append(static_cast<char>(address[static_cast<size_t>(i)]));
    }
    // At length 0 no name is written and readA6 does not look for one, so a name typed there is
    // refused rather than dropped without notice.
    withField(2, [&] {
        const QString name = platform::trimControlCharacters(fields.at(2));
        if (prefixLength == 0 && !name.isEmpty()) {
            throw RecordDataProblem{u"a prefix name needs a prefix length above 0"_s};
        }
        if (prefixLength > 0) {
            data.append(RecordDataText::nameToWire(RecordDataText::nameFromField(name)));
        }
        // Only the append above matters; the returned value is not used.
        return 0;
    });
    return data;
}

std::optional<QStringList> RecordDataBinary::readA6(RecordDataReader& reader) {
    const std::optional<quint8> prefixLength = reader.u8();
    // A length above 128 has to stop here: the suffix count could turn negative, and the loop over
    // the prefix bits would run past the 16 octets of the address.
    if (!prefixLength || *prefixLength > 128) {
        return std::nullopt;
    }
    const int suffixOctets = (128 - *prefixLength + 7) / 8;
    const std::optional<QByteArray> suffix = reader.bytes(suffixOctets);
    if (!suffix) {
        return std::nullopt;
    }
    RecordDataAddress::Ipv6 address{};
    // Aligned to the end: with length 60 the nine octets fill address[7] to address[15], and the
    // octets before them stay zero.
    std::copy(suffix->cbegin(), suffix->cend(), address.end() - suffixOctets);
    for (int bit = 0; bit < *prefixLength; ++bit) {
        if (address[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) {
            return std::nullopt;  // pad bits must be zero
        }
    }
    // At length 0 the name is present but empty, so a missing value can only mean that reading the
    // name failed.
    const std::optional<QString> name = *prefixLength > 0 ? reader.domainName() : QString();
    if (!name) {
        return std::nullopt;
    }
    return QStringList{QString::number(*prefixLength), RecordDataAddress::formatIpv6(address),
                       RecordDataText::fieldFromName(*name)};
}

// ATMA (ATM Forum): format 0 is an AESA of 20 octets written in hex, format 1 an E.164 number in decimal digits.
QByteArray RecordDataBinary::writeAtma(const QStringList& fields) {
    // The limit of 1 leaves two formats, so the code after the "0" branch deals with format 1
    // alone.
    const QString format = withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), 1); });
    QByteArray data(1, static_cast<char>(format.toInt()));
    data += withField(1, [&] {
        QString address = platform::trimControlCharacters(fields.at(1));
        if (format == u"0"_s) {
            const QByteArray aesa = hexFromField(address, u"an AESA address"_s);
            // Compared in octets, after the dots are gone; the message doubles the count because
            // the user typed digits.
            if (aesa.size() != AesaOctets) {
                throw RecordDataProblem{
                    u"an AESA address has 40 hexadecimal digits, \"%1\" has %2"_s.arg(address).arg(aesa.size() * 2)};
            }
            return aesa;
        }
        // One leading plus sign is accepted but not stored: "+49123" is sent as 49123 and reads
        // back without the plus.
        if (address.startsWith(u'+')) {
            address.remove(0, 1);
        }
        const QByteArray digits = address.toLatin1();
        // isDigits accepts empty input, so a lone "+" has to be caught by the emptiness test.
        if (digits.isEmpty() || !isDigits(digits)) {
            throw RecordDataProblem{u"\"%1\" is not an E.164 number (decimal digits)"_s.arg(address)};
        }
        return digits;
    });
    return data;
}

std::optional<QStringList> RecordDataBinary::readAtma(RecordDataReader& reader) {
    const std::optional<quint8> format = reader.u8();
    const QByteArray address = reader.rest();
    if (!format || address.isEmpty()) {
        return std::nullopt;
    }
    // Format and content must agree: a format 0 address that is not 20 octets long falls through
    // to the last return, as does any format above 1.
    if (*format == 0 && address.size() == AesaOctets) {
        return QStringList{u"0"_s, QString::fromLatin1(address.toHex())};
    }
    if (*format == 1 && isDigits(address)) {
        return QStringList{u"1"_s, QString::fromLatin1(address)};
    }
    return std::nullopt;
}

// ISDN (RFC 1183): the ISDN address and an optional subaddress of hex digits, both character-strings.
QByteArray RecordDataBinary::writeIsdn(const QStringList& fields) {
    QByteArray data = withField(0, [&] {
        const QByteArray address = RecordDataText::bytesFromField(fields.at(0));
        if (address.isEmpty()) {
            throw RecordDataProblem{u"an ISDN number is required"_s};
        }
        return characterString(address);
    });
    data += withField(1, [&] {
        const QString text = platform::trimControlCharacters(fields.at(1));
        // A missing subaddress adds no octet at all, not even a zero length. readIsdn recognises
        // this case by the data ending after the number.
        if (text.isEmpty()) {
            return QByteArray();
        }
        // A quoted subaddress is taken as it is: that is how one that is not hex digits reads from the server.
        if (!RecordDataText::isQuotedString(text) && !isHexDigits(text)) {
            throw RecordDataProblem{u"\"%1\" is not a subaddress of hexadecimal digits"_s.arg(text)};
        }
        return characterString(RecordDataText::bytesFromField(text));
    });
    return data;
}

std::optional<QStringList> RecordDataBinary::readIsdn(RecordDataReader& reader) {
    const std::optional<QByteArray> address = reader.characterString();
    if (!address || address->isEmpty()) {
        return std::nullopt;
    }
    // Tested before the second read, so that data ending after the number counts as a record
    // without subaddress and not as a broken one.
    if (reader.atEnd()) {
        return QStringList{RecordDataText::fieldFromBytes(*address), QString()};
    }
    const std::optional<QByteArray> subaddress = reader.characterString();
    if (!subaddress) {
        return std::nullopt;
    }
    // Anything but hex digits shows quoted, also an empty subaddress, which must not read as a missing one.
    const bool hexDigits = !subaddress->isEmpty() && isHexDigits(QString::fromLatin1(*subaddress));
    return QStringList{RecordDataText::fieldFromBytes(*address),
                       hexDigits ? QString::fromLatin1(*subaddress) : RecordDataText::quotedFromBytes(*subaddress)};
}

// NSAP (RFC 1706): the address octets, written "0x" and hex; dots for readability.
QByteArray RecordDataBinary::writeNsap(const QStringList& fields) {
    return withField(0, [&] {
        // The "0x" is optional, but it has to go before hexFromField, which would refuse the x.
        // "0x47.0005" ends as the three octets 47 00 05.
        QString text = platform::trimControlCharacters(fields.at(0));
        if (text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
            text.remove(0, 2);
        }
        const QByteArray nsap = hexFromField(text, u"an NSAP address"_s);
        if (nsap.size() > MaxNsapOctets) {
            throw RecordDataProblem{
                u"an NSAP address has at most 20 octets, \"%1\" has %2"_s.arg(text).arg(nsap.size())};
        }
        return nsap;
    });
}

std::optional<QStringList> RecordDataBinary::readNsap(RecordDataReader& reader) {
    const QByteArray nsap = reader.rest();
    // The same bounds as when writing, where hexFromField refuses the empty address.
    if (nsap.isEmpty() || nsap.size() > MaxNsapOctets) {
        return std::nullopt;
    }
    return QStringList{u"0x"_s + QString::fromLatin1(nsap.toHex())};
}

// RT (RFC 1183): preference and the intermediate host's name, uncompressed.
QByteArray RecordDataBinary::writeRt(const QStringList& fields) {
    QByteArray data;
    // The preference goes before the name, the order in which readRt takes them.
    appendU16(data,
              withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), RecordDataText::MaxUint16); }));
    data += withField(1, [&] { return RecordDataText::nameToWire(RecordDataText::nameFromField(fields.at(1))); });
    return data;
}

std::optional<QStringList> RecordDataBinary::readRt(RecordDataReader& reader) {
    const std::optional<quint16> preference = reader.u16();
    const std::optional<QString> host = reader.domainName();
    if (!preference || !host) {
        return std::nullopt;
    }
    return QStringList{QString::number(*preference), RecordDataText::fieldFromName(*host)};
}

// X25 (RFC 1183): the PSDN address, checked here rather than stored and served broken.
QByteArray RecordDataBinary::writeX25(const QStringList& fields) {
    return withField(0, [&] {
        const QByteArray address = RecordDataText::bytesFromField(fields.at(0));
        // The test runs on the bytes that will be stored, not on the typed text; only the message
        // shows what was typed.
        if (!isPsdnAddress(address)) {
            throw RecordDataProblem{u"\"%1\" is not a PSDN address (at least 4 decimal digits)"_s.arg(
                platform::trimControlCharacters(fields.at(0)))};
        }
        return characterString(address);
    });
}

std::optional<QStringList> RecordDataBinary::readX25(RecordDataReader& reader) {
    const std::optional<QByteArray> address = reader.characterString();
    if (!address || !isPsdnAddress(*address)) {
        return std::nullopt;
    }
    return QStringList{RecordDataText::fieldFromBytes(*address)};
}

}  // namespace component
