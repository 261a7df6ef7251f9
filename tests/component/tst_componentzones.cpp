#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "api/ClassIds.h"
#include "api/TConnection.h"
#include "component/PowerDnsComponent.h"
#include "platform/ComRuntime.h"
#include "support/HttpClientProbe.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;

// Zones through the component against a real pdns_server: listing by group, settings, creation and deletion.
class TestComponentZones : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void zoneListHoldsTheGroup_data();
    void zoneListHoldsTheGroup();
    void secondaryZoneShowsItsPrimary_data();
    void secondaryZoneShowsItsPrimary();
    void settingsSurviveASave();
    void newZoneIsCreatedInOneRequest();
    void creatingAnExistingZoneFails();
    void missingZoneFails_data();
    void missingZoneFails();
    void unusualZoneNamesWorkLikeAnyOther_data();
    void unusualZoneNamesWorkLikeAnyOther();
    void registryMakesTheComponent();

private:
    QStringList listed(qint32 group);
    static QString zoneText(const QString& zone);

    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
};

QString TestComponentZones::zoneText(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n@ IN NS ns1.%1.\n"
           "ns1 IN A 192.0.2.1\n"_s.arg(zone);
}

QStringList TestComponentZones::listed(qint32 group) {
    const auto list = m_connection->GetZoneList(group);
    QStringList names;
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        names << list->get_Item(i)->get_Name();
    }
    return names;
}

void TestComponentZones::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    const QList<std::pair<QString, QString>> zones = {
        {u"alpha.test"_s, u"0"_s}, {u"beta.test"_s, QString()}, {u"gamma.test"_s, u"5"_s}, {u"delta.test"_s, u"50"_s}};
    for (const auto& [zone, account] : zones) {
        QVERIFY2(m_server.loadZone(zone, zoneText(zone), account, &error), qPrintable(error));
    }
    QVERIFY2(m_server.createSecondaryZone(u"copy.test"_s, u"127.0.0.7"_s, u"0"_s, &error), qPrintable(error));
    QVERIFY2(m_server.createSecondaryZone(u"copy5.test"_s, u"127.0.0.8:5300"_s, u"5"_s, &error), qPrintable(error));
    m_connection = connectTo(m_server);
}

void TestComponentZones::zoneListHoldsTheGroup_data() {
    QTest::addColumn<qint32>("group");
    QTest::addColumn<QStringList>("zones");
    QTest::newRow("group 0: account 0 or none") << 0 << QStringList{u"alpha.test"_s, u"beta.test"_s, u"copy.test"_s};
    QTest::newRow("group 5") << 5 << QStringList{u"copy5.test"_s, u"gamma.test"_s};
    QTest::newRow("group 50") << 50 << QStringList{u"delta.test"_s};
    QTest::newRow("empty group") << 7 << QStringList();
}

void TestComponentZones::zoneListHoldsTheGroup() {
    QFETCH(qint32, group);
    QFETCH(QStringList, zones);
    QStringList names = listed(group);
    // Zones made by other tests of this class may join group 0 or 5; only those made for this test count.
    const QStringList made = {u"alpha.test"_s, u"beta.test"_s, u"gamma.test"_s,
                              u"delta.test"_s, u"copy.test"_s, u"copy5.test"_s};
    names.removeIf([&made](const QString& name) { return !made.contains(name); });
    QCOMPARE(names, zones);
}

void TestComponentZones::secondaryZoneShowsItsPrimary_data() {
    QTest::addColumn<qint32>("group");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("secondary");
    QTest::addColumn<QString>("primary");
    QTest::newRow("primary zone") << 0 << u"alpha.test"_s << false << QString();
    QTest::newRow("secondary") << 0 << u"copy.test"_s << true << u"127.0.0.7"_s;
    QTest::newRow("secondary, primary with port") << 5 << u"copy5.test"_s << true << u"127.0.0.8"_s;
}

