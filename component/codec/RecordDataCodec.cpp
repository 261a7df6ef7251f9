/*
 * Translates record content between the server's text and a list of user fields, choosing the way
 * by record type. typeRules() joins the type table with the special rules of ownRules() once;
 * decode() and encode() look the type up there and take one of three paths: the type's own text
 * functions, binary data wrapped as generic text, or word by word according to each field's
 * syntax. When content does not read as its type, decoding falls back to the whole content as one
 * field. Encoding turns a RecordDataProblem from any path into an ApiError that names the field.
 */
#include "component/codec/RecordDataCodec.h"

#include "api/ApiError.h"
#include "api/RecordTypeTable.h"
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

using Syntax = api::FieldSyntax;
using Fields = QStringList;
using BinaryWriter = QByteArray (*)(const Fields&);
using BinaryReader = std::optional<Fields> (*)(RecordDataReader&);
using TextWriter = QString (*)(const Fields&);
using TextReader = std::optional<Fields> (*)(const QString&);

// The types whose fields are not simply words of their syntax: those that travel as generic data (PowerDNS 4.7
// cannot parse them by name), and those whose fields depend on each other. Every other type of the table is read
// and written word by word.
struct OwnRules {
    // Must equal the mnemonic of a table row exactly; typeRules() ignores an entry that matches no
    // row.
    QString mnemonic;
    // The name sent to the server, and the key by which mnemonicFromServerType finds the way back.
    QString serverType;
    BinaryWriter write = nullptr;  // set for the types that travel as generic data
    // Goes with write: decode() chooses the binary path by this pointer and encode() by the other,
    // so setting one alone would make the two directions disagree.
    BinaryReader read = nullptr;
    TextWriter writeText = nullptr;  // set for the types with their own text reader and writer
    // Goes with writeText for the same reason, and is tested before read.
    TextReader readText = nullptr;
};

// Entries are filled by position, so a type with text functions needs the two nullptr in front of
// them. The list is built on the first call and then stays unchanged.
const QList<OwnRules>& ownRules() {
    static const QList<OwnRules> rules{
        {u"A6"_s, u"A6"_s, &RecordDataBinary::writeA6, &RecordDataBinary::readA6},
        {u"ATMA"_s, u"TYPE34"_s, &RecordDataBinary::writeAtma, &RecordDataBinary::readAtma},
        {u"CAA"_s, u"CAA"_s, nullptr, nullptr, &RecordDataCaa::write, &RecordDataQuotedValue::readAfterTwoWords},
        {u"DS"_s, u"DS"_s, nullptr, nullptr, &RecordDataDigest::writeDs, &RecordDataDigest::readDs},
        {u"HTTPS"_s, u"HTTPS"_s, nullptr, nullptr, &RecordDataService::writeSvcb, &RecordDataService::readSvcb},
        {u"ISDN"_s, u"TYPE20"_s, &RecordDataBinary::writeIsdn, &RecordDataBinary::readIsdn},
        {u"NSAP"_s, u"TYPE22"_s, &RecordDataBinary::writeNsap, &RecordDataBinary::readNsap},
        {u"RT"_s, u"TYPE21"_s, &RecordDataBinary::writeRt, &RecordDataBinary::readRt},
        {u"SSHFP"_s, u"SSHFP"_s, nullptr, nullptr, &RecordDataDigest::writeSshfp, &RecordDataDigest::readSshfp},
        {u"SVCB"_s, u"SVCB"_s, nullptr, nullptr, &RecordDataService::writeSvcb, &RecordDataService::readSvcb},
        {u"TLSA"_s, u"TLSA"_s, nullptr, nullptr, &RecordDataDigest::writeTlsa, &RecordDataDigest::readTlsa},
        {u"URI"_s, u"URI"_s, nullptr, nullptr, &RecordDataService::writeUri, &RecordDataQuotedValue::readAfterTwoWords},
        {u"X25"_s, u"TYPE19"_s, &RecordDataBinary::writeX25, &RecordDataBinary::readX25},
    };
    return rules;
}

// A type of the table with the rules the codec reads and writes it by.
struct TypeRule {
    // Points into the type table and is kept for the rest of the run, so rows() must hand out a
    // lasting list and not a temporary one.
    const api::RecordTypeRow* row = nullptr;
    OwnRules own;  // for a type without rules of its own: none but its name on the server, the mnemonic

    const QString& mnemonic() const { return row->mnemonic; }
    const QList<api::RecordField>& fields() const { return row->fields; }
};

