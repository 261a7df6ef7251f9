#include "component/codec/RecordDataCodec.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataAddress.h"
#include "component/codec/RecordDataBinary.h"
#include "component/codec/RecordDataCaa.h"
#include "component/codec/RecordDataDigest.h"
#include "component/codec/RecordDataLoc.h"
#include "component/codec/RecordDataNaptr.h"
#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataQuotedValue.h"
#include "component/codec/RecordDataReader.h"
#include "component/codec/RecordDataService.h"
#include "component/codec/RecordDataText.h"
#include "component/codec/Rfc3597Data.h"
#include "platform/ControlTrim.h"

#include <QList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

enum class Kind {
    Ipv4,
    Ipv6,
    Number16,
    Number32,
    Name,
    NameOrRoot,
    Mailbox,
    CharString,
    NaptrFlags,
    NaptrRegexp,
    TextData,
    Latitude,
    Longitude,
    Altitude,
    Size,
    HorizontalPrecision,
    VerticalPrecision,
    Binary,   // a field of generic data, handled by the type's own reader and writer
    OwnText,  // a field of a type whose fields depend on each other, handled by its own text reader and writer
};

struct FieldRule {
    Kind kind;
    QString caption;
};

using Fields = QStringList;
using BinaryWriter = QByteArray (*)(const Fields&);
using BinaryReader = std::optional<Fields> (*)(RecordDataReader&);
using TextWriter = QString (*)(const Fields&);
using TextReader = std::optional<Fields> (*)(const QString&);

struct TypeRule {
    QString mnemonic;
    QString serverType;
    QList<FieldRule> fields;
    BinaryWriter write = nullptr;  // set for the types that travel as generic data
    BinaryReader read = nullptr;
    TextWriter writeText = nullptr;  // set for the types with their own text reader and writer
    TextReader readText = nullptr;
};

