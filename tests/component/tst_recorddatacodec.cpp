/*
 * Checks RecordDataCodec in both directions: encode turns the field values of a DNS record into
 * the content text the server takes, and decode turns that content back into fields. The accepting
 * tables are mainly round trips, because content that is read and saved unchanged has to stay the
 * same text. The refusing tables expect an api::ApiError whose message names the record type and
 * the caption of the field at fault. Further slots cover type names, size limits, surplus or
 * missing fields and the splitting of long text. The slots share no state; repeated and longName
 * build the long values.
 */
#include "component/codec/RecordDataCodec.h"

#include "api/ApiError.h"

#include <QTest>

using namespace Qt::StringLiterals;
using component::RecordDataCodec;

namespace {

QString repeated(QChar c, int count) {
    return QString(count, c);
}

// A relative name of this many characters in labels of 63 letters: it takes two octets more on the wire.
QString longName(int characters) {
    // Each turn adds 64 characters, and the result is then cut. For 253 that gives three full
    // labels with their dots (192 characters) and a last label of 61 letters, 255 octets on the
    // wire. A length that is a multiple of 64 would end in a dot; the lengths used here, 252 to
    // 254, do not.
    QString name;
    while (name.size() < characters) {
        name += repeated(u'a', 63) + u'.';
    }
    return name.left(characters);
}

}  // namespace

// Qt Test finds a table by name: the slot's own name plus _data. Both must be declared as private
// slots, or the test runs without its rows or not at all.
class TestRecordDataCodec : public QObject {
    Q_OBJECT

private slots:
    void serverTypeNames_data();
    void serverTypeNames();
    void typedFieldsTravelAndReadBack_data();
    void typedFieldsTravelAndReadBack();
    void serverContentSurvivesDecodeAndEncode_data();
    void serverContentSurvivesDecodeAndEncode();
    void malformedFieldsAreRefusedNamingTypeAndField_data();
    void malformedFieldsAreRefusedNamingTypeAndField();
    void valuesAtTheWireLimitsAreTaken_data();
    void valuesAtTheWireLimitsAreTaken();
    void extraFieldsAreIgnoredAndMissingOnesAreEmpty();
    void longPlainTextIsSplitIntoStringsOf255Bytes_data();
    void longPlainTextIsSplitIntoStringsOf255Bytes();
    void modernTypesTravelAndReadBack_data();
    void modernTypesTravelAndReadBack();
    void modernTypesFromTheServerSurvive_data();
    void modernTypesFromTheServerSurvive();
    void badModernValuesAreRefusedNamingTheField_data();
    void badModernValuesAreRefusedNamingTheField();
};

void TestRecordDataCodec::serverTypeNames_data() {
    QTest::addColumn<QString>("mnemonic");
    QTest::addColumn<QString>("serverType");

    // For these five types the server's name is a number, so the name has to be translated on the
    // way out and back.
    QTest::newRow("ATMA") << u"ATMA"_s << u"TYPE34"_s;
    QTest::newRow("ISDN") << u"ISDN"_s << u"TYPE20"_s;
    QTest::newRow("X25") << u"X25"_s << u"TYPE19"_s;
    QTest::newRow("RT") << u"RT"_s << u"TYPE21"_s;
    QTest::newRow("NSAP") << u"NSAP"_s << u"TYPE22"_s;
    QTest::newRow("A6 is known by name") << u"A6"_s << u"A6"_s;
    QTest::newRow("MX") << u"MX"_s << u"MX"_s;
    // A type the codec has no fields for passes through unchanged in both directions, as does the
    // bare type number below.
    QTest::newRow("outside the catalogue") << u"OPENPGPKEY"_s << u"OPENPGPKEY"_s;
    QTest::newRow("CAA is known by name") << u"CAA"_s << u"CAA"_s;
    QTest::newRow("unknown number") << u"TYPE65280"_s << u"TYPE65280"_s;
}

void TestRecordDataCodec::serverTypeNames() {
    QFETCH(QString, mnemonic);
    QFETCH(QString, serverType);
    QCOMPARE(RecordDataCodec::serverTypeName(mnemonic), serverType);
    // The reverse lookup must give back the same mnemonic, so each pair has to be unique in both
    // directions.
    QCOMPARE(RecordDataCodec::mnemonicFromServerType(serverType), mnemonic);
}

