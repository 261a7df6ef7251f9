/*
 * Checks how TDnsObj validates connection data, lists zones and removes them, with a fake
 * component standing where the real one would answer. A test fills the fake with zones or arms a
 * failure, calls the object, then compares the returned bool, LastMessage, Connected, LinkState
 * and Zones with the calls the fake recorded. Failures of the component come back as false plus a
 * prefixed text, not as exceptions. The fake is installed and the thread joined to the component
 * runtime before a test body runs, because the object obtains its component on first use.
 */
#include "api/ApiError.h"
#include "api/TConnection.h"
#include "fakes/FakeComponent.h"
#include "model/TDnsObj.h"
#include "platform/ComRuntime.h"

#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The refusals are compared with LastMessage as whole strings, so a change of one character in the
// model's wording fails the rows that expect it.
const QString WrongIp = u"Wrong IP for connect to DNS server!"_s;
const QString WrongPort = u"Wrong PORT for connect to DNS server! Please use only numbers."_s;
const QString WrongPortValue = u"Wrong value PORT for connect to DNS server!"_s;
const QString Unreachable = u"Unable to connect to the server 127.0.0.1:8081"_s;
// The kind is handed to the fake next to the error text, so a test can vary the two independently
// of each other.
constexpr auto Failed = api::ApiError::Kind::Failed;
constexpr auto CannotConnect = api::ApiError::Kind::CannotConnect;
constexpr auto Cancelled = api::ApiError::Kind::Cancelled;

}  // namespace

class TestTDnsObj : public QObject {
    Q_OBJECT

private:
    // Shared with the installed fake, so a test can still read the recorded calls after another
    // fake has been installed in its place.
    std::shared_ptr<FakeComponent> m_fake;

    static QStringList zoneNames(const TDnsObj& dns) {
        QStringList names;
        for (const auto& entry : dns.Zones) {
            names << entry.object->ZoneName;
        }
        return names;
    }

private slots:
    // Qt Test runs this before every test function and again for every data row, so zones, armed
    // failures and call counts do not leak from one row to the next. The apartment is joined first
    // because component calls fail on a thread that has not done so.
    void init() {
        platform::ComRuntime::joinApartment();
        m_fake = FakeComponent::install();
    }

    // Runs also after a failed check, since QVERIFY and QCOMPARE merely return from the test
    // function. The steps undo init in reverse order: the apartment is left last, once the fake is
    // gone.
    void cleanup() {
        m_fake.reset();
        FakeComponent::uninstall();
        platform::ComRuntime::leaveApartment();
    }

    // Creating the object must not reach for the component: a program can construct it before any
    // connection data exists. LinkState 0 is the value before any attempt and differs from both
    // outcomes of Connect.
    void constructionObtainsNothing() {
        const TDnsObj dns;
        QVERIFY(!dns.Connection.isConnected());
        QVERIFY(!dns.Connected);
        QCOMPARE(dns.LinkState, quint8(0));
        QVERIFY(dns.IpPattern.modifierI());
        QCOMPARE(dns.GroupId, 0);
        QVERIFY(dns.Zones.isEmpty());
    }

