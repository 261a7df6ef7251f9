#include "ComponentTestSupport.h"

#include "api/ApiError.h"

#include <QTest>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using namespace componenttest;

// Two pdns_server processes on one PostgreSQL database, as PowerDNS runs in production: what the client saves
// through one server is what the other lists on its API and serves on DNS, and a save through one never writes over
// a change made through the other.
class TestComponentTwoServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void savedThroughOneIsListedAndServedByTheOther_data();
    void savedThroughOneIsListedAndServedByTheOther();
    void zoneMadeThroughOneIsListedAndServedByTheOther();
    void changeThroughTheOtherIsNotOverwritten();

private:
    // The component's addresses of www, sorted, as a fresh read through the server shows them.
    static QStringList wwwAddresses(const std::shared_ptr<api::_Zone>& zone);
    static QStringList sorted(QStringList list);

    std::array<PdnsServer, 2> m_servers{PdnsServer(PdnsServer::Backend::Gpgsql),
                                        PdnsServer(PdnsServer::Backend::Gpgsql)};
    std::array<std::shared_ptr<component::PowerDnsConnection>, 2> m_connections;
    const QString m_zone = u"shared.test"_s;
    const QString m_www = u"www.shared.test"_s;
};

QStringList TestComponentTwoServers::sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

QStringList TestComponentTwoServers::wwwAddresses(const std::shared_ptr<api::_Zone>& zone) {
    QStringList addresses;
    const auto records = zone->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        if (record->get_Name() == u"www.shared.test"_s && record->get_Type() == u"A"_s) {
            addresses << fieldsOf(record).value(0);
        }
    }
    return sorted(addresses);
}

void TestComponentTwoServers::initTestCase() {
    QString error;
    QVERIFY2(m_servers[0].start(&error), qPrintable(error));
    QVERIFY2(m_servers[1].startOnDatabaseOf(m_servers[0], &error), qPrintable(error));
    QVERIFY(m_servers[0].apiPort() != m_servers[1].apiPort());
    QVERIFY(m_servers[0].apiKey() != m_servers[1].apiKey());
    for (size_t i = 0; i < m_servers.size(); ++i) {
        m_connections[i] = connectTo(m_servers[i]);
    }
}

void TestComponentTwoServers::init() {
    const QString zone =
        u"$TTL 300\n"
        "@ IN SOA ns1.shared.test. hostmaster.shared.test. 2024010101 10800 3600 604800 300\n"
        "@ IN NS ns1.shared.test.\n"
        "ns1 IN A 192.0.2.53\n"
        "www IN A 192.0.2.10\n"_s;
    QString error;
    QVERIFY2(m_servers[0].loadZone(m_zone, zone, u"0"_s, &error), qPrintable(error));
}

void TestComponentTwoServers::savedThroughOneIsListedAndServedByTheOther_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("www");

    QTest::newRow("add through the first") << 0 << u"add"_s << QStringList{u"192.0.2.10"_s, u"192.0.2.20"_s};
    QTest::newRow("add through the second") << 1 << u"add"_s << QStringList{u"192.0.2.10"_s, u"192.0.2.20"_s};
    QTest::newRow("change through the first") << 0 << u"change"_s << QStringList{u"192.0.2.11"_s};
    QTest::newRow("remove through the second") << 1 << u"remove"_s << QStringList();
}