// What a user types -> the content sent to the server -> the fields shown after reading it back.
void TestRecordDataCodec::typedFieldsTravelAndReadBack_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("shown");

    // The lambda's parameter types let the rows pass plain braced lists; the stream operator could
    // not take those directly.
    const auto row = [](const char* name, const QString& type, const QStringList& typed, const QString& content,
                        const QStringList& shown) { QTest::newRow(name) << type << typed << content << shown; };

    row("A", u"A"_s, {u"192.0.2.1"_s}, u"192.0.2.1"_s, {u"192.0.2.1"_s});
    // Blanks around the address are dropped and padded octets are read as decimal, so 010 is 10
    // and not octal 8.
    row("A leading zeros", u"A"_s, {u" 192.000.002.010 "_s}, u"192.0.2.10"_s, {u"192.0.2.10"_s});
    row("AAAA", u"AAAA"_s, {u"2001:db8::1"_s}, u"2001:db8::1"_s, {u"2001:db8::1"_s});
    // A host name is absolute whether or not it is typed with a final dot. Encoding adds the dot
    // and decoding takes it off for display.
    row("AFSDB", u"AFSDB"_s, {u"1"_s, u"afs.t.test"_s}, u"1 afs.t.test."_s, {u"1"_s, u"afs.t.test"_s});
    row("CNAME typed with dot", u"CNAME"_s, {u"www.t.test."_s}, u"www.t.test."_s, {u"www.t.test"_s});
    // The escaped dot belongs to the label, so it separates nothing and keeps its backslash in
    // both forms.
    row("CNAME with an escaped dot, absolute", u"CNAME"_s, {u"a\\.b.t.test."_s}, u"a\\.b.t.test."_s,
        {u"a\\.b.t.test"_s});
    row("DNAME", u"DNAME"_s, {u"other.test"_s}, u"other.test."_s, {u"other.test"_s});
    row("HINFO", u"HINFO"_s, {u"Intel x86"_s, u"Linux 6"_s}, u"\"Intel x86\" \"Linux 6\""_s,
        {u"Intel x86"_s, u"Linux 6"_s});
    // Quotes and backslashes are escaped in the content only. The user types and sees them
    // plainly.
    row("HINFO quote inside", u"HINFO"_s, {u"say \"hi\""_s, u"back\\slash"_s},
        u"\"say \\\"hi\\\"\" \"back\\\\slash\""_s, {u"say \"hi\""_s, u"back\\slash"_s});
    row("LOC full", u"LOC"_s,
        {u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s},
        u"52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m"_s,
        {u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s});
    // Missing minutes and seconds count as zero, and a lower-case hemisphere letter is accepted.
    // The three empty fields are filled with 1.00m, 10000.00m and 10.00m, and these then show up
    // on reading back.
    row("LOC short, defaults", u"LOC"_s, {u"52 22 s"_s, u"4 w"_s, u"12.5"_s, QString(), QString(), QString()},
        u"52 22 0.000 S 4 0 0.000 W 12.50m 1.00m 10000.00m 10.00m"_s,
        {u"52 22 0.000 S"_s, u"4 0 0.000 W"_s, u"12.50m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s});
    // Digits are cut, not rounded: 3.1239 seconds become 3.123. The size and the two precisions
    // also keep just one significant digit of their centimetres: 0.29m is 29 cm and becomes 0.20m,
    // and 1234m becomes 1000.00m. The altitude keeps both decimals.
    row("LOC truncated as the server does", u"LOC"_s,
        {u"1 2 3.1239 N"_s, u"1 2 59.9999 E"_s, u"0.2999m"_s, u"0.29m"_s, u"1234m"_s, u"0.019m"_s},
        u"1 2 3.123 N 1 2 59.999 E 0.29m 0.20m 1000.00m 0.01m"_s,
        {u"1 2 3.123 N"_s, u"1 2 59.999 E"_s, u"0.29m"_s, u"0.20m"_s, u"1000.00m"_s, u"0.01m"_s});
    // Zero degrees comes out as S and W whatever letter was typed, so the content matches what the
    // server prints.
    row("LOC equator is south", u"LOC"_s, {u"0 0 0 N"_s, u"0 E"_s, u"0m"_s, u"0m"_s, u"0m"_s, u"0m"_s},
        u"0 0 0.000 S 0 0 0.000 W 0.00m 0.00m 0.00m 0.00m"_s,
        {u"0 0 0.000 S"_s, u"0 0 0.000 W"_s, u"0.00m"_s, u"0.00m"_s, u"0.00m"_s, u"0.00m"_s});
    // 55 minutes and 0 seconds are written as 54 minutes and 60.000 seconds. The displayed form is
    // encoded again, so 60.000 must also be accepted as input.
    row("LOC written in the server's own floating-point split", u"LOC"_s, {u"1 N"_s, u"179 55 0 W"_s, u"0m"_s},
        u"1 0 0.000 N 179 54 60.000 W 0.00m 1.00m 10000.00m 10.00m"_s,
        {u"1 0 0.000 N"_s, u"179 54 60.000 W"_s, u"0.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s});
    row("MB", u"MB"_s, {u"mail.t.test"_s}, u"mail.t.test."_s, {u"mail.t.test"_s});
    // The @ becomes the dot after the first label. On reading back, that first dot becomes the @
    // again.
    row("MG", u"MG"_s, {u"member@t.test"_s}, u"member.t.test."_s, {u"member@t.test"_s});
    row("MINFO dotted local part", u"MINFO"_s, {u"john.doe@t.test"_s, u"errors@t.test"_s},
        u"john\\.doe.t.test. errors.t.test."_s, {u"john.doe@t.test"_s, u"errors@t.test"_s});
    row("MR", u"MR"_s, {u"new@t.test"_s}, u"new.t.test."_s, {u"new@t.test"_s});
    row("MX", u"MX"_s, {u"10"_s, u"mx.t.test"_s}, u"10 mx.t.test."_s, {u"10"_s, u"mx.t.test"_s});
    row("MX leading zeros", u"MX"_s, {u"010"_s, u"MX.T.Test"_s}, u"10 MX.T.Test."_s, {u"10"_s, u"MX.T.Test"_s});
    // The root is a lone dot and stays one: no dot is added on encoding, and none is removed on
    // decoding.
    row("MX null", u"MX"_s, {u"0"_s, u"."_s}, u"0 ."_s, {u"0"_s, u"."_s});
    // Each backslash of the expression is doubled inside the quoted string. The empty replacement
    // is written as the root, so it reads back as a dot and not as an empty field.
    row("NAPTR regexp", u"NAPTR"_s,
        {u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s, u"!^\\+1(.*)$!sip:\\1@t.test!"_s, QString()},
        u"100 10 \"u\" \"E2U+sip\" \"!^\\\\+1(.*)$!sip:\\\\1@t.test!\" ."_s,
        {u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s, u"!^\\+1(.*)$!sip:\\1@t.test!"_s, u"."_s});
    // An empty expression is still written as a pair of quotes, because the position of the fields
    // in the content carries their meaning.
    row("NAPTR replacement", u"NAPTR"_s, {u"102"_s, u"10"_s, u"S"_s, u"SIP+D2T"_s, QString(), u"_sip._tcp.t.test"_s},
        u"102 10 \"S\" \"SIP+D2T\" \"\" _sip._tcp.t.test."_s,
        {u"102"_s, u"10"_s, u"S"_s, u"SIP+D2T"_s, QString(), u"_sip._tcp.t.test"_s});
    row("NS", u"NS"_s, {u"ns2.t.test"_s}, u"ns2.t.test."_s, {u"ns2.t.test"_s});
    row("PTR", u"PTR"_s, {u"host.t.test"_s}, u"host.t.test."_s, {u"host.t.test"_s});
    row("RP", u"RP"_s, {u"admin@t.test"_s, u"info.t.test"_s}, u"admin.t.test. info.t.test."_s,
        {u"admin@t.test"_s, u"info.t.test"_s});
    row("RP no mailbox", u"RP"_s, {u"."_s, u"."_s}, u". ."_s, {u"."_s, u"."_s});
    row("SOA", u"SOA"_s,
        {u"ns1.t.test"_s, u"host.master@t.test"_s, u"2024010101"_s, u"7200"_s, u"900"_s, u"1209600"_s, u"300"_s},
        u"ns1.t.test. host\\.master.t.test. 2024010101 7200 900 1209600 300"_s,
        {u"ns1.t.test"_s, u"host.master@t.test"_s, u"2024010101"_s, u"7200"_s, u"900"_s, u"1209600"_s, u"300"_s});
    // A mailbox may also be typed as a domain name, but it is shown with an @ afterwards. The
    // serial 4294967295 is the largest 32-bit value.
    row("SOA mailbox typed as a name", u"SOA"_s,
        {u"ns1.t.test"_s, u"hostmaster.t.test"_s, u"4294967295"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s},
        u"ns1.t.test. hostmaster.t.test. 4294967295 1 2 3 4"_s,
        {u"ns1.t.test"_s, u"hostmaster@t.test"_s, u"4294967295"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    row("SRV", u"SRV"_s, {u"0"_s, u"5"_s, u"5060"_s, u"sip.t.test"_s}, u"0 5 5060 sip.t.test."_s,
        {u"0"_s, u"5"_s, u"5060"_s, u"sip.t.test"_s});
    row("SPF", u"SPF"_s, {u"v=spf1 ip4:192.0.2.0/24 -all"_s}, u"\"v=spf1 ip4:192.0.2.0/24 -all\""_s,
        {u"v=spf1 ip4:192.0.2.0/24 -all"_s});
    row("TXT plain", u"TXT"_s, {u"hello world"_s}, u"\"hello world\""_s, {u"hello world"_s});
    // Empty text still gives one string of length zero, not empty content.
    row("TXT empty", u"TXT"_s, {QString()}, u"\"\""_s, {QString()});
    row("TXT quotes and backslash typed plainly", u"TXT"_s, {u"say \"hi\" \\o/"_s}, u"\"say \\\"hi\\\" \\\\o/\""_s,
        {u"say \"hi\" \\o/"_s});
    // Text that consists entirely of quoted strings is taken as several strings, and the run of
    // blanks between them shrinks to one.
    row("TXT several strings typed in master form", u"TXT"_s, {u"\"first\"   \"second\""_s}, u"\"first\" \"second\""_s,
        {u"\"first\" \"second\""_s});
    // The word after the closing quote rules out master form, so the whole input is one plain text
    // and its quotes are escaped. It begins with a quote, and it is shown in master form; text
    // with quotes further in is shown plainly.
    row("TXT starting with a quote but not master form", u"TXT"_s, {u"\"quoted\" word"_s}, u"\"\\\"quoted\\\" word\""_s,
        {u"\"\\\"quoted\\\" word\""_s});
    row("TXT non-ASCII", u"TXT"_s, {u"caf\u00e9 \u2713"_s}, u"\"caf\u00e9 \u2713\""_s, {u"caf\u00e9 \u2713"_s});
    // The tab is written as a decimal escape, and the field then shows the quoted form.
    row("TXT control character", u"TXT"_s, {u"a\tb"_s}, u"\"a\\009b\""_s, {u"\"a\\009b\""_s});
    // One octet for the prefix length and 16 for the address make 17. With prefix 0 there is no
    // name.
    row("A6 prefix 0", u"A6"_s, {u"0"_s, u"2001:db8::1"_s, QString()}, u"\\# 17 0020010db8000000000000000000000001"_s,
        {u"0"_s, u"2001:db8::1"_s, QString()});
    // 0x40 is 64. The remaining 64 address bits take 8 octets and the name takes 15, so 1 + 8 + 15
    // = 24.
    row("A6 prefix 64", u"A6"_s, {u"64"_s, u"::1:2:3:4"_s, u"prefix.t.test"_s},
        u"\\# 24 400001000200030004067072656669780174047465737400"_s, {u"64"_s, u"::1:2:3:4"_s, u"prefix.t.test"_s});
    // 128 - 70 leaves 58 bits, which are rounded up to 8 octets. The first octet, 03, has its top
    // six bits clear because they belong to the prefix.
    row("A6 prefix 70 keeps a partial octet", u"A6"_s, {u"70"_s, u"::3ff:ffff:ffff:ffff"_s, u"p.test"_s},
        u"\\# 17 4603ffffffffffffff0170047465737400"_s, {u"70"_s, u"::3ff:ffff:ffff:ffff"_s, u"p.test"_s});
    // Nothing of the address is left to store, so an empty address field is accepted and reads
    // back as "::".
    row("A6 prefix 128", u"A6"_s, {u"128"_s, QString(), u"p.test"_s}, u"\\# 9 800170047465737400"_s,
        {u"128"_s, u"::"_s, u"p.test"_s});
    // The dots only group the digits. They are dropped, the hex becomes lower case, and a format
    // octet 00 goes in front of the 20 address octets.
    row("ATMA AESA with dots", u"ATMA"_s, {u"0"_s, u"47.0005.80FFFF0000003210999911112222333344"_s},
        u"\\# 21 0047000580ffff0000003210999911112222333344"_s,
        {u"0"_s, u"47000580ffff0000003210999911112222333344"_s});
    // Format 1 stores the digits as character codes after the octet 01. The plus sign is not
    // stored, so it does not come back.
    row("ATMA E.164", u"ATMA"_s, {u"1"_s, u"+358400123456"_s}, u"\\# 13 01333538343030313233343536"_s,
        {u"1"_s, u"358400123456"_s});
    row("ISDN with subaddress", u"ISDN"_s, {u"150862028003217"_s, u"004"_s},
        u"\\# 20 0f31353038363230323830303332313703303034"_s, {u"150862028003217"_s, u"004"_s});
    // Without a subaddress the second string is left out altogether: 0f and 15 digits make 16
    // octets.
    row("ISDN without subaddress", u"ISDN"_s, {u"150862028003217"_s, QString()},
        u"\\# 16 0f313530383632303238303033323137"_s, {u"150862028003217"_s, QString()});
    // The subaddress is kept as characters and not packed two digits to an octet, so an odd number
    // of digits is fine.
    row("ISDN odd-length subaddress", u"ISDN"_s, {u"1234"_s, u"abc"_s}, u"\\# 9 043132333403616263"_s,
        {u"1234"_s, u"abc"_s});
    // A typed pair of quotes means a subaddress that is present but empty, which adds a final 00
    // octet. An empty field means no subaddress, so the two must stay distinct on reading back.
    row("ISDN empty subaddress is kept", u"ISDN"_s, {u"1234"_s, u"\"\""_s}, u"\\# 6 043132333400"_s,
        {u"1234"_s, u"\"\""_s});
    row("NSAP", u"NSAP"_s, {u"0x47.0005.80.005a00.0000.0001.e133.ffffff000161.00"_s},
        u"\\# 20 47000580005a0000000001e133ffffff00016100"_s, {u"0x47000580005a0000000001e133ffffff00016100"_s});
    // The 0x is optional on input but is shown on reading back.
    row("NSAP without prefix", u"NSAP"_s, {u"4700"_s}, u"\\# 2 4700"_s, {u"0x4700"_s});
    // Two octets of preference, 000a, come before the name in wire form: length-prefixed labels
    // with a zero octet at the end.
    row("RT", u"RT"_s, {u"10"_s, u"relay.t.test"_s}, u"\\# 16 000a0572656c61790174047465737400"_s,
        {u"10"_s, u"relay.t.test"_s});
    row("X25", u"X25"_s, {u"311061700956"_s}, u"\\# 13 0c333131303631373030393536"_s, {u"311061700956"_s});
    // Generic data may be typed in place of the fields. The blank between the hex groups is
    // dropped, and the octets are then shown as the usual field.
    row("X25 typed as generic data", u"X25"_s, {u"\\# 5 04 31323334"_s}, u"\\# 5 0431323334"_s, {u"1234"_s});
}

void TestRecordDataCodec::typedFieldsTravelAndReadBack() {
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, content);
    QFETCH(QStringList, shown);

    QCOMPARE(RecordDataCodec::encode(type, typed), content);
    QCOMPARE(RecordDataCodec::decode(type, content), shown);
    // Encoding what is shown must give the same content, so opening a record and saving it
    // untouched changes nothing.
    QCOMPARE(RecordDataCodec::encode(type, shown), content);
}

// Content exactly as PowerDNS 4.7 prints it, partly from a zone file with awkward data: reading it into fields and
// writing them back must give the same text, or an unchanged save would change the record.
void TestRecordDataCodec::serverContentSurvivesDecodeAndEncode_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("fields");

    const auto row = [](const char* name, const QString& type, const QString& content, const QStringList& fields) {
        QTest::newRow(name) << type << content << fields;
    };
    // TXT has a single field, so several strings share it in quoted form. Joining them would lose
    // the boundaries between them.
    row("TXT several strings", u"TXT"_s, u"\"first string\" \"second string\" \"third\""_s,
        {u"\"first string\" \"second string\" \"third\""_s});
    row("TXT quotes and backslashes", u"TXT"_s, u"\"say \\\"hi\\\"\" \"back\\\\slash\""_s,
        {u"\"say \\\"hi\\\"\" \"back\\\\slash\""_s});
    // The slot expands LONG300 to 300 letters. The string stays quoted in the field, because plain
    // text of that length would be split into strings of 255 and 45 bytes on saving.
    row("TXT one string of 300 bytes", u"TXT"_s, u"\"LONG300\""_s, {u"\"LONG300\""_s});
    // At exactly 255 bytes plain text encodes to one string again, so the quotes can go.
    row("TXT of 255 bytes is plain", u"TXT"_s, u"\"A255\""_s, {u"A255"_s});
    // \065 is the letter A. Decoding the escapes to characters would write different text on the
    // way back, so the quoted form is kept.
    row("TXT decimal escapes", u"TXT"_s, u"\"caf\\195\\169 \\065\""_s, {u"\"caf\\195\\169 \\065\""_s});
    // A raw tab in plain text would be encoded as \009, so this field stays quoted to keep the
    // server's spelling.
    row("TXT raw tab", u"TXT"_s, u"\"tab\tx\""_s, {u"\"tab\tx\""_s});
    row("TXT escaped letter", u"TXT"_s, u"\"x\\~y\""_s, {u"\"x\\~y\""_s});
    row("TXT empty", u"TXT"_s, u"\"\""_s, {QString()});
    row("TXT leading blank", u"TXT"_s, u"\" padded \""_s, {u"\" padded \""_s});
    // Shown plainly, this text would start like generic data. The quotes keep it recognisable as
    // text.
    row("TXT looks like generic data", u"TXT"_s, u"\"\\\\# 1 00\""_s, {u"\"\\\\# 1 00\""_s});
    row("SPF", u"SPF"_s, u"\"v=spf1 ip4:192.0.2.0/24 -all\""_s, {u"v=spf1 ip4:192.0.2.0/24 -all"_s});
    row("SPF two strings", u"SPF"_s, u"\"\\065\" \"b\""_s, {u"\"\\065\" \"b\""_s});
    row("HINFO", u"HINFO"_s, u"\"Intel x86\" \"Linux 6\""_s, {u"Intel x86"_s, u"Linux 6"_s});
    // Each HINFO field is judged separately, and here both need the quoted form: \032 would come
    // back as a blank, and \127 is a control character.
    row("HINFO escapes", u"HINFO"_s, u"\"a\\032b\" \"del\\127\""_s, {u"\"a\\032b\""_s, u"\"del\\127\""_s});
    row("HINFO empty os", u"HINFO"_s, u"\"a b\" \"\""_s, {u"a b"_s, QString()});
    row("LOC", u"LOC"_s, u"52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m"_s,
        {u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s});
    row("LOC from a short zone-file form", u"LOC"_s, u"52 22 0.000 N 4 53 0.000 E 10.00m 1.00m 10000.00m 10.00m"_s,
        {u"52 22 0.000 N"_s, u"4 53 0.000 E"_s, u"10.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s});
    row("NAPTR regexp", u"NAPTR"_s, u"100 10 \"u\" \"E2U+sip\" \"!^\\\\+1(.*)$!sip:\\\\1@awk.test!\" ."_s,
        {u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s, u"!^\\+1(.*)$!sip:\\1@awk.test!"_s, u"."_s});
    // Plain and quoted forms mix within one record. The decimal escape keeps its quotes, while the
    // escaped quote mark can be shown plainly because encoding restores it exactly.
    row("NAPTR escapes", u"NAPTR"_s, u"100 10 \"\\065\" \"\u00e9\" \"!a\\\"b!c!\" ."_s,
        {u"100"_s, u"10"_s, u"\"\\065\""_s, u"\u00e9"_s, u"!a\"b!c!"_s, u"."_s});
    row("SRV", u"SRV"_s, u"10 60 5060 sip.awk.test."_s, {u"10"_s, u"60"_s, u"5060"_s, u"sip.awk.test"_s});
    row("SRV root target", u"SRV"_s, u"0 0 5060 ."_s, {u"0"_s, u"0"_s, u"5060"_s, u"."_s});
    row("RP escaped local part", u"RP"_s, u"john\\.doe.awk.test. txt.awk.test."_s,
        {u"john.doe@awk.test"_s, u"txt.awk.test"_s});
    row("SOA", u"SOA"_s, u"ns1.awk.test. host\\.master.awk.test. 2024010101 7200 900 1209600 300"_s,
        {u"ns1.awk.test"_s, u"host.master@awk.test"_s, u"2024010101"_s, u"7200"_s, u"900"_s, u"1209600"_s, u"300"_s});
    row("MINFO", u"MINFO"_s, u"r.t.test. e.t.test."_s, {u"r@t.test"_s, u"e@t.test"_s});
    // Names keep their case, although DNS compares them without regard to it.
    row("MX mixed case", u"MX"_s, u"10 MX.T.Test."_s, {u"10"_s, u"MX.T.Test"_s});
    row("AAAA", u"AAAA"_s, u"2001:db8::1:0:0:1"_s, {u"2001:db8::1:0:0:1"_s});
    row("ATMA", u"ATMA"_s, u"\\# 21 0047000580ffff0000003210999911112222333344"_s,
        {u"0"_s, u"47000580ffff0000003210999911112222333344"_s});
    row("X25", u"X25"_s, u"\\# 13 0c333131303631373030393536"_s, {u"311061700956"_s});
    row("RT", u"RT"_s, u"\\# 18 000a0572656c61790361776b047465737400"_s, {u"10"_s, u"relay.awk.test"_s});
    row("NSAP", u"NSAP"_s, u"\\# 2 4700"_s, {u"0x4700"_s});
    // The octets ff and 22 form the number and e9 the subaddress. Bytes outside printable ASCII
    // appear as decimal escapes (255 and 233), and the quote mark gets a backslash.
    row("ISDN odd bytes", u"ISDN"_s, u"\\# 5 02ff2201e9"_s, {u"\"\\255\\\"\""_s, u"\"\\233\""_s});
    // The label of four octets is "a.b" and a blank. Both the dot and the blank are escaped, so
    // the name splits into the same labels when it is encoded.
    row("RT name with a dot and a blank in a label", u"RT"_s, u"\\# 10 000104612e6220017400"_s,
        {u"1"_s, u"a\\.b\\032.t"_s});
    // Octets that do not fit the type's layout are shown as generic data in one field rather than
    // refused. Here the first octet, ab, is neither format 0 nor format 1.
    row("ATMA unknown format stays generic", u"ATMA"_s, u"\\# 3 abcdef"_s, {u"\\# 3 abcdef"_s});
    row("ATMA AESA of 2 octets stays generic", u"ATMA"_s, u"\\# 3 00abcd"_s, {u"\\# 3 00abcd"_s});
    row("X25 with letters stays generic", u"X25"_s, u"\\# 5 0461626364"_s, {u"\\# 5 0461626364"_s});
    // The length octet is zero, and a record without a number could not be typed as fields.
    row("ISDN without a number stays generic", u"ISDN"_s, u"\\# 1 00"_s, {u"\\# 1 00"_s});
    // 42 hex digits are 21 octets, one more than the 20 that the typed field accepts.
    row("NSAP of 21 octets stays generic", u"NSAP"_s, u"\\# 21 "_s + repeated(u'a', 42),
        {u"\\# 21 "_s + repeated(u'a', 42)});
    // Prefix length 0 calls for 16 address octets, and none follow.
    row("A6 too short stays generic", u"A6"_s, u"\\# 1 00"_s, {u"\\# 1 00"_s});
    // The length octet 04 covers the four digits, which leaves 3a over. Showing only the digits
    // would lose that octet on saving.
    row("X25 with trailing bytes stays generic", u"X25"_s, u"\\# 6 04313233343a"_s, {u"\\# 6 04313233343a"_s});
    // Without a known field layout the whole content is one field and passes through untouched.
    row("OPENPGPKEY outside the catalogue", u"OPENPGPKEY"_s, u"AQID"_s, {u"AQID"_s});
    row("generic data outside the catalogue", u"TYPE65226"_s, u"\\# 3 abcdef"_s, {u"\\# 3 abcdef"_s});
    row("CSYNC outside the catalogue", u"CSYNC"_s, u"66 3 A NS AAAA"_s, {u"66 3 A NS AAAA"_s});
    // Mnemonics match by exact case, so "mx" gets one raw field instead of a preference and a
    // host.
    row("lower-case mnemonic is outside the catalogue", u"mx"_s, u"10 mx.t.test."_s, {u"10 mx.t.test."_s});
}

void TestRecordDataCodec::serverContentSurvivesDecodeAndEncode() {
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(QStringList, fields);
    // The long runs are filled in on both sides, content and fields, to keep the table readable.
    content.replace(u"LONG300"_s, repeated(u'b', 300)).replace(u"A255"_s, repeated(u'a', 255));
    for (QString& field : fields) {
        field.replace(u"LONG300"_s, repeated(u'b', 300)).replace(u"A255"_s, repeated(u'a', 255));
    }

    const QStringList decoded = RecordDataCodec::decode(type, content);
    QCOMPARE(decoded, fields);
    QCOMPARE(RecordDataCodec::encode(type, decoded), content);
}

// The caption column holds the label of the field at fault. It must match the codec's own label
// character for character, so renaming a field there means changing these rows too.
void TestRecordDataCodec::malformedFieldsAreRefusedNamingTypeAndField_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("caption");

    const auto row = [](const char* name, const QString& type, const QStringList& fields, const QString& caption) {
        QTest::newRow(name) << type << fields << caption;
    };
    row("A out of range", u"A"_s, {u"192.0.2.256"_s}, u"IP address"_s);
    row("A empty", u"A"_s, {QString()}, u"IP address"_s);
    row("AAAA not an address", u"AAAA"_s, {u"2001:db8::zz"_s}, u"IP address"_s);
    row("MX letters", u"MX"_s, {u"ten"_s, u"mx.t.test"_s}, u"Preference value (0-32767)"_s);
    row("MX above 16 bits", u"MX"_s, {u"65536"_s, u"mx.t.test"_s}, u"Preference value (0-32767)"_s);
    row("MX negative", u"MX"_s, {u"-1"_s, u"mx.t.test"_s}, u"Preference value (0-32767)"_s);
    row("MX host missing", u"MX"_s, {u"10"_s, QString()}, u"Mail server host name (FQDN)"_s);
    row("CNAME with blanks", u"CNAME"_s, {u"www t.test"_s}, u"Alias name (FQDN)"_s);
    // Two dots in a row would make a label of zero length, which on the wire marks the end of the
    // name.
    row("NS empty label", u"NS"_s, {u"ns1..t.test"_s}, u"DNS server host name (FQDN)"_s);
    row("NS leading dot", u"NS"_s, {u".ns1.t.test"_s}, u"DNS server host name (FQDN)"_s);
    // A general hexadecimal parser may accept a 0x prefix, but an address group may not have one.
    row("AAAA group with 0x", u"AAAA"_s, {u"2001:0x1::1"_s}, u"IP address"_s);
    row("AAAA two gaps", u"AAAA"_s, {u"2001::1::1"_s}, u"IP address"_s);
    // This is 2 to the power of 32, one above the largest serial accepted in the round trips.
    row("SOA serial above 32 bits", u"SOA"_s,
        {u"ns1.t.test"_s, u"hm@t.test"_s, u"4294967296"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s}, u"Serial number of zone"_s);
    row("SOA mailbox without domain", u"SOA"_s, {u"ns1.t.test"_s, u"hm@"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s},
        u"Person responsible for zone (e-mail address)"_s);
    row("MG mailbox without user", u"MG"_s, {u"@t.test"_s}, u"Member mailbox (e-mail address)"_s);
    row("SRV port too big", u"SRV"_s, {u"0"_s, u"0"_s, u"70000"_s, u"sip.t.test"_s}, u"Port number (0-65535)"_s);
    // One octet holds the length of a character string, so 255 bytes is the most it can carry.
    row("HINFO longer than 255 bytes", u"HINFO"_s, {repeated(u'x', 256), u"os"_s}, u"Host CPU"_s);
    row("LOC latitude beyond 90", u"LOC"_s, {u"91 0 0 N"_s, u"0 E"_s, u"0m"_s},
        u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s);
    row("LOC latitude with east", u"LOC"_s, {u"52 22 23 E"_s, u"4 E"_s, u"0m"_s},
        u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s);
    row("LOC minutes of 60", u"LOC"_s, {u"1 2 3 N"_s, u"1 60 3 E"_s, u"0m"_s},
        u"Longitude in master file format (DDD MM SS.SSS {E|W})"_s);
    // Sixty seconds exactly must pass, since the server prints it, so the limit lies just above
    // 60.000.
    row("LOC seconds above 60", u"LOC"_s, {u"1 2 60.001 N"_s, u"1 E"_s, u"0m"_s},
        u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s);
    row("LOC longitude beyond 180", u"LOC"_s, {u"1 N"_s, u"180 0 0.001 W"_s, u"0m"_s},
        u"Longitude in master file format (DDD MM SS.SSS {E|W})"_s);
    row("LOC altitude missing", u"LOC"_s, {u"1 N"_s, u"1 E"_s, QString()}, u"Altitude in meters"_s);
    // LOC counts altitude in centimetres from a base 100000 m below zero: 2137483648 + 10000000 =
    // 2147483648, which is one more than a signed 32-bit number holds.
    row("LOC altitude the server would wrap", u"LOC"_s, {u"1 N"_s, u"1 E"_s, u"21374836.48m"_s},
        u"Altitude in meters"_s);
    // One centimetre below that base, so the stored number would be negative.
    row("LOC altitude below the floor", u"LOC"_s, {u"1 N"_s, u"1 E"_s, u"-100000.01m"_s}, u"Altitude in meters"_s);
    // 90000000 m is 9000000000 cm, which is more than the 4294967295 that 32 bits can hold.
    row("LOC size the server would wrap", u"LOC"_s, {u"1 N"_s, u"1 E"_s, u"0m"_s, u"90000000m"_s},
        u"The diameter of a sphere enclosing the described entity in meters"_s);
    // Exponent notation is refused, although a general floating-point parser would read 9e7 as a
    // number.
    row("LOC vertical precision not a number", u"LOC"_s, {u"1 N"_s, u"1 E"_s, u"0m"_s, u"1m"_s, u"1m"_s, u"9e7"_s},
        u"The vertical precision of the data in meters"_s);
    row("A6 prefix length above 128", u"A6"_s, {u"129"_s, u"::1"_s, u"p.test"_s}, u"Prefix length(0-128)"_s);
    // With prefix 64 the first 64 bits come from the named prefix, so an address that sets any of
    // them contradicts it.
    row("A6 address sets prefix bits", u"A6"_s, {u"64"_s, u"2001:db8::1"_s, u"p.test"_s}, u"IPv6 address"_s);
    // Length and name depend on each other: prefix 0 allows no name, and the next case shows that
    // a longer prefix requires one.
    row("A6 prefix name without prefix", u"A6"_s, {u"0"_s, u"2001:db8::1"_s, u"p.test"_s}, u"Prefix name (FQDN)"_s);
    row("A6 prefix name missing", u"A6"_s, {u"64"_s, u"::1"_s, QString()}, u"Prefix name (FQDN)"_s);
    row("A6 bad address", u"A6"_s, {u"0"_s, u"1:2:3"_s, QString()}, u"IPv6 address"_s);
    row("ATMA format 2", u"ATMA"_s, {u"2"_s, u"1234"_s}, u"ATM address format (0=AESA, 1=E164)"_s);
    row("ATMA AESA not hex", u"ATMA"_s, {u"0"_s, u"47zz"_s}, u"Hexadecimal or decimal ATM address"_s);
    // 4700 is valid hex but only two octets, and this format takes exactly 20.
    row("ATMA AESA short", u"ATMA"_s, {u"0"_s, u"4700"_s}, u"Hexadecimal or decimal ATM address"_s);
    row("ATMA E.164 with letters", u"ATMA"_s, {u"1"_s, u"+35840a"_s}, u"Hexadecimal or decimal ATM address"_s);
    row("ISDN number missing", u"ISDN"_s, {QString(), u"004"_s}, u"ISDN phone number"_s);
    row("ISDN subaddress not hex", u"ISDN"_s, {u"1234"_s, u"00x4"_s}, u"Hexadecimal ISDN sub-address"_s);
    // Three digits after the 0x do not make whole octets.
    row("NSAP odd digits", u"NSAP"_s, {u"0x470"_s}, u"Hexadecimal NSAP address"_s);
    row("NSAP empty", u"NSAP"_s, {u"0x"_s}, u"Hexadecimal NSAP address"_s);
    row("NSAP over 20 octets", u"NSAP"_s, {u"0x" + repeated(u'a', 42)}, u"Hexadecimal NSAP address"_s);
    row("RT host missing", u"RT"_s, {u"10"_s, QString()}, u"Name of intermediate host (FQDN)"_s);
    row("RT label over 63 bytes", u"RT"_s, {u"10"_s, repeated(u'a', 64) + u".test"_s},
        u"Name of intermediate host (FQDN)"_s);
    row("X25 letters", u"X25"_s, {u"3110abc"_s}, u"PSDN address"_s);
    row("X25 under four digits", u"X25"_s, {u"311"_s}, u"PSDN address"_s);
    // The stated length is 4, but five octets follow.
    row("X25 generic data with wrong length", u"X25"_s, {u"\\# 4 0431323334"_s}, u"PSDN address"_s);
    // Generic data is typed into the first field, so its errors carry the first field's caption
    // even where the fault has nothing to do with a preference.
    row("RT generic data not hex", u"RT"_s, {u"\\# 2 zzzz"_s}, u"Preference value (0-32767)"_s);
    // Values whose wire form DNS cannot carry, or that other DNS software cannot parse.
    row("TXT over the record data limit", u"TXT"_s, {repeated(u'x', 63751)}, u"Text values"_s);
    // 65280 bytes fill 256 strings, and 65280 + 256 = 65536, one more than a 16-bit record length
    // can state.
    row("TXT over 65535 octets", u"TXT"_s, {repeated(u'x', 65280)}, u"Text values"_s);
    // Quoting the text as a single string does not get round the limit.
    row("TXT one quoted string over the limit", u"TXT"_s, {u'"' + repeated(u'x', 63751) + u'"'}, u"Text values"_s);
    row("SPF over the record data limit", u"SPF"_s, {repeated(u'x', 63751)}, u"The SPF data string"_s);
    row("MX label over 63 bytes", u"MX"_s, {u"10"_s, repeated(u'a', 64) + u".t.test"_s},
        u"Mail server host name (FQDN)"_s);
    // 254 characters take 256 octets on the wire, one too many.
    row("CNAME over 255 bytes", u"CNAME"_s, {longName(254)}, u"Alias name (FQDN)"_s);
    // The mailbox turns into the name "hm." plus 252 characters, which is 255 characters and 257
    // octets.
    row("SOA mailbox over 255 bytes", u"SOA"_s,
        {u"ns1.t.test"_s, u"hm@"_s + longName(252), u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s},
        u"Person responsible for zone (e-mail address)"_s);
    // Two digits per octet, so the stated length is right and only the size is at fault.
    row("ATMA generic data over the limit", u"ATMA"_s, {u"\\# 64001 "_s + repeated(u'0', 128002)},
        u"ATM address format (0=AESA, 1=E164)"_s);
    // The first four fields are valid and shared, so the fifth, the expression, is the one at
    // fault. Its first character is the delimiter, which must occur three times, and only the flag
    // i may follow.
    const QStringList naptr{u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s};
    row("NAPTR regexp without delimiters", u"NAPTR"_s, naptr + QStringList{u"y"_s}, u"Regular expression"_s);
    row("NAPTR regexp of one caret", u"NAPTR"_s, naptr + QStringList{u"^x"_s}, u"Regular expression"_s);
    row("NAPTR regexp with two delimiters", u"NAPTR"_s, naptr + QStringList{u"!a!b"_s}, u"Regular expression"_s);
    row("NAPTR regexp with four delimiters", u"NAPTR"_s, naptr + QStringList{u"!a!b!c!"_s}, u"Regular expression"_s);
    row("NAPTR regexp with a flag other than i", u"NAPTR"_s, naptr + QStringList{u"!a!b!g"_s}, u"Regular expression"_s);
    row("NAPTR regexp with a digit as delimiter", u"NAPTR"_s, naptr + QStringList{u"1a1b1"_s}, u"Regular expression"_s);
    // An escaped delimiter does not count, which leaves two here.
    row("NAPTR regexp with an escaped delimiter short", u"NAPTR"_s, naptr + QStringList{u"!a\\!b!"_s},
        u"Regular expression"_s);
    row("NAPTR flags with a sign", u"NAPTR"_s, {u"100"_s, u"10"_s, u"u!"_s, u"E2U+sip"_s, QString()}, u"Flags"_s);
}

void TestRecordDataCodec::valuesAtTheWireLimitsAreTaken_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("content");  // empty: not compared
    const QStringList naptr{u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s};
    // 63750 bytes fill exactly 250 strings, and 63750 + 250 = 64000, the most that is accepted.
    // The content is left out because the result is split; the row only shows that encode does not
    // throw.
    QTest::newRow("TXT of the largest record data") << u"TXT"_s << QStringList{repeated(u'x', 63750)} << QString();
    // Text typed as one quoted string is not split but goes out as it was typed.
    QTest::newRow("TXT one quoted string of the largest record data")
        << u"TXT"_s << QStringList{u'"' + repeated(u'x', 63750) + u'"'} << u'"' + repeated(u'x', 63750) + u'"';
    QTest::newRow("label of 63 bytes") << u"CNAME"_s << QStringList{repeated(u'a', 63) + u".t.test"_s}
                                       << repeated(u'a', 63) + u".t.test."_s;
    // 253 characters and the two extra octets make 255, the longest name DNS allows.
    QTest::newRow("name of 255 bytes") << u"CNAME"_s << QStringList{longName(253)} << longName(253) + u'.';
    QTest::newRow("NAPTR empty regexp") << u"NAPTR"_s << naptr + QStringList{QString(), u"sip.t.test"_s}
                                        << u"100 10 \"u\" \"E2U+sip\" \"\" sip.t.test."_s;
    QTest::newRow("NAPTR regexp ignoring case") << u"NAPTR"_s << naptr + QStringList{u"!^(.*)$!sip:\\1@t.test!i"_s}
                                                << u"100 10 \"u\" \"E2U+sip\" \"!^(.*)$!sip:\\\\1@t.test!i\" ."_s;
    // Of the four # characters one is escaped, so three count and the expression is valid. The
    // backslash is then doubled in the content.
    QTest::newRow("NAPTR regexp with an escaped delimiter")
        << u"NAPTR"_s << naptr + QStringList{u"#a\\#b#c#"_s} << u"100 10 \"u\" \"E2U+sip\" \"#a\\\\#b#c#\" ."_s;
}

void TestRecordDataCodec::valuesAtTheWireLimitsAreTaken() {
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    QFETCH(QString, content);
    // An exception from encode fails the row, so rows without content are tested by this call
    // alone.
    const QString encoded = RecordDataCodec::encode(type, fields);
    if (!content.isEmpty()) {
        QCOMPARE(encoded, content);
    }
}

void TestRecordDataCodec::malformedFieldsAreRefusedNamingTypeAndField() {
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    QFETCH(QString, caption);

    try {
        const QString content = RecordDataCodec::encode(type, fields);
        // QFAIL reports the content that was wrongly produced and returns from the slot.
        QFAIL(qPrintable(u"encoded as: "_s + content));
    } catch (const api::ApiError& error) {
        // The message must start with the type and quote the caption, for example MX record and
        // "Preference value (0-32767)". The words between and after are left open here.
        QVERIFY2(error.message().startsWith(type + u" record"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u'"' + caption + u'"'), qPrintable(error.message()));
    }
}

void TestRecordDataCodec::extraFieldsAreIgnoredAndMissingOnesAreEmpty() {
    // The component hands over all seven values; those beyond the type's fields are not data.
    const QStringList seven{u"10"_s, u"mx.t.test"_s, u"left"_s, u"over"_s, QString(), QString(), QString()};
    QCOMPARE(RecordDataCodec::encode(u"MX"_s, seven), u"10 mx.t.test."_s);
    // Fields that are not given count as empty: flags, service and expression become empty strings
    // and the replacement becomes the root.
    QCOMPARE(RecordDataCodec::encode(u"NAPTR"_s, {u"1"_s, u"2"_s}), u"1 2 \"\" \"\" \"\" ."_s);
    QCOMPARE(RecordDataCodec::encode(u"OPENPGPKEY"_s, {u"AQID"_s, u"ignored"_s}), u"AQID"_s);
}

// The stringBytes column lists the UTF-8 size of each string, not its number of characters.
void TestRecordDataCodec::longPlainTextIsSplitIntoStringsOf255Bytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("stringBytes");

    QTest::newRow("255 bytes fit one string") << repeated(u'a', 255) << QList<int>{255};
    QTest::newRow("256 bytes") << repeated(u'a', 256) << QList<int>{255, 1};
    // A 255th byte would cut the first é in half, so that string stops at 254. The next holds 127
    // characters of two bytes, 254, and the last 73 take 146.
    QTest::newRow("two-byte characters are not cut")
        << repeated(u'a', 254) + repeated(u'\u00e9', 200) << QList<int>{254, 254, 146};
    // 253 + 4 would be 257, so the first string ends early and the three characters, 12 bytes, go
    // into the second.
    QTest::newRow("four-byte characters are not cut")
        << repeated(u'a', 253) + u"\U0001F600\U0001F600\U0001F600"_s << QList<int>{253, 12};
    // In the content an escaped quote takes two characters, but it counts as the one byte it has
    // on the wire. The first string therefore takes 250 letters and five quotes.
    QTest::newRow("an escaped quote is one byte") << repeated(u'a', 250) + repeated(u'"', 10) << QList<int>{255, 5};
}

void TestRecordDataCodec::longPlainTextIsSplitIntoStringsOf255Bytes() {
    QFETCH(QString, text);
    QFETCH(QList<int>, stringBytes);

    const QString content = RecordDataCodec::encode(u"TXT"_s, {text});
    // Drops the outermost quotes and splits where one string closes and the next opens. This holds
    // for these texts; a text that itself contained quote, blank, quote would need a real parser.
    QStringList strings = content.mid(1, content.size() - 2).split(u"\" \""_s);
    QList<int> sizes;
    for (QString& string : strings) {
        // Undoes the one escape these texts produce, so that sizes are counted in wire bytes. A
        // text with backslashes would need those undone as well.
        string.replace(u"\\\""_s, u"\""_s);
        sizes.append(static_cast<int>(string.toUtf8().size()));
    }
    QCOMPARE(sizes, stringBytes);
    // Joined together, the strings must give the typed text, so nothing is lost or doubled at a
    // boundary.
    QCOMPARE(strings.join(QString()), text);
    // Several strings read back in master-file form, which goes back unchanged.
    QCOMPARE(RecordDataCodec::encode(u"TXT"_s, RecordDataCodec::decode(u"TXT"_s, content)), content);
}

// Typed fields -> content as PowerDNS 4.7 prints it (it refuses content in any other form) -> fields shown.
void TestRecordDataCodec::modernTypesTravelAndReadBack_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("shown");

    const auto row = [](const char* name, const QString& type, const QStringList& typed, const QString& content,
                        const QStringList& shown) { QTest::newRow(name) << type << typed << content << shown; };
    // 64 hex digits, the length of a SHA-256 digest of 32 octets.
    const QString sha256 = u"0123456789abcdef"_s.repeated(4);

    row("CAA issue", u"CAA"_s, {u"0"_s, u"issue"_s, u"ca.example.net"_s}, u"0 issue \"ca.example.net\""_s,
        {u"0"_s, u"issue"_s, u"ca.example.net"_s});
    row("CAA critical iodef", u"CAA"_s, {u"128"_s, u"iodef"_s, u"mailto:security@t.test"_s},
        u"128 iodef \"mailto:security@t.test\""_s, {u"128"_s, u"iodef"_s, u"mailto:security@t.test"_s});
    // A lone semicolon is a real value, meaning that no issuer is allowed, and goes inside the
    // quotes like any other text.
    row("CAA no issuer", u"CAA"_s, {u"0"_s, u"issuewild"_s, u";"_s}, u"0 issuewild \";\""_s,
        {u"0"_s, u"issuewild"_s, u";"_s});
    row("CAA empty value", u"CAA"_s, {u"0"_s, u"issue"_s, QString()}, u"0 issue \"\""_s,
        {u"0"_s, u"issue"_s, QString()});
    row("CAA value with quotes", u"CAA"_s, {u"0"_s, u"tbs"_s, u"a \"q\" b\\c"_s}, u"0 tbs \"a \\\"q\\\" b\\\\c\""_s,
        {u"0"_s, u"tbs"_s, u"a \"q\" b\\c"_s});
    // Unlike TXT, the CAA value is not made of strings of at most 255 bytes, so 300 letters stay
    // in one pair of quotes.
    row("CAA value over 255 bytes", u"CAA"_s, {u"0"_s, u"issue"_s, repeated(u'a', 300)},
        u"0 issue \""_s + repeated(u'a', 300) + u'"', {u"0"_s, u"issue"_s, repeated(u'a', 300)});
    row("DS SHA-1", u"DS"_s, {u"60485"_s, u"5"_s, u"1"_s, u"2BB183AF5F22588179A53B0A98631FAD1A292118"_s},
        u"60485 5 1 2bb183af5f22588179a53b0a98631fad1a292118"_s,
        {u"60485"_s, u"5"_s, u"1"_s, u"2bb183af5f22588179a53b0a98631fad1a292118"_s});
    // Blanks inside pasted hex are dropped, and the digits run together in the content.
    row("DS digest pasted in groups", u"DS"_s, {u"1"_s, u"13"_s, u"2"_s, u"01234567 89abcdef"_s.repeated(4)},
        u"1 13 2 "_s + sha256, {u"1"_s, u"13"_s, u"2"_s, sha256});
    row("TLSA SHA-256", u"TLSA"_s, {u"3"_s, u"1"_s, u"1"_s, sha256}, u"3 1 1 "_s + sha256,
        {u"3"_s, u"1"_s, u"1"_s, sha256});
    // Matching type 0 carries the data itself rather than a hash, so no fixed length applies and
    // two octets are enough.
    row("TLSA full data", u"TLSA"_s, {u"3"_s, u"0"_s, u"0"_s, u"3082"_s}, u"3 0 0 3082"_s,
        {u"3"_s, u"0"_s, u"0"_s, u"3082"_s});
    row("SSHFP SHA-256", u"SSHFP"_s, {u"4"_s, u"2"_s, sha256}, u"4 2 "_s + sha256, {u"4"_s, u"2"_s, sha256});
    row("SVCB service", u"SVCB"_s, {u"1"_s, u"svc.t.test"_s, u"alpn=h2,h3 port=8443 ipv4hint=192.0.2.1"_s},
        u"1 svc.t.test. alpn=h2,h3 port=8443 ipv4hint=192.0.2.1"_s,
        {u"1"_s, u"svc.t.test"_s, u"alpn=h2,h3 port=8443 ipv4hint=192.0.2.1"_s});
    // An alias has no parameters, and the content must then end after the target without a
    // trailing blank.
    row("SVCB alias", u"SVCB"_s, {u"0"_s, u"alias.t.test."_s, QString()}, u"0 alias.t.test."_s,
        {u"0"_s, u"alias.t.test"_s, QString()});
    // The parameters are sorted by key number and the names inside mandatory are sorted too. Key
    // names become lower case, the address is shortened, alpn loses its quotes, and ech and the
    // generic key gain them.
    row("HTTPS parameters put in the server's order and spelling", u"HTTPS"_s,
        {u"1"_s, u"."_s,
         u"ipv6hint=2001:0DB8::1 ech=AEX+DQ== ALPN=\"h2\" mandatory=port,alpn key65333=foo no-default-alpn"_s},
        u"1 . mandatory=alpn,port alpn=h2 no-default-alpn ech=\"AEX+DQ==\" ipv6hint=2001:db8::1 key65333=\"foo\""_s,
        {u"1"_s, u"."_s,
         u"mandatory=alpn,port alpn=h2 no-default-alpn ech=\"AEX+DQ==\" ipv6hint=2001:db8::1 key65333=\"foo\""_s});
    // Key 3 is port, so the number is replaced by the name on encoding.
    row("HTTPS known key by number", u"HTTPS"_s, {u"1"_s, u"."_s, u"key3=443"_s}, u"1 . port=443"_s,
        {u"1"_s, u"."_s, u"port=443"_s});
    // The word auto takes the place of an address and must pass the address check unchanged.
    row("HTTPS automatic hints", u"HTTPS"_s, {u"1"_s, u"."_s, u"ipv4hint=auto ipv6hint=auto"_s},
        u"1 . ipv4hint=auto ipv6hint=auto"_s, {u"1"_s, u"."_s, u"ipv4hint=auto ipv6hint=auto"_s});
    row("HTTPS generic value with a quote", u"HTTPS"_s, {u"1"_s, u"."_s, u"key65333=\"a\\\"b c\""_s},
        u"1 . key65333=\"a\\\"b c\""_s, {u"1"_s, u"."_s, u"key65333=\"a\\\"b c\""_s});
    row("URI", u"URI"_s, {u"10"_s, u"1"_s, u"https://www.t.test/path"_s}, u"10 1 \"https://www.t.test/path\""_s,
        {u"10"_s, u"1"_s, u"https://www.t.test/path"_s});
    row("DNAME", u"DNAME"_s, {u"other.test"_s}, u"other.test."_s, {u"other.test"_s});
}

void TestRecordDataCodec::modernTypesTravelAndReadBack() {
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, content);
    QFETCH(QStringList, shown);

    QCOMPARE(RecordDataCodec::encode(type, typed), content);
    QCOMPARE(RecordDataCodec::decode(type, content), shown);
    QCOMPARE(RecordDataCodec::encode(type, shown), content);
    // These types go by their own name on the server, so none of them needs a TYPE number.
    QCOMPARE(RecordDataCodec::serverTypeName(type), type);
}

