/*
 * Checks the read-only flag of TConnection against a fake component that logs the calls it gets
 * and holds one small zone. The table in writes() pairs a name with a call; the data function
 * makes one row per name, and the test looks the call up again by that name. A refusal is judged
 * twice: by the ApiError that comes back, and by the fake, whose log and stored zone must show
 * that nothing arrived. The other two tests cover reads under the flag and the flag being switched
 * while connected.
 */
#include "api/ReadOnlyConnection.h"
#include "api/TConnection.h"
#include "fakes/FakeComponent.h"
#include "platform/ComRuntime.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace api;
using namespace Qt::StringLiterals;

namespace {

const QString Zone = u"example.com"_s;

// Every write the interfaces offer, each made through a connection as the worker makes it.
const std::map<QString, std::function<void(TConnection&)>>& writes() {
    // Built once, on the first call, and shared by the data function and the test, so a name taken
    // from a row is found by at(). Many entries pass empty arguments: the refusal has to come
    // before the arguments matter. A new write operation needs an entry here to be covered.
    static const std::map<QString, std::function<void(TConnection&)>> table{
        {u"NewZone"_s, [](TConnection& c) { c.NewZone(u"new.com"_s, u"ns1.new.com"_s, u"hostmaster@new.com"_s); }},
        {u"NewZoneFromFile"_s, [](TConnection& c) { c.NewZoneFromFile(u"new.com"_s, "@ 3600 IN A 192.0.2.1\n"); }},
        {u"DeleteZone"_s, [](TConnection& c) { c.DeleteZone(Zone); }},
        {u"UpdateZone"_s,
         [](TConnection& c) {
             // This read has to succeed on a read-only connection, as do the GetZone and
             // GetZoneDnssec calls in the entries below; the write made on the result is what must
             // throw.
             const std::shared_ptr<_Zone> zone = c.GetZone(Zone);
             zone->put_Comments(u"changed"_s);  // the snapshot only
             c.UpdateZone(zone, -1);
         }},
        {u"WriteRRsets"_s,
         [](TConnection& c) { c.DefaultInterface()->WriteRRsets(Zone, {}, {}, _Connection::ZoneFate::Delete); }},
        {u"ApplyImport"_s, [](TConnection& c) { c.GetZone(Zone)->ApplyImport({}, 1); }},
        {u"ApplyBatch"_s, [](TConnection& c) { c.GetZone(Zone)->ApplyBatch({}); }},
        {u"AddKey"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->AddKey({}); }},
        {u"SetKeyFlags"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->SetKeyFlags({}, 1, 1); }},
        {u"RemoveKey"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->RemoveKey({}); }},
        {u"Sign"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->Sign({}); }},
        {u"Unsign"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->Unsign({}); }},
        {u"SetNsec"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->SetNsec({}, QString(), 0); }},
        {u"Rectify"_s, [](TConnection& c) { c.GetZoneDnssec(Zone)->Rectify(); }},
    };
    return table;
}

}  // namespace

// The connection's own guard of a read-only window: every write is refused before the component is asked, with
// words the user understands; reads go through; writable again, writes go through again.
class TestReadOnlyConnection : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeIsRefusedBeforeTheComponentIsAsked_data();
    void writeIsRefusedBeforeTheComponentIsAsked();
    void readsGoThrough();
    void writableAgainWrites();

private:
    std::shared_ptr<FakeComponent> m_fake;
};

void TestReadOnlyConnection::init() {
    // The thread joins the apartment before the fake is installed, and cleanup() undoes the steps
    // in reverse order.
    platform::ComRuntime::joinApartment();
    m_fake = FakeComponent::install();
    m_fake->addZone(Zone);
    m_fake->addSoaAndNs(Zone);
    // With the SOA and the NS this is the third record, the count both tests below compare with.
    m_fake->addRecord(Zone, u"www.example.com"_s, u"A"_s, 3600, QString(), {u"192.0.2.80"_s});
}

void TestReadOnlyConnection::cleanup() {
    FakeComponent::uninstall();
    m_fake.reset();
    platform::ComRuntime::leaveApartment();
}