const QList<TypeRule>& typeRules() {
    using K = Kind;
    static const QList<TypeRule> rules{
        {u"A"_s, u"A"_s, {{K::Ipv4, u"IP address"_s}}},
        {u"A6"_s,
         u"A6"_s,
         {{K::Binary, u"Prefix length(0-128)"_s}, {K::Binary, u"IPv6 address"_s}, {K::Binary, u"Prefix name (FQDN)"_s}},
         &RecordDataBinary::writeA6,
         &RecordDataBinary::readA6},
        {u"AAAA"_s, u"AAAA"_s, {{K::Ipv6, u"IP address"_s}}},
        {u"AFSDB"_s, u"AFSDB"_s, {{K::Number16, u"Sub type (0-32767)"_s}, {K::Name, u"Host name (FQDN)"_s}}},
        {u"ATMA"_s,
         u"TYPE34"_s,
         {{K::Binary, u"ATM address format (0=AESA, 1=E164)"_s}, {K::Binary, u"Hexadecimal or decimal ATM address"_s}},
         &RecordDataBinary::writeAtma,
         &RecordDataBinary::readAtma},
        {u"CAA"_s,
         u"CAA"_s,
         {{K::OwnText, u"Flags (0-255, 128 = critical)"_s},
          {K::OwnText, u"Property tag (issue, issuewild, iodef)"_s},
          {K::OwnText, u"Property value"_s}},
         nullptr,
         nullptr,
         &RecordDataCaa::write,
         &RecordDataQuotedValue::readAfterTwoWords},
        {u"CNAME"_s, u"CNAME"_s, {{K::Name, u"Alias name (FQDN)"_s}}},
        {u"DNAME"_s, u"DNAME"_s, {{K::Name, u"Target name (FQDN)"_s}}},
        {u"DS"_s,
         u"DS"_s,
         {{K::OwnText, u"Key tag (0-65535)"_s},
          {K::OwnText, u"Algorithm (0-255)"_s},
          {K::OwnText, u"Digest type (0-255)"_s},
          {K::OwnText, u"Digest (hexadecimal)"_s}},
         nullptr,
         nullptr,
         &RecordDataDigest::writeDs,
         &RecordDataDigest::readDs},
        {u"HINFO"_s, u"HINFO"_s, {{K::CharString, u"Host CPU"_s}, {K::CharString, u"Host operating system"_s}}},
        {u"HTTPS"_s,
         u"HTTPS"_s,
         {{K::OwnText, u"Priority value (0-65535, 0 = alias)"_s},
          {K::OwnText, u"Target name (FQDN, . = this name)"_s},
          {K::OwnText, u"Service parameters (key=value ...)"_s}},
         nullptr,
         nullptr,
         &RecordDataService::writeSvcb,
         &RecordDataService::readSvcb},
        {u"ISDN"_s,
         u"TYPE20"_s,
         {{K::Binary, u"ISDN phone number"_s}, {K::Binary, u"Hexadecimal ISDN sub-address"_s}},
         &RecordDataBinary::writeIsdn,
         &RecordDataBinary::readIsdn},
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
        {u"MX"_s,
         u"MX"_s,
         {{K::Number16, u"Preference value (0-32767)"_s}, {K::Name, u"Mail server host name (FQDN)"_s}}},
        {u"NAPTR"_s,
         u"NAPTR"_s,
         {{K::Number16, u"Order value (0-65535)"_s},
          {K::Number16, u"Preference value (0-65535)"_s},
          {K::NaptrFlags, u"Flags"_s},
          {K::CharString, u"Services"_s},
          {K::NaptrRegexp, u"Regular expression"_s},
          {K::NameOrRoot, u"Replacement name (FQDN)"_s}}},
        {u"NS"_s, u"NS"_s, {{K::Name, u"DNS server host name (FQDN)"_s}}},
        {u"NSAP"_s,
         u"TYPE22"_s,
         {{K::Binary, u"Hexadecimal NSAP address"_s}},
         &RecordDataBinary::writeNsap,
         &RecordDataBinary::readNsap},
        {u"PTR"_s, u"PTR"_s, {{K::Name, u"Pointer domain name (FQDN)"_s}}},
        {u"RP"_s,
         u"RP"_s,
         {{K::Mailbox, u"Mailbox name (e-mail address)"_s}, {K::Name, u"Name of TXT-record (FQDN)"_s}}},
        {u"RT"_s,
         u"TYPE21"_s,
         {{K::Binary, u"Preference value (0-32767)"_s}, {K::Binary, u"Name of intermediate host (FQDN)"_s}},
         &RecordDataBinary::writeRt,
         &RecordDataBinary::readRt},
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
        {u"SSHFP"_s,
         u"SSHFP"_s,
         {{K::OwnText, u"Algorithm (0-255)"_s},
          {K::OwnText, u"Fingerprint type (0-255)"_s},
          {K::OwnText, u"Fingerprint (hexadecimal)"_s}},
         nullptr,
         nullptr,
         &RecordDataDigest::writeSshfp,
         &RecordDataDigest::readSshfp},
        {u"SVCB"_s,
         u"SVCB"_s,
         {{K::OwnText, u"Priority value (0-65535, 0 = alias)"_s},
          {K::OwnText, u"Target name (FQDN, . = this name)"_s},
          {K::OwnText, u"Service parameters (key=value ...)"_s}},
         nullptr,
         nullptr,
         &RecordDataService::writeSvcb,
         &RecordDataService::readSvcb},
        {u"TLSA"_s,
         u"TLSA"_s,
         {{K::OwnText, u"Certificate usage (0-255)"_s},
          {K::OwnText, u"Selector (0-255)"_s},
          {K::OwnText, u"Matching type (0-255)"_s},
          {K::OwnText, u"Certificate association data (hexadecimal)"_s}},
         nullptr,
         nullptr,
         &RecordDataDigest::writeTlsa,
         &RecordDataDigest::readTlsa},
        {u"TXT"_s, u"TXT"_s, {{K::TextData, u"Text values"_s}}},
        {u"URI"_s,
         u"URI"_s,
         {{K::OwnText, u"Priority value (0-65535)"_s},
          {K::OwnText, u"Weight value (0-65535)"_s},
          {K::OwnText, u"Target URI"_s}},
         nullptr,
         nullptr,
         &RecordDataService::writeUri,
         &RecordDataQuotedValue::readAfterTwoWords},
        {u"X25"_s,
         u"TYPE19"_s,
         {{K::Binary, u"PSDN address"_s}},
         &RecordDataBinary::writeX25,
         &RecordDataBinary::readX25},
    };
    return rules;
}