// Goes through the table, not through ownRules(), so the result has one rule for each table row,
// in table order.
const QList<TypeRule>& typeRules() {
    static const QList<TypeRule> rules = [] {
        QList<TypeRule> result;
        const QList<OwnRules>& own = ownRules();
        for (const api::RecordTypeRow& row : api::RecordTypeTable::rows()) {
            const auto it =
                std::find_if(own.cbegin(), own.cend(), [&](const OwnRules& r) { return r.mnemonic == row.mnemonic; });
            // A row without an entry of its own gets its mnemonic as server name and four null
            // pointers, which sends it down the word by word path.
            result.append(TypeRule{&row, it != own.cend() ? *it : OwnRules{row.mnemonic, row.mnemonic}});
        }
        return result;
    }();
    return rules;
}

// The match is exact, upper and lower case included, and nullptr means a type outside the table.
// The pointer stays valid because the list behind it is static and never changes.
const TypeRule* ruleForMnemonic(const QString& mnemonic) {
    const QList<TypeRule>& rules = typeRules();
    const auto it =
        std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.mnemonic() == mnemonic; });
    return it == rules.cend() ? nullptr : &*it;
}

// The way back from wordFromField for the syntaxes that a user sees in another form than the
// server writes. Numbers, addresses and the rest are shown as they came.
QString fieldFromWord(Syntax syntax, const QString& word) {
    switch (syntax) {
        case Syntax::DomainName:
        case Syntax::DomainNameOrRoot:
            return RecordDataText::fieldFromName(word);
        case Syntax::Mailbox:
            return RecordDataText::fieldFromMailbox(word);
        case Syntax::CharacterString:
        case Syntax::NaptrFlags:
        case Syntax::NaptrRegexp:
            return RecordDataText::fieldFromQuoted(word);
        default:
            return word;
    }
}

// Checks one field and gives the word to send for it. Problems are thrown without a position here;
// encodeWords runs the call inside withField, which is given the field's index.
QString wordFromField(Syntax syntax, const QString& field) {
    switch (syntax) {
        case Syntax::Ipv4Address:
            return RecordDataAddress::ipv4FromField(field);
        case Syntax::Ipv6Address: {
            // PowerDNS writes IPv6 addresses in its own form whatever the spelling, so a valid one passes as typed;
            // but it refuses an embedded IPv4 part (::ffff:192.0.2.1) although it lists mapped addresses so.
            const QString text = platform::trimControlCharacters(field);
            const auto address = RecordDataAddress::parseIpv6(text);
            if (!address) {
                throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(text)};
            }
            return text.contains(u'.') ? RecordDataAddress::formatIpv6(*address) : text;
        }
        case Syntax::Number16:
            return RecordDataText::numberFromField(field, RecordDataText::MaxUint16);
        case Syntax::Number32:
            return RecordDataText::numberFromField(field, RecordDataText::MaxUint32);
        case Syntax::DomainName:
            return RecordDataText::nameFromField(field);
        case Syntax::DomainNameOrRoot:
            return RecordDataText::nameFromField(field, true);
        case Syntax::Mailbox:
            return RecordDataText::mailboxFromField(field);
        case Syntax::CharacterString:
            return RecordDataText::quotedFromField(field);
        case Syntax::NaptrFlags:
            return RecordDataNaptr::flagsFromField(field);
        case Syntax::NaptrRegexp:
            return RecordDataNaptr::regexpFromField(field);
        case Syntax::TextData:
            return RecordDataText::textDataFromField(field);
        case Syntax::Latitude:
            return RecordDataLoc::latitudeFromField(field);
        case Syntax::Longitude:
            return RecordDataLoc::longitudeFromField(field);
        case Syntax::Altitude:
            return RecordDataLoc::altitudeFromField(field);
        case Syntax::LocSize:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultSize);
        case Syntax::LocHorizontalPrecision:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultHorizontalPrecision);
        case Syntax::LocVerticalPrecision:
            return RecordDataLoc::sizeFromField(field, RecordDataLoc::DefaultVerticalPrecision);
        // A plain word passes unchecked and untrimmed. The switch has no default label, so a
        // compiler can warn when a new syntax is left without a case.
        case Syntax::Word:
            break;
    }
    return field;
}

// Needs a type with at least one field. Apart from text data and a LOC that cannot be split, which
// give a single field, word types get one entry for each field of the type.
Fields decodeWords(const TypeRule& rule, const QString& content) {
    const qsizetype count = rule.fields().size();
    // Text data is handed over whole, before any splitting, because blanks and quotes within it
    // are for fieldFromTextData to interpret.
    if (rule.fields().first().syntax == Syntax::TextData) {
        return {RecordDataText::fieldFromTextData(content)};
    }
    if (rule.mnemonic() == u"LOC"_s) {
        return RecordDataLoc::split(content).value_or(Fields{content});
    }
    QStringList words = RecordDataText::splitWords(content);
    // More words than fields cannot come from the server; keep them all in the last field rather than drop any.
    if (words.size() > count) {
        words = words.mid(0, count - 1) << words.mid(count - 1).join(u' ');
    }
    Fields fields;
    // Fields without a word become empty, so a short content still fills the whole form.
    for (qsizetype i = 0; i < count; ++i) {
        fields.append(i < words.size() ? fieldFromWord(rule.fields().at(i).syntax, words.at(i)) : QString());
    }
    return fields;
}