void TestReadOnlyConnection::writeIsRefusedBeforeTheComponentIsAsked_data() {
    QTest::addColumn<QString>("write");
    for (const auto& [name, write] : writes()) {
        // The row carries the name alone, and the callable stays in the table.
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestReadOnlyConnection::writeIsRefusedBeforeTheComponentIsAsked() {
    QFETCH(QString, write);
    TConnection connection;
    // Set before connecting: the flag does not stop InitConnection itself, as readsGoThrough()
    // confirms with an initCount of 1.
    connection.setReadOnly(true);
    connection.InitConnection(u"127.0.0.1"_s, 8081, u"key"_s);
    // Drops what connecting has logged, so that the log holds just the calls of the write under
    // test.
    m_fake->clearCalls();
    try {
        writes().at(write)(connection);
        QFAIL("the write went through");
    } catch (const ApiError& error) {
        QCOMPARE(error.message(), u"The server is opened read-only: nothing is written."_s);
        QCOMPARE(error.outcome(), ApiError::Outcome::Refused);
        QCOMPARE(error.kind(), ApiError::Kind::Failed);
    }
    QStringList sent = m_fake->writes();
    sent.removeIf([](const QString& call) { return call.startsWith(u"put_"_s); });  // a snapshot's, sent by saves only
    QCOMPARE(sent, QStringList());
    // The UpdateZone entry set a comment on its snapshot; the stored zone must still have none.
    QCOMPARE(m_fake->zone(Zone)->comments, QString());
    QCOMPARE(m_fake->zoneNames(), QStringList{Zone});
    QCOMPARE(m_fake->records(Zone).size(), size_t(3));
    // A refused write must not leave a change reported as applied either.
    QVERIFY(m_fake->TakeAppliedChanges().empty());
}

void TestReadOnlyConnection::readsGoThrough() {
    TConnection connection;
    connection.setReadOnly(true);
    connection.InitConnection(u"127.0.0.1"_s, 8081, u"key"_s);
    QCOMPARE(m_fake->initCount(), 1);
    m_fake->clearCalls();
    const std::shared_ptr<_ZoneList> zones = connection.GetZoneList(0);
    QCOMPARE(zones->get_Count(), 1);
    QCOMPARE(zones->get_Item(0)->get_Name(), Zone);
    const std::shared_ptr<_Zone> zone = connection.GetZone(Zone);
    QCOMPARE(zone->get_Name(), Zone);
    QCOMPARE(zone->get_Records()->get_Count(), 3);
    QCOMPARE(zone->get_WriteAttempts(), 0);
    QCOMPARE(connection.GetZoneDnssec(Zone)->get_Name(), Zone);
    QVERIFY(!connection.GetZoneDnssec(Zone)->get_State().isSigned);
    // Asks through the interface itself instead of a TConnection method, so the guard must let
    // reads pass on that path too.
    const std::vector<RRsetState> rrsets =
        connection.DefaultInterface()->ReadRRsets(Zone, {{u"www.example.com"_s, u"A"_s}});
    QCOMPARE(rrsets.size(), size_t(1));
    QVERIFY(rrsets.front().exists);
    QCOMPARE(m_fake->writes(), QStringList());
}

// The guard follows the flag at each call, also for a connection made while it was read-only.
void TestReadOnlyConnection::writableAgainWrites() {
    TConnection connection;
    connection.setReadOnly(true);
    connection.InitConnection(u"127.0.0.1"_s, 8081, u"key"_s);
    QVERIFY_THROWS_EXCEPTION(ApiError, connection.DeleteZone(Zone));
    connection.setReadOnly(false);
    // The same call that was refused two lines above, on the same connection, so the flag alone
    // makes the difference.
    connection.DeleteZone(Zone);
    QCOMPARE(m_fake->zoneNames(), QStringList());
    connection.setReadOnly(true);
    // The zone has just been deleted and its name is free, so the error cannot come from a zone
    // that already exists.
    QVERIFY_THROWS_EXCEPTION(ApiError, connection.NewZone(Zone, u"ns1.example.com"_s, u"hostmaster@example.com"_s));
}

QTEST_GUILESS_MAIN(TestReadOnlyConnection)
#include "tst_readonlyconnection.moc"