void TestComponentTwoServers::savedThroughOneIsListedAndServedByTheOther() {
    QFETCH(int, writer);
    QFETCH(QString, edit);
    QFETCH(QStringList, www);
    const int reader = 1 - writer;
    const quint32 serialBefore = soaSerial(m_servers[reader], m_zone);

    const auto zone = m_connections[writer]->GetZone(m_zone);
    const auto records = zone->get_Records();
    if (edit == u"add"_s) {
        records->Add(m_www, u"A"_s, sixFrom({u"192.0.2.20"_s}));
    } else if (edit == u"change"_s) {
        records->get_Item(indexOf(zone, m_www, u"A"_s))->get_Data()->SetValues(sevenFrom({u"192.0.2.11"_s}));
    } else {
        records->Remove(m_www, u"A"_s, sixFrom({u"192.0.2.10"_s}));
    }
    m_connections[writer]->UpdateZone(zone, api::UpdateAllChanges);

    QCOMPARE(wwwAddresses(m_connections[reader]->GetZone(m_zone)), www);
    QCOMPARE(sorted(m_servers[reader].dig(m_www, u"A"_s)), www);
    const quint32 serialAfter = soaSerial(m_servers[reader], m_zone);
    QVERIFY2(serialAfter > serialBefore, qPrintable(u"%1 after %2"_s.arg(serialAfter).arg(serialBefore)));
    QCOMPARE(soaSerial(m_servers[writer], m_zone), serialAfter);
    QCOMPARE(describe(m_connections[reader]->GetZone(m_zone)), describe(m_connections[writer]->GetZone(m_zone)));
}

void TestComponentTwoServers::zoneMadeThroughOneIsListedAndServedByTheOther() {
    const QString name = u"made.shared.test"_s;
    m_servers[0].pdnsutil({u"delete-zone"_s, name});
    m_connections[0]->GetZoneList(5);  // a new zone joins the group listed last
    const auto zone = m_connections[0]->NewZone(name, u"ns1.shared.test"_s, u"hostmaster@shared.test"_s);
    zone->get_Records()->Add(u"www.made.shared.test"_s, u"AAAA"_s, sixFrom({u"2001:db8::80"_s}));
    m_connections[0]->UpdateZone(zone, api::UpdateAllChanges);

    const auto list = m_connections[1]->GetZoneList(5);
    QStringList names;
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        names << list->get_Item(i)->get_Name();
    }
    QVERIFY2(names.contains(name), qPrintable(names.join(u' ')));
    const QStringList lines = describe(m_connections[1]->GetZone(name));
    QVERIFY2(lines.contains(u"www.made.shared.test AAAA 2001:db8::80"_s), qPrintable(lines.join(u'\n')));
    QCOMPARE(m_servers[1].dig(u"www.made.shared.test"_s, u"AAAA"_s), QStringList{u"2001:db8::80"_s});
    QCOMPARE(m_servers[1].dig(name, u"NS"_s), QStringList{u"ns1.shared.test."_s});
    m_servers[0].pdnsutil({u"delete-zone"_s, name});
}

// Both clients show the record, each read through its own server; the change saved through the second is not
// written over by the first's save of the same record, which is reported as a conflict.
void TestComponentTwoServers::changeThroughTheOtherIsNotOverwritten() {
    // The records of a zone object are read when first asked for: the first client's are read here, as a window
    // shows them, before the other change.
    const auto early = m_connections[0]->GetZone(m_zone);
    const auto earlyWww = early->get_Records()->get_Item(indexOf(early, m_www, u"A"_s));
    QCOMPARE(fieldsOf(earlyWww), QStringList{u"192.0.2.10"_s});
    const auto late = m_connections[1]->GetZone(m_zone);
    late->get_Records()->get_Item(indexOf(late, m_www, u"A"_s))->get_Data()->SetValues(sevenFrom({u"192.0.2.12"_s}));
    m_connections[1]->UpdateZone(late, api::UpdateAllChanges);
    const quint32 serial = soaSerial(m_servers[0], m_zone);

    earlyWww->get_Data()->SetValues(sevenFrom({u"192.0.2.11"_s}));
    try {
        m_connections[0]->UpdateZone(early, api::UpdateAllChanges);
        QFAIL("A record changed through the other server was written over");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.outcome(), api::ApiError::Outcome::Conflict);
    }
    for (const PdnsServer& server : m_servers) {
        QCOMPARE(server.dig(m_www, u"A"_s), QStringList{u"192.0.2.12"_s});
        QCOMPARE(soaSerial(server, m_zone), serial);
    }
}

QTEST_GUILESS_MAIN(TestComponentTwoServers)
#include "tst_componenttwoservers.moc"
