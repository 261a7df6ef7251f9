/*
 * Checks the fake component on its own, without any window. The tests fill a FakeComponent with
 * zones and records, work through the same calls a client makes, and compare the result with what
 * the fake then holds and with its call log. Covered are installation behind the connection
 * wrapper, commits through UpdateZone, record positions after a removal, creation of zones,
 * injected failures and use from two threads.
 */
#include "api/ApiError.h"
#include "api/TConnection.h"
#include "fakes/FakeComponent.h"
#include "platform/ComRuntime.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

// The fake stands in for a server in many tests; these pin the server behaviour they rely on.
class TestFakeComponent : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and pairs with cleanup, which leaves the apartment again after taking
    // out the installed fake.
    void init() { platform::ComRuntime::joinApartment(); }
    void cleanup() {
        FakeComponent::uninstall();
        platform::ComRuntime::leaveApartment();
    }

    // The connection is never handed the fake; it has to find the installed one. The password
    // shows as *** in the call log, while initPassword still gives the real value to compare.
    void installedFakeIsWhatTheWrapperObtains() {
        auto fake = FakeComponent::install();
        api::TConnection connection;
        connection.InitConnection(u"127.0.0.1"_s, 8081, u"secret"_s);
        QCOMPARE(fake->initCount(), 1);
        QCOMPARE(fake->initPassword(), u"secret"_s);
        QCOMPARE(fake->calls(), QStringList{u"InitConnection(127.0.0.1,8081,***)"_s});
    }

    void changesStayInTheSnapshotUntilUpdateZone() {
        FakeComponent fake;
        fake.addZone(u"example.com"_s);
        fake.addRecord(u"example.com"_s, u"www.example.com"_s, u"A"_s, 300, {}, {u"1.2.3.4"_s});
        // The zone was added as example.com, so this also checks that the lookup ignores case.
        auto zone = fake.GetZone(u"EXAMPLE.com"_s);
        zone->get_Records()->Add(u"mail.example.com"_s, u"A"_s, {u"5.6.7.8"_s});
        zone->get_Records()->get_Item(0)->get_Data()->SetValues({u"9.9.9.9"_s});
        // Both edits are in the snapshot by now, yet the server still has its one record with the
        // old value.
        QCOMPARE(fake.records(u"example.com"_s).size(), size_t(1));
        QCOMPARE(fake.records(u"example.com"_s)[0].values, QStringList{u"1.2.3.4"_s});

        fake.UpdateZone(zone, -1);
        const auto records = fake.records(u"example.com"_s);
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0].values, QStringList{u"9.9.9.9"_s});
        QCOMPARE(records[1].name, u"mail.example.com"_s);
        // Only changing calls are listed, in the order made; GetZone, get_Records, get_Item and
        // get_Data ran too but do not appear.
        QCOMPARE(fake.writes(), (QStringList{u"Add(mail.example.com,A,5.6.7.8,,,,,)"_s, u"SetValues(9.9.9.9,,,,,,)"_s,
                                             u"UpdateZone(-1)"_s}));
    }

    // The zone object's handles stay on their records after the commit; the server's list closes the gap.
    void removalKeepsPositionsUntilTheCommitClosesTheGap() {
        FakeComponent fake;
        fake.addZone(u"example.com"_s);
        for (const QString& ip : {u"1.1.1.1"_s, u"2.2.2.2"_s, u"3.3.3.3"_s}) {
            fake.addRecord(u"example.com"_s, u"www.example.com"_s, u"A"_s, 300, {}, {ip});
        }
        auto zone = fake.GetZone(u"example.com"_s);
        zone->get_Records()->Remove(u"www.example.com"_s, u"A"_s, {u"2.2.2.2"_s});
        zone->get_Records()->Remove(u"www.example.com"_s, u"A"_s, {u"2.2.2.2"_s});  // gone already: no change
        zone->get_Records()->get_Item(2)->put_Ttl(60);
        fake.UpdateZone(zone, -1);

        QCOMPARE(zone->get_Records()->get_Item(2)->get_Data()->get_Value(0), u"3.3.3.3"_s);
        const auto reread = fake.GetZone(u"example.com"_s);
        QCOMPARE(reread->get_Records()->get_Count(), 2);
        QCOMPARE(reread->get_Records()->get_Item(1)->get_Data()->get_Value(0), u"3.3.3.3"_s);
        const auto records = fake.records(u"example.com"_s);
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[1].values, QStringList{u"3.3.3.3"_s});
        QCOMPARE(records[1].ttl, 60);
    }

    void newZoneIsCreatedByUpdateZoneInTheGroupLastListed() {
        FakeComponent fake;
        // Listing group 7 is what decides the group of the zone made next.
        fake.GetZoneList(7);
        auto zone = fake.NewZone(u"new.test"_s, u"ns1.new.test"_s, u"hostmaster@new.test"_s);
        // NewZone alone puts nothing on the server.
        QVERIFY(fake.zoneNames().isEmpty());
        fake.UpdateZone(zone, -1);
        QCOMPARE(fake.zoneNames(), QStringList{u"new.test"_s});
        QCOMPARE(fake.zone(u"new.test"_s)->group, 7);
        QCOMPARE(fake.GetZoneList(7)->get_Count(), 1);
        QCOMPARE(fake.GetZoneList(0)->get_Count(), 0);
    }

    void failuresFireAsAsked() {
        FakeComponent fake;
        fake.addZone(u"a.test"_s);
        // With a count of 1, the first get_Item passes, the second throws and the third passes
        // again.
        fake.failAfter(u"ZoneList.get_Item"_s, 1, u"Unable to connect to 127.0.0.1"_s);
        auto list = fake.GetZoneList(0);
        list->get_Item(0);
        try {
            list->get_Item(0);
            QFAIL("expected the injected failure");
        } catch (const api::ApiError& error) {
            QCOMPARE(error.message(), u"Unable to connect to 127.0.0.1"_s);
        }
        list->get_Item(0);  // spent
        // Here the kind of the error is checked, not its text.
        fake.failNext(u"GetZoneList"_s, u"gone"_s, api::ApiError::Kind::CannotConnect);
        try {
            fake.GetZoneList(0);
            QFAIL("expected the injected failure");
        } catch (const api::ApiError& error) {
            QCOMPARE(error.kind(), api::ApiError::Kind::CannotConnect);
        }

        // The star matches any operation, so both GetZone and DeleteZone fail below.
        fake.failAlways(u"*"_s, u"down"_s);
        QVERIFY_THROWS_EXCEPTION(api::ApiError, fake.GetZone(u"a.test"_s));
        QVERIFY_THROWS_EXCEPTION(api::ApiError, fake.DeleteZone(u"a.test"_s));
        fake.clearFailures();
        // A call that fails is still logged, but the zone it should have deleted is kept.
        QCOMPARE(fake.countCalls(u"DeleteZone("_s), 1);
        QCOMPARE(fake.zoneNames(), QStringList{u"a.test"_s});
    }

    // A worker thread calls in while the test thread inspects; run under ThreadSanitizer to see races.
    void callsFromAnotherThreadWhileInspecting() {
        FakeComponent fake;
        fake.addZone(u"a.test"_s);
        fake.addSoaAndNs(u"a.test"_s);
        std::atomic<bool> done = false;
        std::thread worker([&] {
            for (int i = 0; i < 200; ++i) {
                auto zone = fake.GetZone(u"a.test"_s);
                // Record 1 is the second of the two that addSoaAndNs made. The TTL follows the
                // loop counter, so the last commit leaves 199.
                zone->get_Records()->get_Item(1)->put_Ttl(i);
                zone->put_Comments(QString::number(i));
                fake.UpdateZone(zone, -1);
            }
            done = true;
        });
        while (!done) {
            // The comparison holds for any list; what counts is the call itself, which reads the
            // log while the worker adds to it.
            QVERIFY(fake.calls().size() >= 0);
            QCOMPARE(fake.records(u"a.test"_s).size(), size_t(2));
        }
        // After the join no other thread uses the fake, so the final TTL and the 200 commits can
        // be checked exactly.
        worker.join();
        QCOMPARE(fake.records(u"a.test"_s)[1].ttl, 199);
        QCOMPARE(fake.countCalls(u"UpdateZone("_s), 200);
    }
};

QTEST_GUILESS_MAIN(TestFakeComponent)
#include "tst_fakecomponent.moc"