void TestComponentZones::secondaryZoneShowsItsPrimary() {
    QFETCH(qint32, group);
    QFETCH(QString, zone);
    QFETCH(bool, secondary);
    QFETCH(QString, primary);
    const auto list = m_connection->GetZoneList(group);
    const qint32 index = static_cast<qint32>(listed(group).indexOf(zone));
    QVERIFY(index >= 0);
    const auto item = list->get_Item(index);
    QCOMPARE(item->get_Secondary() != 0, secondary);
    QCOMPARE(item->get_PrimaryIp(), primary);
    QCOMPARE(m_connection->GetZone(zone)->get_PrimaryIp(), primary);
}

void TestComponentZones::settingsSurviveASave() {
    QString error;
    QVERIFY2(m_server.loadZone(u"settings.test"_s, zoneText(u"settings.test"_s), u"0"_s, &error), qPrintable(error));
    auto zone = m_connection->GetZone(u"settings.test"_s);
    QCOMPARE(zone->get_Comments(), QString());
    zone->put_NameServer(u"ns9.settings.test"_s);
    zone->put_Hostmaster(u"dns.admin@settings.test"_s);
    zone->put_Comments(u"Zone of the \"settings\" team\nsecond line"_s);
    zone->put_DefaultTtl(7200);
    zone->put_MinimumTtl(900);
    m_connection->UpdateZone(zone, api::UpdateAllChanges);

    zone = m_connection->GetZone(u"settings.test."_s);
    QCOMPARE(zone->get_NameServer(), u"ns9.settings.test"_s);
    QCOMPARE(zone->get_Hostmaster(), u"dns.admin@settings.test"_s);
    QCOMPARE(zone->get_Comments(), u"Zone of the \"settings\" team\nsecond line"_s);
    QCOMPARE(zone->get_DefaultTtl(), 7200);
    QCOMPARE(zone->get_MinimumTtl(), 900);
    QCOMPARE(m_server.dig(u"settings.test"_s, u"SOA"_s),
             QStringList{u"ns9.settings.test. dns\\.admin.settings.test. 2024010102 10800 3600 604800 900"_s});

    // A zone's comment can be cleared again.
    zone->put_Comments(QString());
    m_connection->UpdateZone(zone, api::UpdateAllChanges);
    QCOMPARE(m_connection->GetZone(u"settings.test"_s)->get_Comments(), QString());
}

void TestComponentZones::newZoneIsCreatedInOneRequest() {
    listed(5);  // new zones join the group listed last
    const quint64 before = HttpClientProbe::requestCount();
    const auto zone = m_connection->NewZone(u"new.test"_s, u"ns1.new.test"_s, u"hostmaster@new.test"_s);
    const auto records = zone->get_Records();
    records->Add(u"ns1.new.test"_s, u"A"_s, sixFrom({u"192.0.2.53"_s}));
    records->Add(u"new.test"_s, u"MX"_s, sixFrom({u"10"_s, u"mail.new.test"_s}));
    m_connection->UpdateZone(zone, api::UpdateAllChanges);
    QCOMPARE(HttpClientProbe::requestCount(), before + 1);

    QVERIFY(listed(5).contains(u"new.test"_s));
    QVERIFY(!listed(0).contains(u"new.test"_s));
    const QStringList lines = describe(m_connection->GetZone(u"new.test"_s));
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(u"new.test SOA ns1.new.test|hostmaster@new.test|"_s), qPrintable(lines[0]));
    QVERIFY(lines.contains(u"new.test NS ns1.new.test"_s));
    QVERIFY(lines.contains(u"ns1.new.test A 192.0.2.53"_s));
    QCOMPARE(m_server.dig(u"new.test"_s, u"NS"_s), QStringList{u"ns1.new.test."_s});
    QCOMPARE(m_server.dig(u"ns1.new.test"_s, u"A"_s), QStringList{u"192.0.2.53"_s});
    QCOMPARE(m_server.dig(u"new.test"_s, u"MX"_s), QStringList{u"10 mail.new.test."_s});
    const QString serial = m_server.dig(u"new.test"_s, u"SOA"_s).value(0).section(u' ', 2, 2);
    QCOMPARE(serial.size(), 10);  // YYYYMMDDnn

    // The new zone object, saved again with one change, updates the zone it created.
    records->Add(u"www.new.test"_s, u"A"_s, sixFrom({u"192.0.2.80"_s}));
    m_connection->UpdateZone(zone, api::UpdateAllChanges);
    QCOMPARE(m_server.dig(u"www.new.test"_s, u"A"_s), QStringList{u"192.0.2.80"_s});
    QVERIFY(soaSerial(m_server, u"new.test"_s) > serial.toUInt());
}

