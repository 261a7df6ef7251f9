/*
 * Tests rules of the component that need no server: reading a server address from text, forming a
 * zone id for a URL, choosing the serial of a save, and refusing malformed zone names. Most are
 * tables of input and expected result run against static functions. The zone name test goes
 * through a real PowerDnsConnection and tells from the error text that the name was refused before
 * a connection was tried.
 */
#include "component/PowerDnsConnection.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/transport/ServerAddress.h"
#include "component/zone/ZoneSaver.h"

#include "api/ApiError.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The component's pure rules: which server texts name an address, zone ids in URLs, the serial of a save.
class TestComponentAddress : public QObject {
    Q_OBJECT

private slots:
    void serverText_data();
    void serverText();
    void portOutsideRangeIsRefused();
    void zoneId_data();
    void zoneId();
    void raisedSerial_data();
    void raisedSerial();
    void zoneNameWithEmptyLabelIsRefused_data();
    void zoneNameWithEmptyLabelIsRefused();
};

void TestComponentAddress::serverText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("baseUrl");  // empty: refused
    // The port comes from the argument serverText() passes to fromText, not from the text.
    const QString tail = u":8081/api/v1/servers/localhost"_s;
    QTest::newRow("plain") << u"127.0.0.1"_s << u"http://127.0.0.1"_s + tail;
    QTest::newRow("blanks around") << u"  127.0.0.1 "_s << u"http://127.0.0.1"_s + tail;
    // The text has to be an address as a whole, blanks around it aside; an address inside other
    // words is not searched for.
    QTest::newRow("words around") << u"server 10.1.2.3 (lab)"_s << QString();
    // 010 is read as 10, not as octal 8, and the URL carries the groups without their zeros.
    QTest::newRow("leading zeros are decimal") << u"010.001.000.009"_s << u"http://10.1.0.9"_s + tail;
    QTest::newRow("https") << u"https://127.0.0.1"_s << u"https://127.0.0.1"_s + tail;
    QTest::newRow("http prefix") << u"http://127.0.0.1/"_s << u"http://127.0.0.1"_s + tail;
    QTest::newRow("group above 255") << u"300.1.1.1"_s << QString();
    QTest::newRow("host name") << u"dns.example.org"_s << QString();
    QTest::newRow("digits run on") << u"1234.1.1.12345"_s << QString();
    // A valid address further on does not rescue the text.
    QTest::newRow("second address valid") << u"999.1.1.1 or 127.0.0.2"_s << QString();
    // The scheme is matched without regard to case and written in small letters.
    QTest::newRow("https in capitals") << u"HTTPS://127.0.0.1"_s << u"https://127.0.0.1"_s + tail;
    QTest::newRow("scheme with one slash") << u"https:/127.0.0.1"_s << QString();
    QTest::newRow("scheme without colon") << u"https//127.0.0.1"_s << QString();
    QTest::newRow("mistyped scheme") << u"htps://127.0.0.1"_s << QString();
    QTest::newRow("port in the text") << u"http://127.0.0.1:8081"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestComponentAddress::serverText() {
    QFETCH(QString, text);
    QFETCH(QString, baseUrl);
    try {
        const auto address = component::ServerAddress::fromText(text, 8081);
        QCOMPARE(address.apiBaseUrl(), baseUrl);
    } catch (const api::ApiError& error) {
        // Serves both kinds of row: an error is right only where no URL is expected. A row that
        // should be refused but is accepted fails at the comparison above, since its URL is not
        // empty.
        QVERIFY2(baseUrl.isEmpty(), qPrintable(error.message()));
        QVERIFY(error.message().contains(u"IPv4"_s));
    }
}

void TestComponentAddress::portOutsideRangeIsRefused() {
    // Ports run from 1 to 65535; both neighbours of the range are refused and the upper end is
    // accepted.
    QVERIFY_THROWS_EXCEPTION(api::ApiError, component::ServerAddress::fromText(u"127.0.0.1"_s, 0));
    QVERIFY_THROWS_EXCEPTION(api::ApiError, component::ServerAddress::fromText(u"127.0.0.1"_s, 65536));
    QCOMPARE(component::ServerAddress::fromText(u"127.0.0.1"_s, 65535).apiBaseUrl(),
             u"http://127.0.0.1:65535/api/v1/servers/localhost"_s);
}

void TestComponentAddress::zoneId_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << u"example.test"_s << u"example.test."_s;
    // A name that already ends in a dot does not get a second one.
    QTest::newRow("absolute") << u"example.test."_s << u"example.test."_s;
    // A character that cannot stand in the id becomes "=" and its code in two hex digits: "/" is
    // 0x2F, hence "=2F".
    QTest::newRow("classless reverse") << u"0/26.2.0.192.in-addr.arpa"_s << u"0=2F26.2.0.192.in-addr.arpa."_s;
    QTest::newRow("underscore") << u"_under.test"_s << u"=5Funder.test."_s;
    // The escape sign is escaped too, so a literal "=" cannot be mistaken for the start of an
    // escape.
    QTest::newRow("equals sign") << u"a=b.test"_s << u"a=3Db.test."_s;
    QTest::newRow("hyphen and case") << u"My-Zone.test"_s << u"My-Zone.test."_s;
}

void TestComponentAddress::zoneId() {
    QFETCH(QString, zone);
    QFETCH(QString, id);
    QCOMPARE(component::PowerDnsApi::zoneId(zone), id);
}

void TestComponentAddress::raisedSerial_data() {
    QTest::addColumn<quint32>("saved");
    QTest::addColumn<quint32>("wanted");
    QTest::addColumn<quint32>("result");
    QTest::newRow("unchanged") << 2024010101u << 2024010101u << 2024010102u;
    // A wanted serial behind the saved one is dropped and the saved one plus 1 is used, so
    // secondaries still see a rise.
    QTest::newRow("lowered by hand") << 2024010101u << 5u << 2024010102u;
    QTest::newRow("raised by hand") << 2024010101u << 2030010100u << 2030010100u;
    // 4294967295 is the largest 32-bit value; adding 1 gives 0, which counts as a rise in serial
    // arithmetic.
    QTest::newRow("wraps around") << 4294967295u << 4294967295u << 0u;
    // From 4294967290 to 3 is 9 steps forward modulo 2^32, so 3 is ahead and is kept although the
    // number is smaller.
    QTest::newRow("ahead across the wrap") << 4294967290u << 3u << 3u;
    // The distance is 2147483649, more than half of 2^32, so the wanted serial counts as behind
    // and the result is 1 + 1.
    QTest::newRow("too far ahead is behind") << 1u << 2147483650u << 2u;
}

void TestComponentAddress::raisedSerial() {
    QFETCH(quint32, saved);
    QFETCH(quint32, wanted);
    QFETCH(quint32, result);
    QCOMPARE(component::ZoneSaver::raisedSerial(saved, wanted), result);
}

void TestComponentAddress::zoneNameWithEmptyLabelIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("empty label") << u"a..test"_s;
    QTest::newRow("leading dot") << u".test"_s;
    QTest::newRow("blank") << u"  "_s;
}

void TestComponentAddress::zoneNameWithEmptyLabelIsRefused() {
    QFETCH(QString, name);
    // Refused before any request: port 1 on the loopback has nothing listening.
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, 1, u"key"_s);
    try {
        connection.DeleteZone(name);
        QFAIL("The name was accepted");
    } catch (const api::ApiError& error) {
        // Any other message means the name check came first; a failed connection would show that a
        // request had been attempted.
        QVERIFY2(!error.message().contains(u"Unable to connect"_s), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestComponentAddress)
#include "tst_componentaddress.moc"