const TypeRule* ruleForMnemonic(const QString& mnemonic) {
    const QList<TypeRule>& rules = typeRules();
    const auto it =
        std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.mnemonic == mnemonic; });
    return it == rules.cend() ? nullptr : &*it;
}

QString fieldFromWord(Kind kind, const QString& word) {
    switch (kind) {
        case Kind::Name:
        case Kind::NameOrRoot:
            return RecordDataText::fieldFromName(word);
        case Kind::Mailbox:
            return RecordDataText::fieldFromMailbox(word);
        case Kind::CharString:
        case Kind::NaptrFlags:
        case Kind::NaptrRegexp:
            return RecordDataText::fieldFromQuoted(word);
        default:
            return word;
    }
}

QString wordFromField(Kind kind, const QString& field) {
    switch (kind) {
        case Kind::Ipv4:
            return RecordDataAddress::ipv4FromField(field);
        case Kind::Ipv6: {
            // PowerDNS writes IPv6 addresses in its own form whatever the spelling, so a valid one passes as typed;
            // but it refuses an embedded IPv4 part (::ffff:192.0.2.1) although it lists mapped addresses so.
            const QString text = platform::trimControlCharacters(field);
            const auto address = RecordDataAddress::parseIpv6(text);
            if (!address) {
                throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(text)};
            }
            return text.contains(u'.') ? RecordDataAddress::formatIpv6(*address) : text;
        }
        case Kind::Number16:
            return RecordDataText::numberFromField(field, RecordDataText::MaxUint16);
        case Kind::Number32:
            return RecordDataText::numberFromField(field, RecordDataText::MaxUint32);
        case Kind::Name:
            return RecordDataText::nameFromField(field);
        case Kind::NameOrRoot:
            return RecordDataText::nameFromField(field, true);
        case Kind::Mailbox:
            return RecordDataText::mailboxFromField(field);
        case Kind::CharString:
            return RecordDataText::quotedFromField(field);
        case Kind::NaptrFlags:
            return RecordDataNaptr::flagsFromField(field);
        case Kind::NaptrRegexp:
            return RecordDataNaptr::regexpFromField(field);
        case Kind::TextData:
            return RecordDataText::textDataFromField(field);
        case Kind::Latitude:
            return RecordDataLoc::latitudeFromField(field);
        case Kind::Longitude:
            return RecordDataLoc::longitudeFromField(field);
        case Kind::Altitude:
            return RecordDataLoc::altitudeFromField(field);
        case Kind::Size:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultSize);
        case Kind::HorizontalPrecision:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultHorizontalPrecision);
        case Kind::VerticalPrecision:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultVerticalPrecision);
        case Kind::Binary:
        case Kind::OwnText:
            break;
    }
    return field;
}

Fields decodeWords(const TypeRule& rule, const QString& content) {
    const qsizetype count = rule.fields.size();
    if (rule.fields.first().kind == Kind::TextData) {
        return {RecordDataText::fieldFromTextData(content)};
    }
    if (rule.mnemonic == u"LOC"_s) {
        return RecordDataLoc::split(content).value_or(Fields{content});
    }
    QStringList words = RecordDataText::splitWords(content);
    // More words than fields cannot come from the server; keep them all in the last field rather than drop any.
    if (words.size() > count) {
        words = words.mid(0, count - 1) << words.mid(count - 1).join(u' ');
    }
    Fields fields;
    for (qsizetype i = 0; i < count; ++i) {
        fields.append(i < words.size() ? fieldFromWord(rule.fields.at(i).kind, words.at(i)) : QString());
    }
    return fields;
}

Fields decodeBinary(const TypeRule& rule, const QString& content) {
    const std::optional<QByteArray> data = Rfc3597Data::parse(content);
    if (!data) {
        return {content};
    }
    RecordDataReader reader(*data);
    const std::optional<Fields> fields = rule.read(reader);
    // Data that does not read as its type shows as generic data, which encode() takes back unchanged.
    if (!fields || !reader.atEnd()) {
        return {content};
    }
    return *fields;
}