void TestComponentZones::creatingAnExistingZoneFails() {
    const QStringList servedBefore = m_server.digAxfrOrList(u"alpha.test"_s);
    const auto zone = m_connection->NewZone(u"alpha.test"_s, u"ns1.alpha.test"_s, u"hostmaster@alpha.test"_s);
    try {
        m_connection->UpdateZone(zone, api::UpdateAllChanges);
        QFAIL("An existing zone was created again");
    } catch (const api::ApiError& error) {
        QVERIFY2(error.message().contains(u"alpha.test already exists"_s), qPrintable(error.message()));
    }
    QCOMPARE(m_server.digAxfrOrList(u"alpha.test"_s), servedBefore);
}

void TestComponentZones::missingZoneFails_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("GetZone") << u"get"_s;
    QTest::newRow("DeleteZone") << u"delete"_s;
}

void TestComponentZones::missingZoneFails() {
    QFETCH(QString, operation);
    try {
        if (operation == u"get"_s) {
            m_connection->GetZone(u"missing.test"_s);
        } else {
            m_connection->DeleteZone(u"missing.test"_s);
        }
        QFAIL("A missing zone was found");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.message(), u"The zone missing.test does not exist on the server."_s);
    }
}

void TestComponentZones::unusualZoneNamesWorkLikeAnyOther_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("host");
    QTest::newRow("classless reverse zone") << u"0/26.2.0.192.in-addr.arpa"_s << u"5"_s;
    QTest::newRow("underscore") << u"_under.test"_s << u"_sip._tcp"_s;
    QTest::newRow("upper case") << u"Upper.Test"_s << u"www"_s;
}

void TestComponentZones::unusualZoneNamesWorkLikeAnyOther() {
    QFETCH(QString, zone);
    QFETCH(QString, host);
    QString error;
    QVERIFY2(m_server.loadZone(zone, zoneText(zone), u"0"_s, &error), qPrintable(error));
    QVERIFY(listed(0).contains(zone, Qt::CaseInsensitive));

    const QString name = host + u'.' + zone;
    auto snapshot = m_connection->GetZone(zone);
    QCOMPARE(snapshot->get_Name().toLower(), zone.toLower());
    snapshot->get_Records()->Add(name, u"TXT"_s, sixFrom({u"marker"_s}));
    snapshot->put_Comments(u"unusual"_s);
    m_connection->UpdateZone(snapshot, api::UpdateAllChanges);
    QCOMPARE(m_server.dig(name, u"TXT"_s), QStringList{u"\"marker\""_s});

    snapshot = m_connection->GetZone(zone);
    QCOMPARE(snapshot->get_Comments(), u"unusual"_s);
    QVERIFY(indexOf(snapshot, name.toLower(), u"TXT"_s) >= 0 || indexOf(snapshot, name, u"TXT"_s) >= 0);

    m_connection->DeleteZone(zone);
    QVERIFY(!listed(0).contains(zone, Qt::CaseInsensitive));
}

void TestComponentZones::registryMakesTheComponent() {
    // The way the client obtains it: by class id, on a thread that joined the apartment.
    platform::ComRuntime::joinApartment();
    component::registerPowerDnsComponent();
    api::TConnection connection;
    connection.InitConnection(m_server.address(), m_server.apiPort(), m_server.apiKey());
    QVERIFY(connection.GetZoneList(5)->get_Count() >= 2);
    // Let go and obtain a new instance: it reaches the same server without being told again.
    connection.Disconnect();
    QVERIFY(connection.GetZoneList(5)->get_Count() >= 2);
    component::unregisterPowerDnsComponent();
    platform::ComRuntime::leaveApartment();
}

QTEST_GUILESS_MAIN(TestComponentZones)
#include "tst_componentzones.moc"