    // The accepted range is 2 to 65534, so both 1 and 65535 are refused. Text that is not a plain
    // decimal number gets WrongPort, while a number outside the range gets WrongPortValue; -8081
    // is therefore a value error and not a format error.
    void connectChecksAddressThenPort_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::newRow("lowest port") << u"127.0.0.1"_s << u"2"_s << QString();
        QTest::newRow("highest port") << u"127.0.0.1"_s << u"65534"_s << QString();
        QTest::newRow("explicit plus sign") << u"127.0.0.1"_s << u"+8081"_s << QString();
        QTest::newRow("leading zeros") << u"127.0.0.1"_s << u"008081"_s << QString();
        QTest::newRow("port 1") << u"127.0.0.1"_s << u"1"_s << WrongPortValue;
        QTest::newRow("port 65535") << u"127.0.0.1"_s << u"65535"_s << WrongPortValue;
        QTest::newRow("port 0") << u"127.0.0.1"_s << u"0"_s << WrongPortValue;
        QTest::newRow("negative port") << u"127.0.0.1"_s << u"-8081"_s << WrongPortValue;
        // 4294975377 is 4294967296 + 8081, so a conversion that cut the number to 32 bits would
        // yield the acceptable port 8081. The row expects the format refusal instead of a silent
        // wrap.
        QTest::newRow("beyond 32 bits") << u"127.0.0.1"_s << u"4294975377"_s << WrongPort;
        QTest::newRow("empty port") << u"127.0.0.1"_s << QString() << WrongPort;
        QTest::newRow("letters") << u"127.0.0.1"_s << u"abc"_s << WrongPort;
        QTest::newRow("blank around") << u"127.0.0.1"_s << u" 8081"_s << WrongPort;
        QTest::newRow("sign only") << u"127.0.0.1"_s << u"-"_s << WrongPort;
        // 0x1F91 is 8081 in decimal, so this would be a usable port if the prefix were understood.
        // Only base ten is accepted.
        QTest::newRow("hexadecimal") << u"127.0.0.1"_s << u"0x1F91"_s << WrongPort;
        // These are the Arabic-Indic digits for 8081. A digit test based on Unicode classes would
        // let them through, so the check has to be limited to ASCII digits.
        QTest::newRow("other digits") << u"127.0.0.1"_s << u"\u0668\u0660\u0668\u0661"_s << WrongPort;
        QTest::newRow("address inside text") << u"http://127.0.0.1/api"_s << u"8081"_s << QString();
        QTest::newRow("long outer groups") << u"12345127.0.0.12345"_s << u"8081"_s << QString();
        QTest::newRow("host name") << u"localhost"_s << u"8081"_s << WrongIp;
        QTest::newRow("three groups") << u"127.0.0"_s << u"8081"_s << WrongIp;
        // Both arguments are bad here, and the address refusal wins. This row is what fixes the
        // order of the two checks.
        QTest::newRow("bad address and bad port") << u"example.com"_s << u"abc"_s << WrongIp;
        QTest::newRow("empty server") << QString() << u"8081"_s << WrongIp;
    }

    void connectChecksAddressThenPort() {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        TDnsObj dns;
        const bool accepted = dns.Connect(server, port, u"key"_s);

        // Server, Port and Password are stored before the checks, so they hold the caller's texts
        // after a refusal too.
        QCOMPARE(dns.Server, server);
        QCOMPARE(dns.Port, port);
        QCOMPARE(dns.Password, u"key"_s);
        if (refusal.isEmpty()) {
            QVERIFY(accepted);
            QCOMPARE(dns.LastMessage, u"Initialized connection info"_s);
            // LinkState is 2 after an accepted connect and 1 after a refused one, starting from 0.
            QCOMPARE(dns.LinkState, quint8(2));
            QVERIFY(dns.Connected);
            QCOMPARE(m_fake->initCount(), 1);
            QCOMPARE(m_fake->initServer(), server);
            // The component gets the port as a number, so "+8081" and "008081" both arrive as 8081
            // while dns.Port keeps the text as typed.
            QCOMPARE(m_fake->initPort(), port.toInt());
            QCOMPARE(m_fake->initPassword(), u"key"_s);
        } else {
            QVERIFY(!accepted);
            QCOMPARE(dns.LastMessage, refusal);
            QCOMPARE(dns.LinkState, quint8(1));
            QVERIFY(!dns.Connected);
            // A refusal is decided before the component is touched: not even a read may be
            // recorded.
            QVERIFY(m_fake->calls().isEmpty());
        }
    }

    // After a refused second attempt the fields describe different things: Connected still speaks
    // of the first connection, which the component keeps using, whereas Server, Port and Password
    // already show the refused texts. LinkState drops to 1, so it reflects the last attempt and
    // not the live connection.
    void refusedConnectKeepsConnectedAndStoresTheRefusedTexts() {
        TDnsObj dns;
        QVERIFY(dns.Connect(u"127.0.0.1"_s, u"8081"_s, u"key"_s));
        QVERIFY(!dns.Connect(u"127.0.0.2"_s, u"65535"_s, u"other"_s));
        QVERIFY(dns.Connected);
        QCOMPARE(dns.LinkState, quint8(1));
        QCOMPARE(dns.Server, u"127.0.0.2"_s);
        QCOMPARE(dns.Port, u"65535"_s);
        QCOMPARE(dns.Password, u"other"_s);
        QCOMPARE(m_fake->initCount(), 1);
    }

    void connectReportsComponentErrors_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("lost");
        QTest::newRow("unreachable") << Unreachable << int(CannotConnect) << true;
        QTest::newRow("other error") << u"Wrong API key"_s << int(Failed) << false;
        QTest::newRow("cancelled") << u"Request cancelled"_s << int(Cancelled) << false;
    }

    void connectReportsComponentErrors() {
        QFETCH(QString, error);
        QFETCH(int, kind);
        QFETCH(bool, lost);
        TDnsObj dns;
        // The failure has to be armed before Connect, as it applies to the next call of that name.
        // The kind was carried through the table as an int and is cast back here.
        m_fake->failNext(u"InitConnection"_s, error, api::ApiError::Kind(kind));
        QVERIFY(!dns.Connect(u"127.0.0.1"_s, u"8081"_s, u"key"_s));
        QCOMPARE(dns.LastMessage, u"DnsObj.Connect.VarnelApi: "_s + error);
        // A lost connection sets LinkState to 1. Other failures leave it alone, which here means
        // the 0 of a fresh object.
        QCOMPARE(dns.LinkState, quint8(lost ? 1 : 0));
        QVERIFY(!dns.Connected);
    }

    void connectWithoutComponentGivesTheWrappersAssertion() {
        // cleanup uninstalls once more after this test, so uninstalling with nothing installed has
        // to be harmless.
        FakeComponent::uninstall();
        TDnsObj dns;
        QVERIFY(!dns.Connect(u"127.0.0.1"_s, u"8081"_s, QString()));
        QCOMPARE(dns.LastMessage, u"DnsObj.Connect.VarnelApi: "_s + api::TConnection::assertionMessage());
    }

    void connectOnAThreadOutsideTheApartmentFails() {
        TDnsObj dns;
        // Starts as true so that the check below cannot pass by accident if the thread never
        // assigned a result. join comes before any read of accepted or dns, which keeps the shared
        // access free of a race.
        bool accepted = true;
        std::thread([&] { accepted = dns.Connect(u"127.0.0.1"_s, u"8081"_s, QString()); }).join();
        QVERIFY(!accepted);
        QCOMPARE(
            dns.LastMessage,
            u"DnsObj.Connect.VarnelApi: The component runtime has not been initialised on this thread (CoInitializeEx was not called)."_s);
        // The error arises before the component is reached, so the connection data was not handed
        // over although address and port were valid.
        QCOMPARE(m_fake->initCount(), 0);
    }

    // Listing filters by GroupId: zero.test in group 0 must not appear for group 5. It fills in
    // name, secondary flag and primary address, while comments, server names and records stay
    // empty until the zone itself is loaded.
    void getAllZoneListsTheGroupWithDefaults() {
        m_fake->addZone(u"zero.test"_s, 0);
        m_fake->addZone(u"a.test"_s, 5);
        m_fake->addZone(u"b.test"_s, 5, true, u"127.0.0.9"_s);
        m_fake->setZoneComments(u"a.test"_s, u"not read by the listing"_s);
        TDnsObj dns;
        dns.GroupId = 5;
        QVERIFY(dns.GetAllZone());
        // Connect was never called here. A successful list query is enough to set Connected.
        QVERIFY(dns.Connected);
        QCOMPARE(zoneNames(dns), (QStringList{u"a.test"_s, u"b.test"_s}));
        QCOMPARE(dns.Zones.nameAt(1), u"b.test"_s);
        for (const auto& entry : dns.Zones) {
            const TDnsZone& zone = *entry.object;
            QCOMPARE(zone.Connection, &dns.Connection);
            QCOMPARE(zone.ZoneState, TZoneState::Listed);
            // 86400 and 3600 are placeholders the listed zone carries until its real settings are
            // read, so they must not be taken for the server's values while ZoneState is Listed.
            QCOMPARE(zone.DefaultTtl, 86400);
            QCOMPARE(zone.MinimumTtl, 3600);
            QVERIFY(zone.Comments.isEmpty() && zone.NameServer.isEmpty() && zone.Hostmaster.isEmpty());
            QVERIFY(zone.Records.isEmpty());
        }
        QVERIFY(!dns.Zones.at(0)->Secondary);
        QVERIFY(dns.Zones.at(0)->PrimaryIp.isEmpty());
        QVERIFY(dns.Zones.at(1)->Secondary);
        QCOMPARE(dns.Zones.at(1)->PrimaryIp, u"127.0.0.9"_s);
        QCOMPARE(m_fake->calls().first(), u"GetZoneList(5)"_s);
    }

    void getAllZoneOfAnEmptyGroup() {
        m_fake->addZone(u"zero.test"_s, 0);
        TDnsObj dns;
        dns.GroupId = 3;
        // A group without zones counts as success, not as an error, so a caller has to look at
        // Zones to tell the two cases apart.
        QVERIFY(dns.GetAllZone());
        QVERIFY(dns.Zones.isEmpty());
        QVERIFY(dns.Connected);
    }

    void failingListQueryKeepsTheOldZones() {
        m_fake->addZone(u"a.test"_s);
        m_fake->addZone(u"b.test"_s);
        TDnsObj dns;
        QVERIFY(dns.GetAllZone());
        // Kept to compare identity later. Equal names alone would not show whether the list was
        // rebuilt with new objects, which would leave pointers held elsewhere dangling.
        TDnsZone* const first = dns.Zones.at(0);
        m_fake->failNext(u"GetZoneList"_s, Unreachable, CannotConnect);
        QVERIFY(!dns.GetAllZone());
        QCOMPARE(dns.LastMessage, u"DnsObj.GetAllZone.VarnelApi: "_s + Unreachable);
        QCOMPARE(zoneNames(dns), (QStringList{u"a.test"_s, u"b.test"_s}));
        QCOMPARE(dns.Zones.at(0), first);
        QVERIFY(!dns.Connected);
        QCOMPARE(dns.LinkState, quint8(1));
    }

    // Every zone object of before is freed exactly when the generation rises: the worker drops what it showed then.
    void zoneListGenerationRisesWhenTheZonesAreReplaced_data() {
        QTest::addColumn<QString>("failing");  // the call that fails, or empty
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("listed") << QString() << true << true;
        QTest::newRow("list query fails") << u"GetZoneList"_s << false << false;
        // The old zones are dropped once the list query has succeeded and before the new ones are
        // read. A failure in between therefore returns false although the list was replaced, so
        // the result of GetAllZone cannot tell a holder of zone pointers whether they are still
        // valid.
        QTest::newRow("reading a zone fails") << u"ZoneListItem.get_Name"_s << false << true;
    }

    void zoneListGenerationRisesWhenTheZonesAreReplaced() {
        QFETCH(QString, failing);
        QFETCH(bool, listed);
        QFETCH(bool, replaced);
        m_fake->addZone(u"a.test"_s);
        TDnsObj dns;
        QVERIFY(dns.GetAllZone());
        const quint64 before = dns.ZoneListGeneration();
        if (!failing.isEmpty()) {
            m_fake->failNext(failing, u"broken answer"_s);
        }
        QCOMPARE(dns.GetAllZone(), listed);
        // Only a difference is checked, not the size of the step.
        QCOMPARE(dns.ZoneListGeneration() != before, replaced);
    }

    void failureWhileReadingTheThirdZoneKeepsTheFirstTwo_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("passingCalls");
        // Each listed zone takes five item fetches (name, address, flag, whether signed, name again).
        QTest::newRow("third item fetch") << u"ZoneList.get_Item"_s << 10;
        // The flag is read once per zone, so two passing calls put the failure on the third zone.
        QTest::newRow("third zone's flag") << u"get_Secondary"_s << 2;
        // The name is read twice per zone. Two zones use 4 calls and the third zone's first read
        // is the 5th, so the failure hits its second read.
        QTest::newRow("third zone's second name read") << u"ZoneListItem.get_Name"_s << 5;
    }

    void failureWhileReadingTheThirdZoneKeepsTheFirstTwo() {
        QFETCH(QString, operation);
        QFETCH(int, passingCalls);
        // The fourth zone shows that reading stops at the failure: if the broken zone were merely
        // skipped, d.test would be in the result.
        for (const QString& name : {u"a.test"_s, u"b.test"_s, u"c.test"_s, u"d.test"_s}) {
            m_fake->addZone(name);
        }
        TDnsObj dns;
        // A leftover entry put in by hand. Its absence at the end proves that the list was emptied
        // before the new zones were appended.
        dns.Zones.append(u"old.test"_s, std::make_unique<TDnsZone>());
        m_fake->failAfter(operation, passingCalls, u"broken answer"_s);
        QVERIFY(!dns.GetAllZone());
        QCOMPARE(dns.LastMessage, u"DnsObj.GetAllZone.GetOneZone.VarnelApi: broken answer"_s);
        QCOMPARE(zoneNames(dns), (QStringList{u"a.test"_s, u"b.test"_s}));
        QVERIFY(dns.Connected);  // the list query itself succeeded
    }

    void lostConnectionWhileReadingZones() {
        m_fake->addZone(u"a.test"_s);
        TDnsObj dns;
        m_fake->failNext(u"ZoneList.get_Count"_s, Unreachable, CannotConnect);
        QVERIFY(!dns.GetAllZone());
        // The count is already part of reading the zones, hence the longer prefix with GetOneZone.
        // The query before it succeeded, so Connected has to be taken back here.
        QCOMPARE(dns.LastMessage, u"DnsObj.GetAllZone.GetOneZone.VarnelApi: "_s + Unreachable);
        QVERIFY(!dns.Connected);
        QCOMPARE(dns.LinkState, quint8(1));
    }

    void afterDisconnectTheComponentIsObtainedAnewWithoutConnectionData() {
        TDnsObj dns;
        QVERIFY(dns.Connect(u"127.0.0.1"_s, u"8081"_s, u"key"_s));
        dns.Disconnect();
        QVERIFY(!dns.Connected);
        // Disconnect clears Connected but neither LinkState nor the stored texts, so LinkState 2
        // does not prove that a connection exists.
        QCOMPARE(dns.LinkState, quint8(2));
        QCOMPARE(dns.Server, u"127.0.0.1"_s);

        // Replaces the installed fake while m_fake keeps the first one alive, so the counts of
        // both can be compared: the next query must go to the new one.
        const auto second = FakeComponent::install();
        second->addZone(u"fresh.test"_s);
        QVERIFY(dns.GetAllZone());
        QVERIFY(dns.Connected);
        QCOMPARE(zoneNames(dns), QStringList{u"fresh.test"_s});
        // The stored server, port and password are not sent again on their own. A caller who needs
        // them in the new component has to call Connect.
        QCOMPARE(second->initCount(), 0);
        QCOMPARE(second->countCalls(u"GetZoneList("_s), 1);
        QCOMPARE(m_fake->countCalls(u"GetZoneList("_s), 0);
    }

    void removeZoneIgnoresLetterCase() {
        m_fake->addZone(u"Example.COM"_s);
        m_fake->addZone(u"other.test"_s);
        TDnsObj dns;
        QVERIFY(dns.GetAllZone());
        QVERIFY(dns.RemoveZone(u"example.com"_s));
        QCOMPARE(zoneNames(dns), QStringList{u"other.test"_s});
        QCOMPARE(m_fake->zoneNames(), QStringList{u"other.test"_s});
        // The name goes to the server as the caller typed it, not in the spelling of the list.
        // Both sides have to match without regard to case for the two lists to stay equal.
        QCOMPARE(m_fake->writes(), QStringList{u"DeleteZone(example.com)"_s});
        QVERIFY(dns.Connected);
    }

    void removeZoneNotInTheListStillAnswersTrue() {
        m_fake->addZone(u"a.test"_s);
        // Group 9 is outside the listed group 0, so the server has this zone but Zones does not.
        // The result reports the deletion on the server, and finding no list entry to drop is no
        // failure.
        m_fake->addZone(u"elsewhere.test"_s, 9);
        TDnsObj dns;
        QVERIFY(dns.GetAllZone());
        QVERIFY(dns.RemoveZone(u"elsewhere.test"_s));
        QCOMPARE(zoneNames(dns), QStringList{u"a.test"_s});
    }

    // Fills Zones by hand, since two entries that differ only in case are needed. One deletion on
    // the server takes out one entry, the first that matches; the pointer comparison shows which
    // one survived.
    void removeZoneRemovesOnlyTheFirstOfDuplicates() {
        TDnsObj dns;
        m_fake->addZone(u"dup.test"_s);
        auto first = std::make_unique<TDnsZone>();
        auto second = std::make_unique<TDnsZone>();
        TDnsZone* const kept = second.get();
        dns.Zones.append(u"dup.test"_s, std::move(first));
        dns.Zones.append(u"DUP.test"_s, std::move(second));
        QVERIFY(dns.RemoveZone(u"dup.test"_s));
        QCOMPARE(dns.Zones.count(), 1);
        QCOMPARE(dns.Zones.at(0), kept);
    }

    // The server is asked first and the entry dropped only after it agreed, so a failed deletion
    // leaves the zone visible.
    void removeZoneFailureKeepsTheList() {
        m_fake->addZone(u"a.test"_s);
        TDnsObj dns;
        QVERIFY(dns.GetAllZone());
        m_fake->failNext(u"DeleteZone"_s, Unreachable, CannotConnect);
        QVERIFY(!dns.RemoveZone(u"a.test"_s));
        QCOMPARE(dns.LastMessage, u"DnsObj.RemoveZone.VarnelApi: "_s + Unreachable);
        QCOMPARE(zoneNames(dns), QStringList{u"a.test"_s});
        QVERIFY(!dns.Connected);
        QCOMPARE(dns.LinkState, quint8(1));
    }

    // The connection counts as lost by the failure's kind, whatever its words: a server's refusal may quote
    // "Unable to connect", and a translated message holds other words.
    void connectionIsLostByTheKindNotTheWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("lost");
        QTest::newRow("cannot connect") << Unreachable << int(CannotConnect) << true;
        QTest::newRow("cannot connect, other words") << u"Keine Verbindung zum Server"_s << int(CannotConnect) << true;
        QTest::newRow("the words in a refusal")
            << u"The server refused the request: Unable to connect to the backend"_s << int(Failed) << false;
        QTest::newRow("cancelled") << u"Request cancelled: the connection is being closed"_s << int(Cancelled) << false;
        QTest::newRow("other failure") << u"Zone not found"_s << int(Failed) << false;
    }

    void connectionIsLostByTheKindNotTheWords() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, lost);
        m_fake->addZone(u"a.test"_s);
        TDnsObj dns;
        QVERIFY(dns.Connect(u"127.0.0.1"_s, u"8081"_s, u"key"_s));
        QVERIFY(dns.GetAllZone());
        // Unlike the connect failures above, this starts from 2. A failure that does not lose the
        // connection must therefore leave 2 in place, and a loss must turn it into 1.
        QCOMPARE(dns.LinkState, quint8(2));
        m_fake->failNext(u"DeleteZone"_s, text, api::ApiError::Kind(kind));
        QVERIFY(!dns.RemoveZone(u"a.test"_s));
        QCOMPARE(dns.LastMessage, u"DnsObj.RemoveZone.VarnelApi: "_s + text);
        QCOMPARE(dns.Connected, !lost);
        QCOMPARE(dns.LinkState, quint8(lost ? 1 : 2));
    }

    void zoneSettersMarkModifiedExceptPrimaryIp() {
        TDnsZone zone;
        // The exception is checked first, on a fresh zone, before any other setter could have
        // changed the state.
        zone.SetPrimaryIp(u"127.0.0.5"_s);
        QCOMPARE(zone.ZoneState, TZoneState::Listed);
        const std::vector<std::function<void(TDnsZone&)>> setters{
            [](TDnsZone& z) { z.SetZoneName(u"a.test"_s); }, [](TDnsZone& z) { z.SetDefaultTtl(60); },
            [](TDnsZone& z) { z.SetMinimumTtl(30); },        [](TDnsZone& z) { z.SetComments(u"c"_s); },
            [](TDnsZone& z) { z.SetNameServer(u"ns"_s); },   [](TDnsZone& z) { z.SetHostmaster(u"hm"_s); },
            [](TDnsZone& z) { z.SetSecondary(false); },
        };
        for (const auto& setter : setters) {
            // Reset before every setter, otherwise the mark left by the previous one would hide a
            // setter that forgets to set it.
            zone.ZoneState = TZoneState::Saved;
            setter(zone);
            QCOMPARE(zone.ZoneState, TZoneState::Modified);
        }
        QCOMPARE(zone.PrimaryIp, u"127.0.0.5"_s);
    }
};

// No window system is needed: the guiless main creates a QCoreApplication. The moc include has to
// follow because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTDnsObj)
#include "tst_tdnsobj.moc"
