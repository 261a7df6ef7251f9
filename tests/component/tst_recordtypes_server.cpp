/*
 * Drives the component's API connection against a real PowerDNS server and compares three views of
 * a record: the fields entered, the fields read back after a save, and the line dig prints. A save
 * goes from GetZone through Add or SetValues to UpdateZone, and its effect is checked with a fresh
 * GetZone, a query or a whole-zone listing. Two tests work on data loaded straight from a zone
 * file, one of them bypassing the connection and sending the codec's output over HTTP itself. The
 * server and the connection are shared by the tests, so initTestCase has to succeed first, and
 * records saved into types.test stay there for later rows.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "api/TConnection.h"
#include "component/PowerDnsComponent.h"
#include "component/codec/RecordDataCodec.h"
#include "component/transport/HttpClient.h"
#include "platform/ComRuntime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace componenttest;
using component::RecordDataCodec;

// Every record type of the catalogue through the component and a real pdns_server, checked by what `dig` answers.
class TestRecordTypesServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs a slot with its _data slot by name: the _data slot fills the table once, then
    // the test slot runs once per row. Renaming one without the other breaks the pair, and QFETCH
    // then finds no data.
    void addedRecordReadsBackAndIsServed_data();
    void addedRecordReadsBackAndIsServed();
    void fieldsThatCannotBeEncodedNeverReachTheServer();
    void badValuesOfNewTypesNeverReachTheServer_data();
    void badValuesOfNewTypesNeverReachTheServer();
    void unchangedSaveOfAwkwardDataLosesNothing();
    void reencodedContentIsWhatTheServerHolds();
    void valuesDnsCannotCarryNeverReachTheServer_data();
    void valuesDnsCannotCarryNeverReachTheServer();
    void valuesAtTheLimitsAreServed_data();
    void valuesAtTheLimitsAreServed();

private:
    QStringList servedRecords(const QString& zone) const;
    QJsonObject zoneJson(const QString& zone) const;

    // Declared before m_connection, so it is destroyed after it and outlives the connection that
    // talks to it.
    PdnsServer m_server;
    api::TConnection m_connection;
};

namespace {

// The zones differ in how long their contents live. types.test is loaded once in initTestCase and
// collects records from row to row, limits.test is loaded again for each row, and awk.test is
// loaded again by each test that uses it.
const QString TypesZone = u"types.test"_s;
const QString LimitsZone = u"limits.test"_s;
const QString AwkwardZone = u"awk.test"_s;

const QString TypesZoneText =
    uR"($TTL 3600
@      IN SOA ns1.types.test. hostmaster.types.test. 2024010101 10800 3600 604800 300
@      IN NS  ns1.types.test.
ns1    IN A   192.0.2.1
)"_s;

// Data that a careless codec would change on the way back: several strings, quotes, backslashes and a string of
// more than 255 bytes in TXT, LOC, NAPTR with a regular expression, SRV, generic data, and types outside the
// catalogue.
QString awkwardZoneText() {
    // In a raw literal the backslashes reach the server as written, so the escapes here are those
    // of the zone file, not of C++. The literal ends at the first closing parenthesis directly
    // followed by a quote, so a record added here must not contain that pair. The replace at the
    // end is case-sensitive: it fills in the 300 letters for LONG and leaves the owner name "long"
    // alone.
    return uR"($TTL 3600
@         IN SOA ns1.awk.test. host\.master.awk.test. 2024010101 7200 900 1209600 300
@         IN NS  ns1.awk.test.
ns1       IN A   192.0.2.53
multi     IN TXT "first string" "second string" "third"
quotes    IN TXT "say \"hi\"" "back\\slash"
long      IN TXT "LONG"
spaced    IN TXT "a"    "b"
plain     IN TXT plainword
escapes   IN TXT "caf\195\169 \065 \~"
empty     IN TXT ""
spf       IN SPF "v=spf1 ip4:192.0.2.0/24 -all"
loc       IN LOC 52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m
shortloc  IN LOC 52 22 N 4 53 E 10m
naptr     IN NAPTR 100 10 "u" "E2U+sip" "!^\\+1(.*)$!sip:\\1@awk.test!" .
naptr2    IN NAPTR 102 10 "S" "SIP+D2T" "" _sip._tcp.awk.test.
srv       IN SRV 10 60 5060 sip.awk.test.
_sip._tcp IN SRV 0 0 5060 .
hinfo     IN HINFO "Intel x86" "Linux 6"
rp        IN RP  john\.doe.awk.test. txt.awk.test.
mx        IN MX  10 MX.Awk.Test.
caa       IN CAA 0 issue "ca.example.net"
ds        IN DS  60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118
tlsa      IN TLSA 3 1 1 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
caa2      IN CAA 0 tbs "a \"q\" b\\c \195\169"
caa3      IN CAA 128 issue "a" "b"
sshfp     IN SSHFP 4 2 0123456789ABCDEF 0123456789abcdef0123456789abcdef0123456789abcdef
svcb      IN SVCB 1 svc.awk.test. port=8443 alpn=h2,h3 ipv4hint=192.0.2.1 key65333="a b"
svcb0     IN SVCB 0 alias.awk.test.
@         IN HTTPS 1 . alpn=h2 ipv6hint=2001:db8::1 ech="AEX+DQ==" mandatory=alpn no-default-alpn
uri       IN URI 10 1 "https://www.awk.test/path?q=\"x\""
pgp       IN OPENPGPKEY AQID
generic   IN TYPE65226 \# 3 abcdef
atma      IN TYPE34 \# 21 0047000580ffff0000003210999911112222333344
x25       IN TYPE19 \# 13 0c333131303631373030393536
rt        IN TYPE21 \# 18 000a0572656c61790361776b047465737400
odd       IN TYPE34 \# 3 abcdef
)"_s.replace(u"LONG"_s, QString(300, u'b'));
}

// A relative name of this many characters in labels of 63 letters: it takes two octets more on the wire.
QString longName(int characters) {
    // Whole labels are added until the name is long enough, then it is cut. For 253 that gives
    // three full labels with their dots (192 characters) and a last label of 61 letters. The two
    // extra octets are the first label's length and the root's zero octet, so 253 characters make
    // 255 octets, the most a DNS name may have. A multiple of 64 would leave a trailing dot and
    // break that sum.
    QString name;
    while (name.size() < characters) {
        name += QString(63, u'a') + u'.';
    }
    return name.left(characters);
}

// The first four NAPTR fields: order, preference, flags and service. Rows append the regular
// expression as the fifth and, where it matters, the replacement as the sixth.
const QStringList NaptrStart{u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s};

// The serial is the one thing a save may change on purpose.
QStringList withoutSerial(QStringList records) {
    // The group keeps everything up to and including the two SOA names, and only the digits after
    // them are replaced. The refresh, retry, expire and minimum values stay in the line, so a
    // change to one of them still fails a comparison.
    static const QRegularExpression soaSerial(uR"(( IN SOA \S+ \S+ )\d+)"_s);
    for (QString& record : records) {
        record.replace(soaSerial, u"\\1SERIAL"_s);
    }
    return records;
}

// Hexadecimal data as dig prints it: in capitals, a blank after every 56 digits.
QString digHex(const QString& hex) {
    QStringList groups;
    // A SHA-256 digest has 64 digits, so it comes out as a group of 56, a blank and a group of 8.
    // mid() simply returns the shorter rest for the last group, and empty input gives an empty
    // string.
    for (qsizetype i = 0; i < hex.size(); i += 56) {
        groups.append(hex.mid(i, 56).toUpper());
    }
    return groups.join(u' ');
}

}  // namespace

void TestRecordTypesServer::initTestCase() {
    QString error;
    // QVERIFY2 returns from the function when it fails, so the later steps can rely on a running
    // server with types.test loaded. The address, port and key for InitConnection are read from
    // that running server.
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(TypesZone, TypesZoneText, u"0"_s, &error), qPrintable(error));
    component::registerPowerDnsComponent();
    platform::ComRuntime::joinApartment();
    m_connection.InitConnection(m_server.address(), m_server.apiPort(), m_server.apiKey());
}

void TestRecordTypesServer::cleanupTestCase() {
    // Undoes the setup in reverse: the connection is closed while the apartment is still joined
    // and the component is still registered.
    m_connection.Disconnect();
    platform::ComRuntime::leaveApartment();
    component::unregisterPowerDnsComponent();
}

QStringList TestRecordTypesServer::servedRecords(const QString& zone) const {
    // With the serial masked, two listings of a zone can be compared as a whole. A record lost,
    // added or altered anywhere in the zone then shows up, not just a change at the name under
    // test.
    return withoutSerial(m_server.digAxfrOrList(zone));
}

QJsonObject TestRecordTypesServer::zoneJson(const QString& zone) const {
    component::HttpRequest request;
    request.method = "GET";
    // The API is given the zone name in its absolute form, hence the final dot that the zone
    // constants lack.
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Accept: application/json"};
    const component::HttpResponse response = component::HttpClient::perform(request);
    if (response.status != 200) {
        // A failed request yields an empty object rather than an error. The caller then sees no
        // rrsets at all, so it has to check how many it got, as
        // reencodedContentIsWhatTheServerHolds does.
        return {};
    }
    return QJsonDocument::fromJson(response.body).object();
}

void TestRecordTypesServer::addedRecordReadsBackAndIsServed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    // "typed" is what a user enters, "shown" is what the fields must hold after a save and a fresh
    // read, and "served" is one answer line of dig. They are separate columns because the three
    // spellings often differ, for instance in letter case, quoting or the final dot of a name.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("served");

    const auto row = [](const QString& label, const QString& type, const QStringList& typed, const QStringList& shown,
                        const QString& served) {
        // An empty label puts the record at the zone's own name. The row title joins type and
        // label, which keeps the several LOC, TXT, A6 and HTTPS rows apart in the test output.
        const QString name = label.isEmpty() ? TypesZone : label + u'.' + TypesZone;
        QTest::addRow("%s %s", qPrintable(type), qPrintable(label)) << name << type << typed << shown << served;
    };
    row(u"a"_s, u"A"_s, {u"192.0.2.10"_s}, {u"192.0.2.10"_s}, u"192.0.2.10"_s);
    row(u"a6"_s, u"A6"_s, {u"64"_s, u"::1:2:3:4"_s, u"prefix.types.test"_s},
        {u"64"_s, u"::1:2:3:4"_s, u"prefix.types.test"_s}, u"64 ::1:2:3:4 prefix.types.test."_s);
    row(u"aaaa"_s, u"AAAA"_s, {u"2001:DB8:0:0::1"_s}, {u"2001:db8::1"_s}, u"2001:db8::1"_s);
    row(u"afsdb"_s, u"AFSDB"_s, {u"1"_s, u"afs.types.test"_s}, {u"1"_s, u"afs.types.test"_s}, u"1 afs.types.test."_s);
    // The dots are only grouping: they are gone and the digits are in lower case both in the field
    // read back and in dig's answer.
    row(u"atma"_s, u"ATMA"_s, {u"0"_s, u"47.0005.80FFFF0000003210999911112222333344"_s},
        {u"0"_s, u"47000580ffff0000003210999911112222333344"_s}, u"47000580ffff0000003210999911112222333344"_s);
    row(u"cname"_s, u"CNAME"_s, {u"www.types.test"_s}, {u"www.types.test"_s}, u"www.types.test."_s);
    row(u"dname"_s, u"DNAME"_s, {u"other.test."_s}, {u"other.test"_s}, u"other.test."_s);
    row(u"hinfo"_s, u"HINFO"_s, {u"Intel x86"_s, u"Linux \"6\""_s}, {u"Intel x86"_s, u"Linux \"6\""_s},
        u"\"Intel x86\" \"Linux \\\"6\\\"\""_s);
    row(u"isdn"_s, u"ISDN"_s, {u"150862028003217"_s, u"004"_s}, {u"150862028003217"_s, u"004"_s},
        u"\"150862028003217\" \"004\""_s);
    // The same sizes have two spellings. The fields show two decimals (1.00m, 10000.00m), while
    // dig prints whole metres without them (1m, 10000m), and only the altitude has decimals in
    // both.
    row(u"loc"_s, u"LOC"_s, {u"52 22 23 N"_s, u"4 53 32 E"_s, u"-2m"_s, u"1m"_s, u"10000m"_s, u"10m"_s},
        {u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s},
        u"52 22 23.000 N 4 53 32.000 E -2.00m 1m 10000m 10m"_s);
    row(u"mb"_s, u"MB"_s, {u"mail.types.test"_s}, {u"mail.types.test"_s}, u"mail.types.test."_s);
    row(u"mg"_s, u"MG"_s, {u"member@types.test"_s}, {u"member@types.test"_s}, u"member.types.test."_s);
    row(u"minfo"_s, u"MINFO"_s, {u"john.doe@types.test"_s, u"errors@types.test"_s},
        {u"john.doe@types.test"_s, u"errors@types.test"_s}, u"john\\.doe.types.test. errors.types.test."_s);
    row(u"mr"_s, u"MR"_s, {u"new@types.test"_s}, {u"new@types.test"_s}, u"new.types.test."_s);
    row(u"mx"_s, u"MX"_s, {u"10"_s, u"mx.types.test"_s}, {u"10"_s, u"mx.types.test"_s}, u"10 mx.types.test."_s);
    // The replacement is left empty here and comes back as ".", the root name, because the record
    // cannot go without that field. Each backslash of the expression is doubled in dig's output
    // and single in the fields.
    row(u"naptr"_s, u"NAPTR"_s, {u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s, u"!^\\+1(.*)$!sip:\\1@types.test!"_s, {}},
        {u"100"_s, u"10"_s, u"u"_s, u"E2U+sip"_s, u"!^\\+1(.*)$!sip:\\1@types.test!"_s, u"."_s},
        u"100 10 \"u\" \"E2U+sip\" \"!^\\\\+1(.*)$!sip:\\\\1@types.test!\" ."_s);
    // types.test already has an NS record of its own, so the save has to add to an existing set,
    // and dig answers with more than one line.
    row(QString(), u"NS"_s, {u"ns2.types.test"_s}, {u"ns2.types.test"_s}, u"ns2.types.test."_s);
    row(u"nsap"_s, u"NSAP"_s, {u"0x47.0005.80.005a00.0000.0001.e133.ffffff000161.00"_s},
        {u"0x47000580005a0000000001e133ffffff00016100"_s}, u"0x47000580005a0000000001e133ffffff00016100"_s);
    row(u"ptr"_s, u"PTR"_s, {u"host.types.test"_s}, {u"host.types.test"_s}, u"host.types.test."_s);
    row(u"rp"_s, u"RP"_s, {u"admin@types.test"_s, u"info.types.test"_s}, {u"admin@types.test"_s, u"info.types.test"_s},
        u"admin.types.test. info.types.test."_s);
    row(u"rt"_s, u"RT"_s, {u"10"_s, u"relay.types.test"_s}, {u"10"_s, u"relay.types.test"_s},
        u"10 relay.types.test."_s);
    row(u"_sip._tcp"_s, u"SRV"_s, {u"0"_s, u"5"_s, u"5060"_s, u"sip.types.test"_s},
        {u"0"_s, u"5"_s, u"5060"_s, u"sip.types.test"_s}, u"0 5 5060 sip.types.test."_s);
    row(u"spf"_s, u"SPF"_s, {u"v=spf1 -all"_s}, {u"v=spf1 -all"_s}, u"\"v=spf1 -all\""_s);
    row(u"txt"_s, u"TXT"_s, {u"say \"hello\" \\o/"_s}, {u"say \"hello\" \\o/"_s}, u"\"say \\\"hello\\\" \\\\o/\""_s);
    // One DNS character string holds at most 255 bytes, so 300 letters are stored as strings of
    // 255 and 45. The field then reads back as two quoted strings, not as the single run that was
    // typed.
    row(u"longtxt"_s, u"TXT"_s, {QString(300, u'x')},
        {u"\""_s + QString(255, u'x') + u"\" \""_s + QString(45, u'x') + u'"'},
        u"\""_s + QString(255, u'x') + u"\" \""_s + QString(45, u'x') + u'"');
    // The last three sizes are left empty and come back as 1.00m, 10000.00m and 10.00m, the
    // defaults of the LOC format. At zero the fields read S and W while dig prints N and E for the
    // same record.
    row(u"equator"_s, u"LOC"_s, {u"0 0 0 N"_s, u"0 0 0 E"_s, u"0m"_s, {}, {}, {}},
        {u"0 0 0.000 S"_s, u"0 0 0.000 W"_s, u"0.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s},
        u"0 0 0.000 N 0 0 0.000 E 0.00m 1m 10000m 10m"_s);
    // Minutes and seconds may be omitted on entry: "1 N" reads back as 1 0 0.000 N. The longitude
    // is the same position in two spellings, 54 minutes 60.000 seconds in the field and 55 minutes
    // 0.000 seconds from dig.
    row(u"west"_s, u"LOC"_s, {u"1 N"_s, u"179 55 0 W"_s, u"0m"_s, {}, {}, {}},
        {u"1 0 0.000 N"_s, u"179 54 60.000 W"_s, u"0.00m"_s, u"1.00m"_s, u"10000.00m"_s, u"10.00m"_s},
        u"1 0 0.000 N 179 55 0.000 W 0.00m 1m 10000m 10m"_s);
    // With a prefix length of 0 the address is complete, so there is no prefix name: the third
    // field stays empty both ways and dig prints only two values.
    row(u"a6zero"_s, u"A6"_s, {u"0"_s, u"2001:db8::1"_s, {}}, {u"0"_s, u"2001:db8::1"_s, {}}, u"0 2001:db8::1"_s);
    // The first field selects the address format. With 1 the address is a number whose leading
    // plus is dropped from the field read back, but dig prints it again.
    row(u"e164"_s, u"ATMA"_s, {u"1"_s, u"+358400123456"_s}, {u"1"_s, u"358400123456"_s}, u"+358400123456"_s);
    row(u"isdnonly"_s, u"ISDN"_s, {u"150862028003217"_s, {}}, {u"150862028003217"_s, {}}, u"\"150862028003217\""_s);
    row(u"x25"_s, u"X25"_s, {u"311061700956"_s}, {u"311061700956"_s}, u"\"311061700956\""_s);
    const QString sha256 = u"0123456789abcdef"_s.repeated(4);
    row(QString(), u"CAA"_s, {u"0"_s, u"issue"_s, u"ca.example.net"_s}, {u"0"_s, u"issue"_s, u"ca.example.net"_s},
        u"0 issue \"ca.example.net\""_s);
    row(u"caa"_s, u"CAA"_s, {u"128"_s, u"iodef"_s, u"mailto:sec@types.test"_s},
        {u"128"_s, u"iodef"_s, u"mailto:sec@types.test"_s}, u"128 iodef \"mailto:sec@types.test\""_s);
    // The digest is entered in capitals, shown in lower case and printed by dig in capitals. Its
    // 40 digits fit into one group, so digHex is not needed as it is for the 64 digits of the next
    // two rows.
    row(u"ds"_s, u"DS"_s, {u"60485"_s, u"5"_s, u"1"_s, u"2BB183AF5F22588179A53B0A98631FAD1A292118"_s},
        {u"60485"_s, u"5"_s, u"1"_s, u"2bb183af5f22588179a53b0a98631fad1a292118"_s},
        u"60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118"_s);
    row(u"_443._tcp.www"_s, u"TLSA"_s, {u"3"_s, u"1"_s, u"1"_s, sha256}, {u"3"_s, u"1"_s, u"1"_s, sha256},
        u"3 1 1 "_s + digHex(sha256));
    row(u"sshfp"_s, u"SSHFP"_s, {u"4"_s, u"2"_s, sha256}, {u"4"_s, u"2"_s, sha256}, u"4 2 "_s + digHex(sha256));
    // The parameters are entered with port first but come back with alpn first, both in the field
    // and from dig, which also puts the alpn list in quotes.
    row(u"_8443._foo.api"_s, u"SVCB"_s, {u"1"_s, u"svc.types.test"_s, u"port=8443 alpn=h2,h3"_s},
        {u"1"_s, u"svc.types.test"_s, u"alpn=h2,h3 port=8443"_s}, u"1 svc.types.test. alpn=\"h2,h3\" port=8443"_s);
    row(u"www"_s, u"HTTPS"_s, {u"1"_s, u"."_s, u"alpn=h2 ipv4hint=192.0.2.10"_s},
        {u"1"_s, u"."_s, u"alpn=h2 ipv4hint=192.0.2.10"_s}, u"1 . alpn=\"h2\" ipv4hint=192.0.2.10"_s);
    row(u"alias"_s, u"HTTPS"_s, {u"0"_s, u"www.types.test"_s, QString()}, {u"0"_s, u"www.types.test"_s, QString()},
        u"0 www.types.test."_s);
    row(u"_http._tcp"_s, u"URI"_s, {u"10"_s, u"1"_s, u"https://www.types.test/"_s},
        {u"10"_s, u"1"_s, u"https://www.types.test/"_s}, u"10 1 \"https://www.types.test/\""_s);
}

void TestRecordTypesServer::addedRecordReadsBackAndIsServed() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, served);

    const auto zone = m_connection.GetZone(TypesZone);
    zone->get_Records()->Add(name, type, sixFrom(typed));
    m_connection.UpdateZone(zone, api::UpdateAllChanges);

    // The zone is fetched again so that the comparison is made with what the server stored, not
    // with the object that was just filled in.
    const auto fresh = m_connection.GetZone(TypesZone);
    const qint32 index = indexOf(fresh, name, type, shown.first());
    // The index has to be checked before get_Item uses it. On failure the message lists the whole
    // zone, which shows how the record was stored instead.
    QVERIFY2(index >= 0, qPrintable(describe(fresh).join(u'\n')));
    const auto record = fresh->get_Records()->get_Item(index);
    QCOMPARE(record->get_Type(), type);
    QCOMPARE(fieldsOf(record), shown);
    const QStringList answers = m_server.dig(name, type);
    // A search rather than an exact comparison, because a name may hold further records of the
    // type, as the zone's own name does for NS.
    QVERIFY2(answers.contains(served), qPrintable(answers.join(u'\n')));
}

void TestRecordTypesServer::fieldsThatCannotBeEncodedNeverReachTheServer() {
    const QString name = u"bad.types.test"_s;
    // Stays empty if nothing is thrown, so a save that is wrongly accepted fails the check on the
    // message below. An ApiError from GetZone would end up here too, and fail the same check
    // because it does not name the field.
    QString message;
    try {
        const auto zone = m_connection.GetZone(TypesZone);
        zone->get_Records()->Add(name, u"X25"_s, sixFrom({u"31a"_s}));
        m_connection.UpdateZone(zone, api::UpdateAllChanges);
    } catch (const api::ApiError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(u"X25 record, field \"PSDN address\""_s), qPrintable(message));
    // Checked from both sides: the server has no answer for the name, and a freshly read zone has
    // no such record.
    QCOMPARE(m_server.dig(name, u"X25"_s), QStringList());
    QCOMPARE(indexOf(m_connection.GetZone(TypesZone), name, u"X25"_s), -1);
}

void TestRecordTypesServer::badValuesOfNewTypesNeverReachTheServer_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("field");  // the caption the message names
    // Each row spoils one field and keeps the others valid, so that the caption in the message can
    // only be that of the spoiled field. The digest "abc", for example, has three digits, which is
    // no whole number of bytes, and 256 is one more than a selector octet can hold.
    QTest::newRow("CAA tag with a space")
        << u"CAA"_s << QStringList{u"0"_s, u"is sue"_s, u"ca.test"_s} << u"Property tag (issue, issuewild, iodef)"_s;
    QTest::newRow("DS odd-length digest")
        << u"DS"_s << QStringList{u"1"_s, u"8"_s, u"2"_s, u"abc"_s} << u"Digest (hexadecimal)"_s;
    QTest::newRow("TLSA selector above 255")
        << u"TLSA"_s << QStringList{u"3"_s, u"256"_s, u"0"_s, u"ab"_s} << u"Selector (0-255)"_s;
    QTest::newRow("SSHFP odd-length fingerprint")
        << u"SSHFP"_s << QStringList{u"4"_s, u"2"_s, u"abc"_s} << u"Fingerprint (hexadecimal)"_s;
    QTest::newRow("SVCB empty target") << u"SVCB"_s << QStringList{u"1"_s, QString(), u"port=1"_s}
                                       << u"Target name (FQDN, . = this name)"_s;
    QTest::newRow("HTTPS unknown parameter")
        << u"HTTPS"_s << QStringList{u"1"_s, u"."_s, u"foo=bar"_s} << u"Service parameters (key=value ...)"_s;
    QTest::newRow("URI empty target") << u"URI"_s << QStringList{u"1"_s, u"1"_s, QString()} << u"Target URI"_s;
}

void TestRecordTypesServer::badValuesOfNewTypesNeverReachTheServer() {
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, field);
    const QString name = u"bad-"_s + type.toLower() + u'.' + TypesZone;
    // The whole zone is listed before and after, so the test also notices if a refused save has
    // touched some other record.
    const QStringList servedBefore = servedRecords(TypesZone);
    QString message;
    try {
        const auto zone = m_connection.GetZone(TypesZone);
        zone->get_Records()->Add(name, type, sixFrom(typed));
        m_connection.UpdateZone(zone, api::UpdateAllChanges);
    } catch (const api::ApiError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(type + u" record, field \""_s + field + u'"'), qPrintable(message));
    QCOMPARE(servedRecords(TypesZone), servedBefore);
}

void TestRecordTypesServer::unchangedSaveOfAwkwardDataLosesNothing() {
    QString error;
    QVERIFY2(m_server.loadZone(AwkwardZone, awkwardZoneText(), u"0"_s, &error), qPrintable(error));
    const QStringList servedBefore = servedRecords(AwkwardZone);
    // Guards the comparison at the end: if the listing failed and came back empty both times, the
    // two empty lists would be equal and the test would prove nothing.
    QVERIFY(servedBefore.size() > 25);

    const auto zone = m_connection.GetZone(AwkwardZone);
    const QStringList readBefore = describe(zone);
    const auto records = zone->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto data = records->get_Item(i)->get_Data();
        // All seven values are read first and written back in one call, so the record is set to
        // exactly what it held. If reading and writing do not agree on a value, the save below
        // carries the difference to the server.
        api::AllSevenValues values;
        for (qint32 v = 0; v < 7; ++v) {
            values[static_cast<size_t>(v)] = data->get_Value(v);
        }
        data->SetValues(values);
    }
    m_connection.UpdateZone(zone, api::UpdateAllChanges);

    // The first comparison covers what DNS clients get, the second what a user of the component
    // sees. Either could change without the other, for instance if only the spelling of a field
    // differed.
    QCOMPARE(servedRecords(AwkwardZone), servedBefore);
    QCOMPARE(describe(m_connection.GetZone(AwkwardZone)), readBefore);
}

// The component sends only what changed, so the save above never runs the encoder on unchanged records. Here every
// RRset is written back with its content encoded from its decoded fields: the server must take it and serve the same.
void TestRecordTypesServer::reencodedContentIsWhatTheServerHolds() {
    QString error;
    QVERIFY2(m_server.loadZone(AwkwardZone, awkwardZoneText(), u"0"_s, &error), qPrintable(error));
    const QStringList servedBefore = servedRecords(AwkwardZone);

    QJsonArray rrsets;
    for (const QJsonValue& value : zoneJson(AwkwardZone).value(u"rrsets"_s).toArray()) {
        QJsonObject rrset = value.toObject();
        // The server's type name is translated once, and the same mnemonic goes into decode and
        // encode, so both work with the same field layout.
        const QString mnemonic = RecordDataCodec::mnemonicFromServerType(rrset.value(u"type"_s).toString());
        QJsonArray records;
        for (const QJsonValue& recordValue : rrset.value(u"records"_s).toArray()) {
            QJsonObject record = recordValue.toObject();
            const QString content = record.value(u"content"_s).toString();
            const QString reencoded = RecordDataCodec::encode(mnemonic, RecordDataCodec::decode(mnemonic, content));
            // Compared before anything is sent. A difference in spelling that the server would
            // normalise away is therefore still caught here, and the request is not made.
            QCOMPARE(reencoded, content);
            record.insert(u"content"_s, reencoded);
            records.append(record);
        }
        // REPLACE swaps the entire set for the records listed, so each record of the set has to be
        // in the array, including those whose content is unchanged. Name, type and TTL are kept
        // from the object that was read.
        rrset.insert(u"records"_s, records);
        rrset.insert(u"changetype"_s, u"REPLACE"_s);
        rrset.remove(u"comments"_s);
        rrsets.append(rrset);
    }
    // Fails when zoneJson came back empty, in which case the loop above ran no comparison at all.
    QVERIFY(rrsets.size() > 20);

    component::HttpRequest request;
    request.method = "PATCH";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + AwkwardZone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Accept: application/json",
                       "Content-Type: application/json"};
    request.body = QJsonDocument(QJsonObject{{u"rrsets"_s, rrsets}}).toJson(QJsonDocument::Compact);
    const component::HttpResponse response = component::HttpClient::perform(request);
    // The API answers a successful PATCH with 204 and no body. With any other status the body is
    // printed as the reason for the failure.
    QVERIFY2(response.status == 204, response.body.constData());

    QCOMPARE(servedRecords(AwkwardZone), servedBefore);
}

void TestRecordTypesServer::valuesDnsCannotCarryNeverReachTheServer_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, const QString& label, const QString& type, const QStringList& fields,
                        const QString& caption) { QTest::newRow(name) << label << type << fields << caption; };
    // Text is cut into strings of 255 bytes with one length octet each. 63,751 letters need 251
    // strings and so 64,002 octets, just past the 64,000 that valuesAtTheLimitsAreServed_data
    // expects to work.
    row("TXT one octet over the limit", u"txt1"_s, u"TXT"_s, {QString(63751, u'x')}, u"Text values"_s);
    // 65,280 letters are 256 full strings, 65,536 octets with their length octets: one more than
    // the 16-bit length of record data can express.
    row("TXT over 65535 octets", u"txt2"_s, u"TXT"_s, {QString(65280, u'x')}, u"Text values"_s);
    row("TXT one quoted string over the limit", u"txt3"_s, u"TXT"_s, {u'"' + QString(63751, u'x') + u'"'},
        u"Text values"_s);
    row("SPF over the limit", u"spf"_s, u"SPF"_s, {QString(63751, u'x')}, u"The SPF data string"_s);
    row("HINFO string of 256 bytes", u"hinfo"_s, u"HINFO"_s, {QString(256, u'x'), u"os"_s}, u"Host CPU"_s);
    row("MX label of 64 bytes", u"mx"_s, u"MX"_s, {u"10"_s, QString(64, u'a') + u".limits.test"_s},
        u"Mail server host name (FQDN)"_s);
    // 254 characters take 256 octets on the wire, one above the limit for a name, although each
    // label is within its 63.
    row("CNAME of 256 bytes", u"cname"_s, u"CNAME"_s, {longName(254)}, u"Alias name (FQDN)"_s);
    // The first character of the expression is its delimiter and has to occur three times, around
    // the pattern and the replacement. These rows have too few delimiters, and the row with "g"
    // has all three but a flag other than i.
    row("NAPTR regexp y", u"naptr1"_s, u"NAPTR"_s, NaptrStart + QStringList{u"y"_s}, u"Regular expression"_s);
    row("NAPTR regexp ^x", u"naptr2"_s, u"NAPTR"_s, NaptrStart + QStringList{u"^x"_s}, u"Regular expression"_s);
    row("NAPTR regexp with two delimiters", u"naptr3"_s, u"NAPTR"_s, NaptrStart + QStringList{u"!^x!y"_s},
        u"Regular expression"_s);
    row("NAPTR regexp with flag g", u"naptr4"_s, u"NAPTR"_s, NaptrStart + QStringList{u"!^x!y!g"_s},
        u"Regular expression"_s);
    row("NAPTR flags with a sign", u"naptr5"_s, u"NAPTR"_s, {u"100"_s, u"10"_s, u"u+"_s, u"E2U+sip"_s}, u"Flags"_s);
}

void TestRecordTypesServer::valuesDnsCannotCarryNeverReachTheServer() {
    QFETCH(QString, label);
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    QFETCH(QString, caption);
    // The extra label "bad" keeps these names apart from those of the accepted rows in the same
    // zone, so an answer from dig can only come from the value under test.
    const QString name = label + u".bad."_s + TypesZone;
    QString message;
    try {
        const auto zone = m_connection.GetZone(TypesZone);
        zone->get_Records()->Add(name, type, sixFrom(fields));
        m_connection.UpdateZone(zone, api::UpdateAllChanges);
    } catch (const api::ApiError& error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(type + u" record, field \""_s + caption + u'"'), qPrintable(message));
    QCOMPARE(m_server.dig(name, type), QStringList());
    QCOMPARE(indexOf(m_connection.GetZone(TypesZone), name, type), -1);
}

void TestRecordTypesServer::valuesAtTheLimitsAreServed_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("served");  // what dig answers, or its start when servedLength is set
    QTest::addColumn<int>("servedLength");
    const auto row = [](const char* name, const QString& label, const QString& type, const QStringList& fields,
                        const QString& served,
                        int length) { QTest::newRow(name) << label << type << fields << served << length; };
    // 63,750 letters in 250 strings of 255: 64,000 octets of record data.
    const QString largest = u'"' + QString(255, u'x') + u"\" \""_s;
    // 63,750 letters, 500 quotes and 249 blanks: 64,499 characters.
    const int largestLength = 250 * 255 + 250 * 2 + 249;  // letters, quotes, blanks between the strings
    row("TXT of the largest record data", u"txt"_s, u"TXT"_s, {QString(63750, u'x')}, largest, largestLength);
    // The same data under the longest label DNS allows, so that the owner name takes more room in
    // the message around it.
    row("TXT of the largest record data, longest label", QString(63, u'l'), u"TXT"_s, {QString(63750, u'x')}, largest,
        largestLength);
    row("SPF of the largest record data", u"spf"_s, u"SPF"_s, {QString(63750, u'x')}, largest, largestLength);
    // The server sends a string longer than 255 bytes as several.
    row("TXT one quoted string of the largest record data", u"quoted"_s, u"TXT"_s, {u'"' + QString(63750, u'x') + u'"'},
        largest, largestLength);
    row("MX label of 63 bytes", u"mx"_s, u"MX"_s, {u"10"_s, QString(63, u'a') + u".limits.test"_s},
        u"10 "_s + QString(63, u'a') + u".limits.test."_s, 0);
    // 253 characters are 255 octets, exactly the limit. One character more is the row refused in
    // valuesDnsCannotCarryNeverReachTheServer_data.
    row("CNAME of 255 bytes", u"cname"_s, u"CNAME"_s, {longName(253)}, longName(253) + u'.', 0);
    row("NAPTR empty regexp", u"naptr1"_s, u"NAPTR"_s, NaptrStart + QStringList{QString(), u"sip.limits.test"_s},
        u"100 10 \"u\" \"E2U+sip\" \"\" sip.limits.test."_s, 0);
    row("NAPTR regexp with flag i", u"naptr2"_s, u"NAPTR"_s, NaptrStart + QStringList{u"!^x!y!i"_s},
        u"100 10 \"u\" \"E2U+sip\" \"!^x!y!i\" ."_s, 0);
}

// What the client takes at the limits, the server serves on a query and in a transfer of the whole zone.
void TestRecordTypesServer::valuesAtTheLimitsAreServed() {
    QFETCH(QString, label);
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    QFETCH(QString, served);
    QFETCH(int, servedLength);
    QString error;
    // Loaded afresh for each row, which removes the record of the row before. The count of four
    // lines at the end depends on it.
    QVERIFY2(m_server.loadZone(LimitsZone,
                               u"@ 3600 IN SOA ns1.limits.test. hm.limits.test. 1 10800 3600 604800 300\n"
                               "@ 3600 IN NS ns1.limits.test.\nns1 3600 IN A 192.0.2.1\n"_s,
                               u"0"_s, &error),
             qPrintable(error));
    const QString name = label + u'.' + LimitsZone;
    const auto zone = m_connection.GetZone(LimitsZone);
    zone->get_Records()->Add(name, type, sixFrom(fields));
    m_connection.UpdateZone(zone, api::UpdateAllChanges);

    const QStringList answers = m_server.dig(name, type);
    QCOMPARE(answers.size(), 1);
    if (servedLength == 0) {
        QCOMPARE(answers.first(), served);
    } else {
        // Only the first 300 characters are printed on failure, as the full line can have more
        // than 64,000.
        QVERIFY2(answers.first().startsWith(served), qPrintable(answers.first().left(300)));
        QCOMPARE(answers.first().size(), servedLength);
    }
    const QStringList transferred = m_server.digAxfrOrList(LimitsZone);
    const auto inTransfer = std::count_if(transferred.cbegin(), transferred.cend(), [&](const QString& line) {
        // The blank after the type keeps a longer type name that begins with the same letters from
        // matching. The line is also expected to have a TTL of 3600, which the test does not set
        // on the record itself.
        return line.startsWith(name + u". 3600 IN "_s + type + u' ');
    });
    QCOMPARE(inTransfer, 1);
    QCOMPARE(transferred.size(), 4);  // SOA, NS, A and the record: the transfer did not break off
}

// Runs on QCoreApplication, so the test needs no display. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestRecordTypesServer)
#include "tst_recordtypes_server.moc"
