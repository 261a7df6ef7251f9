#include "ComponentTestSupport.h"

#include "component/zonefile/MasterFileWriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;
using component::MasterFileWriter;

// A zone written as a master file by the component, loaded back by the server's own loader and checked by the
// BIND zone checker, against a real pdns_server.
class TestZoneFileExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportedZoneLoadsBackIdentically();
    void commentsAndDisabledRecordsAreWrittenAsComments();
    void ownerNamesAreRelativeToTheOrigin_data();
    void ownerNamesAreRelativeToTheOrigin();

private:
    api::MasterFile exportZone(const QString& zone);
    QString writeFile(const QString& name, const QByteArray& text);
    bool patch(const QString& zone, const QByteArray& body);

    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    QTemporaryDir m_dir;
};

namespace {

const QString AwkwardZone = u"export.test"_s;
const QString SmallZone = u"small.test"_s;

// What a careless writer would spoil: several strings with quotes, backslashes, an escaped ";" and UTF-8 in TXT, a
// NAPTR with a backslash in its regular expression, the root as target, a wildcard, generic data, and a record of
// every type of the catalogue.
QString awkwardZoneText() {
    return uR"($ORIGIN export.test.
$TTL 3600
@         IN SOA ns1.export.test. host\.master.export.test. 2024010101 7200 900 1209600 300
@         IN NS  ns1.export.test.
@         IN MX  0 .
ns1       IN A   192.0.2.53
multi     IN TXT "first string" "second string" "third"
quotes    IN TXT "say \"hi\"" "back\\slash" "semi\;colon" "semi;plain"
utf8      IN TXT "café ✓" "caf\195\169"
long      IN TXT "LONG"
straddle  IN TXT "STRADDLE"
empty     IN TXT ""
naptr     IN NAPTR 100 10 "u" "E2U+sip" "!^\\+1(.*)$!sip:\\1@export.test!" .
naptr2    IN NAPTR 102 10 "S" "SIP+D2T" "" _sip._tcp.export.test.
_sip._tcp IN SRV 0 0 5060 .
srv       IN SRV 10 60 5060 sip.export.test.
root      IN CNAME .
*.wild    IN A   192.0.2.80
*         IN TXT "wildcard at the apex"
generic   IN TYPE65226 \# 3 abcdef
a         IN A   192.0.2.10
aaaa      IN AAAA 2001:db8::1
afsdb     IN AFSDB 1 afs.export.test.
atma      IN TYPE34 \# 21 0047000580ffff0000003210999911112222333344
caa       IN CAA 0 issue "ca.example.net"
caa2      IN CAA 0 tbs "a \"q\" b\\c \195\169"
cname     IN CNAME www.export.test.
dname     IN DNAME other.test.
ds        IN DS  60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118
hinfo     IN HINFO "Intel x86" "Linux 6"
https     IN HTTPS 1 . alpn=h2 ipv6hint=2001:db8::1
loc       IN LOC 52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m
mb        IN MB  mail.export.test.
mg        IN MG  member.export.test.
minfo     IN MINFO john\.doe.export.test. errors.export.test.
mr        IN MR  renamed.export.test.
mx        IN MX  10 MX.Export.Test.
ns        IN NS  ns.elsewhere.test.
ptr       IN PTR host.export.test.
rp        IN RP  john\.doe.export.test. txt.export.test.
spf       IN SPF "v=spf1 ip4:192.0.2.0/24 -all"
sshfp     IN SSHFP 4 2 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
svcb      IN SVCB 1 svc.export.test. port=8443 alpn=h2,h3 ipv4hint=192.0.2.1 key65333="a b"
tlsa      IN TLSA 3 1 1 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
uri       IN URI 10 1 "https://www.export.test/path?q=\"x\""
x25       IN TYPE19 \# 13 0c333131303631373030393536
two       IN A   192.0.2.1
two       IN A   192.0.2.2
two  7200 IN AAAA 2001:db8::2
)"_s.replace(u"LONG"_s, QString(300, u'b'))
        .replace(u"STRADDLE"_s, QString(254, u'b') + u"é and more"_s);
}

const QString SmallZoneText =
    uR"($TTL 3600
@      IN SOA ns1.small.test. hostmaster.small.test. 1 10800 3600 604800 300
@      IN NS  ns1.small.test.
ns1    IN A   192.0.2.1
www    IN A   192.0.2.2
www    IN A   192.0.2.3
)"_s;

// Every record the server serves for the zone, by zone transfer.
QStringList served(const PdnsServer& server, const QString& zone) {
    return server.digAxfrOrList(zone);
}

}  // namespace

void TestZoneFileExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(AwkwardZone, awkwardZoneText(), u"0"_s, &error), qPrintable(error));
    QVERIFY2(m_server.loadZone(SmallZone, SmallZoneText, u"0"_s, &error), qPrintable(error));
    m_connection = connectTo(m_server);
    // Types the server's zone loader does not read by name, added as the client adds them.
    const auto zone = m_connection->GetZone(AwkwardZone);
    const auto add = [&zone](const QString& label, const QString& type, const QStringList& fields) {
        api::FirstSixValues values;
        std::copy(fields.begin(), fields.end(), values.begin());
        zone->get_Records()->Add(label + u'.' + AwkwardZone, type, values);
    };
    add(u"a6"_s, u"A6"_s, {u"64"_s, u"::1:2:3:4"_s, u"prefix.export.test"_s});
    add(u"isdn"_s, u"ISDN"_s, {u"150862028003217"_s, u"004"_s});
    add(u"nsap"_s, u"NSAP"_s, {u"0x47.0005.80.005a00.0000.0001.e133.ffffff000161.00"_s});
    add(u"rt"_s, u"RT"_s, {u"10"_s, u"relay.export.test"_s});
    add(u"atma2"_s, u"ATMA"_s, {u"0"_s, u"47.0005.80FFFF0000003210999911112222333344"_s});
    m_connection->UpdateZone(zone, api::UpdateAllChanges);
}