QString encodeWords(const TypeRule& rule, const Fields& fields) {
    QStringList words;
    for (qsizetype i = 0; i < rule.fields.size(); ++i) {
        words.append(
            withField(static_cast<int>(i), [&] { return wordFromField(rule.fields.at(i).kind, fields.at(i)); }));
    }
    return words.join(u' ');
}

QString generic(const QByteArray& data) {
    if (data.size() > RecordDataText::MaxRecordData) {
        throw RecordDataProblem{
            u"the data takes %1 octets, more than the %2 a record can hold and still be served"_s.arg(data.size())
                .arg(RecordDataText::MaxRecordData),
            0};
    }
    return Rfc3597Data::format(data);
}

QString encodeBinary(const TypeRule& rule, const Fields& fields) {
    const QString first = platform::trimControlCharacters(fields.at(0));
    if (Rfc3597Data::looksGeneric(first)) {
        const std::optional<QByteArray> data = Rfc3597Data::parse(first);
        if (!data) {
            throw RecordDataProblem{u"\"%1\" is not generic data like \\# 2 abcd"_s.arg(first), 0};
        }
        return generic(*data);
    }
    return generic(rule.write(fields));
}

}  // namespace

QStringList RecordDataCodec::mnemonics() {
    QStringList result;
    for (const TypeRule& rule : typeRules()) {
        result << rule.mnemonic;
    }
    return result;
}

QStringList RecordDataCodec::fieldCaptions(const QString& mnemonic) {
    QStringList captions;
    if (const TypeRule* rule = ruleForMnemonic(mnemonic)) {
        for (const FieldRule& field : rule->fields) {
            captions << field.caption;
        }
    }
    return captions;
}

QString RecordDataCodec::serverTypeName(const QString& mnemonic) {
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    return rule ? rule->serverType : mnemonic;
}

QString RecordDataCodec::mnemonicFromServerType(const QString& serverType) {
    const QList<TypeRule>& rules = typeRules();
    const auto it =
        std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.serverType == serverType; });
    if (it != rules.cend()) {
        return it->mnemonic;
    }
    return serverType == u"TYPE38"_s ? u"A6"_s : serverType;
}

QStringList RecordDataCodec::decode(const QString& mnemonic, const QString& content) {
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    if (!rule) {
        return {content};
    }
    if (rule->readText) {
        return rule->readText(content).value_or(Fields{content});
    }
    return rule->read ? decodeBinary(*rule, content) : decodeWords(*rule, content);
}

namespace {

// Types written as their own text (a CAA value, SVCB parameters, a URI) carry each field nearly byte for byte:
// a field longer than a record can hold would be stored, and then break answers and transfers of the zone.
void refuseFieldsDnsCannotCarry(const Fields& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const qsizetype octets = fields[i].toUtf8().size();
        if (octets > RecordDataText::MaxRecordData) {
            throw RecordDataProblem{
                u"the value takes %1 octets, more than the %2 a record can hold and still be "
                "served"_s.arg(octets)
                    .arg(RecordDataText::MaxRecordData),
                static_cast<int>(i)};
        }
    }
}

}  // namespace

QString RecordDataCodec::encode(const QString& mnemonic, const QStringList& fields) {
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    if (!rule) {
        return fields.value(0);
    }
    Fields padded = fields.mid(0, rule->fields.size());
    while (padded.size() < rule->fields.size()) {
        padded.append(QString());
    }
    try {
        if (rule->writeText) {
            refuseFieldsDnsCannotCarry(padded);
            return rule->writeText(padded);
        }
        return rule->write ? encodeBinary(*rule, padded) : encodeWords(*rule, padded);
    } catch (const RecordDataProblem& problem) {
        const int index = std::clamp(problem.field, 0, static_cast<int>(rule->fields.size()) - 1);
        throw api::ApiError(
            u"%1 record, field \"%2\": %3."_s.arg(mnemonic, rule->fields.at(index).caption, problem.text),
            api::ApiError::Outcome::Refused);
    }
}

}  // namespace component

namespace component {

QString RecordDataCodec::writableForm(const QString& mnemonic, const QString& content) {
    if (mnemonic != u"AAAA"_s || !content.contains(u'.')) {
        return content;
    }
    const auto address = RecordDataAddress::parseIpv6(content.trimmed());
    return address ? RecordDataAddress::formatIpv6(*address) : content;
}

}  // namespace component