Fields decodeBinary(const TypeRule& rule, const QString& content) {
    // Content that is not in generic form at all is returned as it is, in one field.
    const std::optional<QByteArray> data = Rfc3597Data::parse(content);
    if (!data) {
        return {content};
    }
    RecordDataReader reader(*data);
    // The reader may succeed and still leave octets behind, as readX25 does after its one
    // character-string. Those octets would be lost on the next save, which is why atEnd() is
    // tested as well, and only after this call.
    const std::optional<Fields> fields = rule.own.read(reader);
    // Data that does not read as its type shows as generic data, which encode() takes back unchanged.
    if (!fields || !reader.atEnd()) {
        return {content};
    }
    return *fields;
}

// Uses at() on the fields, so it relies on encode() having filled the list up to the type's field
// count.
QString encodeWords(const TypeRule& rule, const Fields& fields) {
    QStringList words;
    for (qsizetype i = 0; i < rule.fields().size(); ++i) {
        words.append(
            withField(static_cast<int>(i), [&] { return wordFromField(rule.fields().at(i).syntax, fields.at(i)); }));
    }
    return words.join(u' ');
}

// Both ways through encodeBinary end here, so the size limit holds for typed generic data as well
// as for data built from fields. The limit concerns the record as a whole; the problem is reported
// on field 0.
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
    // decode() puts unreadable data into the first field in generic form, so that form is
    // recognised before the type's writer runs. The other fields are then ignored. Parsing and
    // formatting again, instead of passing the text through, refuses malformed data such as a bad
    // length.
    if (Rfc3597Data::looksGeneric(first)) {
        const std::optional<QByteArray> data = Rfc3597Data::parse(first);
        if (!data) {
            throw RecordDataProblem{u"\"%1\" is not generic data like \\# 2 abcd"_s.arg(first), 0};
        }
        return generic(*data);
    }
    return generic(rule.own.write(fields));
}

}  // namespace

// A mnemonic outside the table comes back as it is.
QString RecordDataCodec::serverTypeName(const QString& mnemonic) {
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    return rule ? rule->own.serverType : mnemonic;
}

QString RecordDataCodec::mnemonicFromServerType(const QString& serverType) {
    const QList<TypeRule>& rules = typeRules();
    const auto it =
        std::find_if(rules.cbegin(), rules.cend(), [&](const TypeRule& r) { return r.own.serverType == serverType; });
    if (it != rules.cend()) {
        return it->mnemonic();
    }
    // A6 is known to the table by name, but its numeric name is accepted too. The other direction
    // still gives "A6". Any other unknown name is returned unchanged.
    return serverType == u"TYPE38"_s ? u"A6"_s : serverType;
}

QStringList RecordDataCodec::decode(const QString& mnemonic, const QString& content) {
    const TypeRule* rule = ruleForMnemonic(mnemonic);
    if (!rule) {
        return {content};
    }
    // Tested first, as the types with text functions have no binary reader and would otherwise be
    // split into words.
    if (rule->own.readText) {
        return rule->own.readText(content).value_or(Fields{content});
    }
    return rule->own.read ? decodeBinary(*rule, content) : decodeWords(*rule, content);
}

namespace {

// Types written as their own text (a CAA value, SVCB parameters, a URI) carry each field nearly byte for byte:
// a field longer than a record can hold would be stored, and then break answers and transfers of the zone.
void refuseFieldsDnsCannotCarry(const Fields& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Counted in UTF-8 octets and not in characters: "ä" counts as two.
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
        // value(0) gives an empty string for an empty list, where at(0) would be out of range.
        return fields.value(0);
    }
    // Brings the list to exactly the type's field count, because the writers index it without
    // checking.
    Fields padded = fields.mid(0, rule->fields().size());
    while (padded.size() < rule->fields().size()) {
        padded.append(QString());
    }
    try {
        if (rule->own.writeText) {
            // Has to come before the writer, whose text is returned without a further size check;
            // the binary path has its own in generic().
            refuseFieldsDnsCannotCarry(padded);
            return rule->own.writeText(padded);
        }
        return rule->own.write ? encodeBinary(*rule, padded) : encodeWords(*rule, padded);
    } catch (const RecordDataProblem& problem) {
        // Keeps the caption lookup within the list even if the problem carries a position that is
        // not one of the type's fields.
        const int index = std::clamp(problem.field, 0, static_cast<int>(rule->fields().size()) - 1);
        throw api::ApiError(
            u"%1 record, field \"%2\": %3."_s.arg(mnemonic, rule->fields().at(index).caption, problem.text),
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