// Content as PowerDNS prints what a zone file gave it: an unchanged save must not change it.
void TestRecordDataCodec::modernTypesFromTheServerSurvive_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("fields");

    const auto row = [](const char* name, const QString& type, const QString& content, const QStringList& fields) {
        QTest::newRow(name) << type << content << fields;
    };
    // Several strings stay together in the value field in quoted form, because merging them would
    // change the content.
    row("CAA several strings", u"CAA"_s, u"0 issue \"a\" \"b\""_s, {u"0"_s, u"issue"_s, u"\"a\" \"b\""_s});
    row("CAA decimal escapes", u"CAA"_s, u"0 tbs \"caf\\195\\169\""_s, {u"0"_s, u"tbs"_s, u"\"caf\\195\\169\""_s});
    // The blanks at both ends belong to the value, and the quotes keep them visible.
    row("CAA padded value", u"CAA"_s, u"0 issue \" x \""_s, {u"0"_s, u"issue"_s, u"\" x \""_s});
    // The tag keeps its capitals; lower-casing it would rewrite the record on an unchanged save.
    row("CAA tag in capitals", u"CAA"_s, u"0 Issue \"x\""_s, {u"0"_s, u"Issue"_s, u"x"_s});
    row("SVCB generic key", u"HTTPS"_s, u"1 . alpn=h2,h3 no-default-alpn key65333=\"foo\""_s,
        {u"1"_s, u"."_s, u"alpn=h2,h3 no-default-alpn key65333=\"foo\""_s});
    row("SVCB with a quoted blank", u"SVCB"_s, u"2 svc.t.test. key7=\"a b\""_s,
        {u"2"_s, u"svc.t.test"_s, u"key7=\"a b\""_s});
    row("URI with escapes", u"URI"_s, u"1 1 \"ftp://a\\\"b\""_s, {u"1"_s, u"1"_s, u"ftp://a\"b"_s});
    row("TLSA full data", u"TLSA"_s, u"3 1 0 0123456789abcdef"_s, {u"3"_s, u"1"_s, u"0"_s, u"0123456789abcdef"_s});
}