void TestZoneFileExport::cleanupTestCase() {
    m_connection.reset();
}

api::MasterFile TestZoneFileExport::exportZone(const QString& zone) {
    return m_connection->GetZone(zone)->ExportMasterFile();
}

QString TestZoneFileExport::writeFile(const QString& name, const QByteArray& text) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        return {};
    }
    return path;
}

bool TestZoneFileExport::patch(const QString& zone, const QByteArray& body) {
    component::HttpRequest request;
    request.method = "PATCH";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = body;
    return component::HttpClient::perform(request).status == 204;
}

void TestZoneFileExport::exportedZoneLoadsBackIdentically() {
    const QStringList before = served(m_server, AwkwardZone);
    QVERIFY(before.size() > 50);

    const api::MasterFile file = exportZone(AwkwardZone);
    QCOMPARE(file.records, before.size());
    QCOMPARE(file.disabled, 0);
    const QStringList lines = QString::fromUtf8(file.text).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"$ORIGIN export.test."_s);
    QCOMPARE(lines.value(1), u"$TTL 3600"_s);  // the zone's default TTL, as no setting of ours says otherwise
    QVERIFY2(lines.value(2).startsWith(u"@ "_s) && lines.value(2).contains(u" IN SOA "_s), qPrintable(lines.value(2)));
    // A string longer than a master file may hold is cut where the server cuts it, a UTF-8 character as escapes.
    const QString straddle = lines.filter(QRegularExpression(u"^straddle "_s)).value(0);
    QVERIFY2(straddle.endsWith(u" IN TXT \""_s + QString(254, u'b') + u"\\195\" \"\\169 and more\""_s),
             qPrintable(straddle));

    const QString path = writeFile(u"export.test.zone"_s, file.text);
    QVERIFY(!path.isEmpty());
    QProcess checker;
    checker.start(u"named-checkzone"_s, {u"-k"_s, u"fail"_s, AwkwardZone, path});
    QVERIFY(checker.waitForFinished(60000));
    const QByteArray said = checker.readAllStandardOutput() + checker.readAllStandardError();
    QVERIFY2(checker.exitCode() == 0, said.constData());

    // Loaded back by the server's own loader over the zone, the server serves exactly what it served before.
    QString error;
    QVERIFY2(m_server.loadZone(AwkwardZone, QString::fromUtf8(file.text), u"0"_s, &error), qPrintable(error));
    QCOMPARE(served(m_server, AwkwardZone), before);
    // And writing it again gives the same file.
    QCOMPARE(exportZone(AwkwardZone).text, file.text);
}

void TestZoneFileExport::commentsAndDisabledRecordsAreWrittenAsComments() {
    QVERIFY(patch(SmallZone, R"({"rrsets": [
        {"name": "www.small.test.", "type": "A", "ttl": 3600, "changetype": "REPLACE",
         "records": [{"content": "192.0.2.2", "disabled": false}, {"content": "192.0.2.3", "disabled": true}],
         "comments": [{"content": "web front", "account": ""}, {"content": "second line", "account": ""}]}]})"));
    const QStringList before = served(m_server, SmallZone);

    const api::MasterFile file = exportZone(SmallZone);
    QCOMPARE(file.records, 4);
    QCOMPARE(file.disabled, 1);
    const QString text = QString::fromUtf8(file.text);
    QVERIFY2(text.contains(u"; web front\n; second line\nwww "_s), qPrintable(text));
    QVERIFY2(text.contains(u"\n; disabled: www "_s), qPrintable(text));
    QVERIFY2(text.contains(u" 3600 IN A 192.0.2.3\n"_s), qPrintable(text));

    // The disabled record stays out of service when the file is loaded.
    QString error;
    QVERIFY2(m_server.loadZone(SmallZone, text, u"0"_s, &error), qPrintable(error));
    QCOMPARE(served(m_server, SmallZone), before);
    QVERIFY(!before.join(u'\n').contains(u"192.0.2.3"_s));
}

void TestZoneFileExport::ownerNamesAreRelativeToTheOrigin_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::newRow("apex") << u"example.com"_s << u"@"_s;
    QTest::newRow("apex in other letters") << u"Example.COM"_s << u"@"_s;
    QTest::newRow("below") << u"www.example.com"_s << u"www"_s;
    QTest::newRow("deeper") << u"a.b.example.com"_s << u"a.b"_s;
    QTest::newRow("wildcard") << u"*.example.com"_s << u"*"_s;
    QTest::newRow("same ending, not below") << u"badexample.com"_s << u"badexample.com."_s;
    QTest::newRow("outside") << u"example.net"_s << u"example.net."_s;
}

void TestZoneFileExport::ownerNamesAreRelativeToTheOrigin() {
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QCOMPARE(MasterFileWriter::ownerText(name, u"example.com"_s), owner);
}

QTEST_GUILESS_MAIN(TestZoneFileExport)
#include "tst_zonefileexport.moc"