void TestRecordDataCodec::modernTypesFromTheServerSurvive() {
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(QStringList, fields);

    const QStringList decoded = RecordDataCodec::decode(type, content);
    QCOMPARE(decoded, fields);
    QCOMPARE(RecordDataCodec::encode(type, decoded), content);
}

void TestRecordDataCodec::badModernValuesAreRefusedNamingTheField_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("why");  // part of the message

    const auto row = [](const char* name, const QString& type, const QStringList& fields, const QString& caption,
                        const QString& why) { QTest::newRow(name) << type << fields << caption << why; };
    // The captions are spelled out once here because they must equal the codec's field labels
    // exactly.
    const QString caaFlags = u"Flags (0-255, 128 = critical)"_s;
    const QString caaTag = u"Property tag (issue, issuewild, iodef)"_s;
    const QString digest = u"Digest (hexadecimal)"_s;
    const QString tlsaData = u"Certificate association data (hexadecimal)"_s;
    const QString fingerprint = u"Fingerprint (hexadecimal)"_s;
    const QString params = u"Service parameters (key=value ...)"_s;
    const QString svcbTarget = u"Target name (FQDN, . = this name)"_s;
    // 40 hex digits, the length of a SHA-1 digest. Adding 24 more gives 64, the length of a
    // SHA-256 digest.
    const QString sha1 = u"0123456789"_s.repeated(4);

    row("CAA flags above 255", u"CAA"_s, {u"256"_s, u"issue"_s, u"ca.test"_s}, caaFlags, u"0 to 255"_s);
    row("CAA flags missing", u"CAA"_s, {QString(), u"issue"_s, u"ca.test"_s}, caaFlags, u"required"_s);
    row("CAA tag with a space", u"CAA"_s, {u"0"_s, u"is sue"_s, u"ca.test"_s}, caaTag, u"letters and digits"_s);
    row("CAA tag with a hyphen", u"CAA"_s, {u"0"_s, u"is-sue"_s, u"ca.test"_s}, caaTag, u"letters and digits"_s);
    row("CAA tag missing", u"CAA"_s, {u"0"_s, QString(), u"ca.test"_s}, caaTag, u"required"_s);
    row("DS key tag above 65535", u"DS"_s, {u"65536"_s, u"8"_s, u"1"_s, sha1}, u"Key tag (0-65535)"_s, u"0 to 65535"_s);
    row("DS algorithm above 255", u"DS"_s, {u"1"_s, u"256"_s, u"1"_s, sha1}, u"Algorithm (0-255)"_s, u"0 to 255"_s);
    row("DS digest type negative", u"DS"_s, {u"1"_s, u"8"_s, u"-1"_s, sha1}, u"Digest type (0-255)"_s, u"0 to 255"_s);
    // Digest type 9 leaves the odd digit as the fault under test. With type 1 the text would also
    // miss the required 40 digits.
    row("DS odd-length digest", u"DS"_s, {u"1"_s, u"8"_s, u"9"_s, u"abc"_s}, digest, u"odd number"_s);
    row("DS digest not hex", u"DS"_s, {u"1"_s, u"8"_s, u"9"_s, u"abcg"_s}, digest, u"not hexadecimal"_s);
    row("DS digest missing", u"DS"_s, {u"1"_s, u"8"_s, u"1"_s, QString()}, digest, u"required"_s);
    // 64 digits are valid hex, but digest type 1 calls for 40, and the message has to state that
    // number.
    row("DS SHA-1 digest of SHA-256 length", u"DS"_s, {u"1"_s, u"8"_s, u"1"_s, sha1 + u"012345678901234567890123"_s},
        digest, u"has 40"_s);
    row("TLSA usage above 255", u"TLSA"_s, {u"300"_s, u"1"_s, u"1"_s, sha1}, u"Certificate usage (0-255)"_s,
        u"0 to 255"_s);
    row("TLSA odd-length data", u"TLSA"_s, {u"3"_s, u"1"_s, u"0"_s, u"abc"_s}, tlsaData, u"odd number"_s);
    // Matching type 2 stands for SHA-512, which takes 128 digits; 40 + 24 gives only 64.
    row("TLSA SHA-512 of SHA-256 length", u"TLSA"_s, {u"3"_s, u"1"_s, u"2"_s, sha1 + sha1.left(24)}, tlsaData,
        u"has 128"_s);
    row("SSHFP fingerprint type above 255", u"SSHFP"_s, {u"4"_s, u"999"_s, sha1}, u"Fingerprint type (0-255)"_s,
        u"0 to 255"_s);
    row("SSHFP odd-length fingerprint", u"SSHFP"_s, {u"4"_s, u"0"_s, u"abc"_s}, fingerprint, u"odd number"_s);
    row("SSHFP SHA-1 fingerprint too short", u"SSHFP"_s, {u"4"_s, u"1"_s, u"abcd"_s}, fingerprint, u"has 40"_s);
    row("SVCB priority above 65535", u"SVCB"_s, {u"65536"_s, u"."_s, QString()},
        u"Priority value (0-65535, 0 = alias)"_s, u"0 to 65535"_s);
    row("SVCB empty target", u"SVCB"_s, {u"1"_s, QString(), u"alpn=h2"_s}, svcbTarget, u"required"_s);
    row("HTTPS target with blanks", u"HTTPS"_s, {u"1"_s, u"a b.test"_s, QString()}, svcbTarget, u"blanks"_s);
    // Priority 0 makes the record an alias, which cannot carry parameters, so the fault is
    // reported on the parameters and not on the priority.
    row("HTTPS alias with parameters", u"HTTPS"_s, {u"0"_s, u"alias.test"_s, u"alpn=h2"_s}, params, u"priority 0"_s);
    row("HTTPS unknown key", u"HTTPS"_s, {u"1"_s, u"."_s, u"foo=bar"_s}, params, u"no such key"_s);
    // The duplicate is only visible once key3 has been recognised as port, so the check has to
    // compare keys, not spellings.
    row("HTTPS key twice", u"HTTPS"_s, {u"1"_s, u"."_s, u"port=1 key3=2"_s}, params, u"twice"_s);
    row("HTTPS port above 65535", u"HTTPS"_s, {u"1"_s, u"."_s, u"port=65536"_s}, params, u"0 to 65535"_s);
    row("HTTPS value missing", u"HTTPS"_s, {u"1"_s, u"."_s, u"alpn"_s}, params, u"value is required"_s);
    row("HTTPS no-default-alpn with a value", u"HTTPS"_s, {u"1"_s, u"."_s, u"no-default-alpn=x"_s}, params,
        u"no value"_s);
    row("HTTPS bad IPv4 hint", u"HTTPS"_s, {u"1"_s, u"."_s, u"ipv4hint=192.0.2.300"_s}, params, u"ipv4hint"_s);
    row("HTTPS bad IPv6 hint", u"HTTPS"_s, {u"1"_s, u"."_s, u"ipv6hint=2001:db8::zz"_s}, params, u"IPv6"_s);
    row("HTTPS ech not base64", u"HTTPS"_s, {u"1"_s, u"."_s, u"ech=\"not base64!\""_s}, params, u"base64"_s);
    // The quote is never closed, so the end of the value cannot be determined.
    row("HTTPS unclosed quote", u"HTTPS"_s, {u"1"_s, u"."_s, u"key9=\"open"_s}, params, u"closing quote"_s);
    // 65535 is the reserved top key number and is refused, unlike key65333 in the round trips.
    row("HTTPS reserved key", u"HTTPS"_s, {u"1"_s, u"."_s, u"key65535=x"_s}, params, u"no such key"_s);
    row("URI empty target", u"URI"_s, {u"1"_s, u"1"_s, QString()}, u"Target URI"_s, u"required"_s);
    // Longer than a record can hold and still be served.
    row("CAA value over the record limit", u"CAA"_s, {u"0"_s, u"issue"_s, u"c"_s.repeated(64001)}, u"Property value"_s,
        u"more than the 64000"_s);
    // The prefix adds 10 characters to the 64000, so the target exceeds the limit by itself.
    row("URI target over the record limit", u"URI"_s, {u"1"_s, u"1"_s, u"https://a/"_s + u"p"_s.repeated(64000)},
        u"Target URI"_s, u"more than the 64000"_s);
    // The message has to point to %20, the form in which a URI can carry a blank.
    row("URI target with a blank", u"URI"_s, {u"1"_s, u"1"_s, u"https://a b"_s}, u"Target URI"_s, u"%20"_s);
    row("URI weight above 65535", u"URI"_s, {u"1"_s, u"70000"_s, u"https://a"_s}, u"Weight value (0-65535)"_s,
        u"0 to 65535"_s);
    row("DNAME empty target", u"DNAME"_s, {QString()}, u"Target name (FQDN)"_s, u"required"_s);
}

void TestRecordDataCodec::badModernValuesAreRefusedNamingTheField() {
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    QFETCH(QString, caption);
    QFETCH(QString, why);

    try {
        const QString content = RecordDataCodec::encode(type, fields);
        QFAIL(qPrintable(u"encoded as: "_s + content));
    } catch (const api::ApiError& error) {
        // Stricter than the check for the older types: the caption must follow the type directly,
        // as in CAA record, field "Property value".
        QVERIFY2(error.message().startsWith(type + u" record, field \""_s + caption + u'"'),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        // The outcome must be Refused, so that a caller can tell bad input from other kinds of
        // failure.
        QCOMPARE(error.outcome(), api::ApiError::Outcome::Refused);
    }
}

QTEST_GUILESS_MAIN(TestRecordDataCodec)
#include "tst_recorddatacodec.moc"
