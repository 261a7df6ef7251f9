/*
 * Exercises reading, changing and saving a zone's records through one shared connection to one
 * shared server. The zone is loaded anew before every test and every data row, so no test sees
 * another's changes. A typical test reads a zone object, changes it through its records or
 * settings, saves it, and checks the outcome with DNS queries, a zone listing or a second read.
 * Changes stay in the object until the save. Where the point is what goes over the wire,
 * HttpClientProbe supplies the request count or the size of the last body.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "support/HttpClientProbe.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;

// Record changes through the component against a real pdns_server: what is sent, and what the server then serves.
class TestComponentRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and init() before each test function and again for
    // each row of its _data slot. If either one fails, the tests it prepares are not run.
    void initTestCase();
    void init();

    void recordsReadAsTheServerHoldsThem();
    void orderIsStableBetweenReads();
    void ttlChangeAppliesToTheRRset();
    void commentChangeAppliesToTheRRsetAndSurvivesOtherChanges();
    void setValuesChangesOneRecord();
    void heldDataShowsALaterChange();
    void removeFindsTheRecord_data();
    void removeFindsTheRecord();
    void removalKeepsPositionsUntilTheSave();
    void addJoinsTheRRsetAndTakesItsTtl();
    void serialRisesOnEveryChangingSave_data();
    void serialRisesOnEveryChangingSave();
    void serialSetByHandAheadIsKept();
    void serialRisesAlsoWhereTheServerEditsIt_data();
    void serialRisesAlsoWhereTheServerEditsIt();
    void unchangedSaveSendsNothing();
    void refusedPatchChangesNothing();
    void saveOfOneRecordSendsTheSameBodyForAnyZoneSize();
    void everyReadShowsTheServerAsItIsNow();
    void recordsOutOfServiceSurviveSavesOfTheirRRset_data();
    void recordsOutOfServiceSurviveSavesOfTheirRRset();

private:
    // Each call asks the connection again. Several tests hold an older object next to a newer one
    // and rely on the two being independent.
    std::shared_ptr<api::_Zone> readZone() { return m_connection->GetZone(m_zone); }
    // A change the server refuses comes out of here as an api::ApiError, which
    // refusedPatchChangesNothing() catches.
    void save(const std::shared_ptr<api::_Zone>& zone) { m_connection->UpdateZone(zone, api::UpdateAllChanges); }

    // Declared before the connection, so on destruction the connection is released while the
    // server object still exists.
    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    // Written without a trailing dot, as the component reports names, while lines served by the
    // server carry one. The zone text below spells the same name out, so the two must change
    // together.
    const QString m_zone = u"rec.test"_s;
};

namespace {

// Ten records, a count the first test checks. www has its own TTL of 300 against the default of
// 3600, so a test can tell an inherited TTL from a zone default. NS, www and mail hold two records
// each, which shows whether a change reaches one record or its whole RRset. Other values here,
// such as the serial 2024010101, are repeated as literals in the tests.
const QString RecordZone =
    uR"($TTL 3600
@      IN SOA ns1.rec.test. hostmaster.rec.test. 2024010101 10800 3600 604800 300
@      IN NS  ns1.rec.test.
@      IN NS  ns2.rec.test.
ns1    IN A   192.0.2.1
www    300 IN A 192.0.2.10
www    300 IN A 192.0.2.11
mail   IN MX  10 mx1.rec.test.
mail   IN MX  20 mx2.rec.test.
txt    IN TXT "hello"
a.b    IN A   192.0.2.30
)"_s;

}  // namespace

void TestComponentRecords::initTestCase() {
    QString error;
    // On failure QVERIFY2 returns from the function, so no connection is made to a server that did
    // not start.
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
}

void TestComponentRecords::init() {
    QString error;
    // Undoes whatever the previous test saved, including its raised serial. That lets tests expect
    // exact serials and exact record lists.
    QVERIFY2(m_server.loadZone(m_zone, RecordZone, u"0"_s, &error), qPrintable(error));
}

void TestComponentRecords::recordsReadAsTheServerHoldsThem() {
    const auto zone = readZone();
    QCOMPARE(zone->get_Name(), m_zone);
    const QStringList lines = describe(zone);
    QCOMPARE(lines.size(), 10);
    // The SOA comes first, and tests below depend on that when they take record 0. Its fields are
    // name server, hostmaster, serial, refresh, retry, expire and minimum TTL, so the serial is
    // field 2 and the refresh field 3. The hostmaster reads as a mail address although the zone
    // text has a dot there.
    QCOMPARE(lines.first(), u"rec.test SOA ns1.rec.test|hostmaster@rec.test|2024010101|10800|3600|604800|300"_s);
    QVERIFY(lines.contains(u"mail.rec.test MX 20|mx2.rec.test"_s));
    QVERIFY(lines.contains(u"a.b.rec.test A 192.0.2.30"_s));
    for (const QString& line : lines) {
        // The part before the first space is the owner name, which must not end in a dot.
        QVERIFY2(!line.section(u' ', 0, 0).endsWith(u'.'), qPrintable(line));
    }
    // Parents come before their children.
    QVERIFY(lines.indexOf(u"rec.test NS ns1.rec.test"_s) < lines.indexOf(u"www.rec.test A 192.0.2.10"_s));
    QCOMPARE(zone->get_NameServer(), u"ns1.rec.test"_s);
    QCOMPARE(zone->get_Hostmaster(), u"hostmaster@rec.test"_s);
    // The minimum TTL is the last SOA field, 300, and the default TTL matches the $TTL line, 3600.
    QCOMPARE(zone->get_MinimumTtl(), 300);
    QCOMPARE(zone->get_DefaultTtl(), 3600);
    // A null and an empty QString compare equal, so either one passes.
    QCOMPARE(zone->get_PrimaryIp(), QString());
}

void TestComponentRecords::orderIsStableBetweenReads() {
    // Records are addressed by position throughout, so an index is only meaningful if the server's
    // answer always turns into the same order.
    const QStringList first = describe(readZone());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(describe(readZone()), first);
    }
}

void TestComponentRecords::ttlChangeAppliesToTheRRset() {
    const auto zone = readZone();
    // The TTL is put on one of the two www records. The checks below look at both, since records
    // of an RRset share one TTL, and at ns1 to see that another RRset keeps its own.
    zone->get_Records()->get_Item(indexOf(zone, u"www.rec.test"_s, u"A"_s))->put_Ttl(120);
    save(zone);

    const auto fresh = readZone();
    const auto records = fresh->get_Records();
    QCOMPARE(records->get_Item(indexOf(fresh, u"www.rec.test"_s, u"A"_s, u"192.0.2.10"_s))->get_Ttl(), 120);
    QCOMPARE(records->get_Item(indexOf(fresh, u"www.rec.test"_s, u"A"_s, u"192.0.2.11"_s))->get_Ttl(), 120);
    QCOMPARE(records->get_Item(indexOf(fresh, u"ns1.rec.test"_s, u"A"_s))->get_Ttl(), 3600);
    const QStringList served = m_server.digAxfrOrList(m_zone);
    QVERIFY(served.contains(u"www.rec.test. 120 IN A 192.0.2.10"_s));
    QVERIFY(served.contains(u"www.rec.test. 120 IN A 192.0.2.11"_s));
}

void TestComponentRecords::commentChangeAppliesToTheRRsetAndSurvivesOtherChanges() {
    auto zone = readZone();
    zone->get_Records()->get_Item(indexOf(zone, u"mail.rec.test"_s, u"MX"_s))->put_Comments(u"mail relays"_s);
    save(zone);

    zone = readZone();
    // Asks for the record with preference 20 by value, so the comment must show there whichever of
    // the two MX records it was put on.
    QCOMPARE(zone->get_Records()->get_Item(indexOf(zone, u"mail.rec.test"_s, u"MX"_s, u"20"_s))->get_Comments(),
             u"mail relays"_s);
    QCOMPARE(zone->get_Records()->get_Item(indexOf(zone, u"www.rec.test"_s, u"A"_s))->get_Comments(), QString());

    // A later TTL change of the same RRset keeps its comment.
    zone->get_Records()->get_Item(indexOf(zone, u"mail.rec.test"_s, u"MX"_s))->put_Ttl(600);
    // The comment was not touched in this object, only read with it, so the save has to carry it
    // along by itself.
    save(zone);
    zone = readZone();
    const auto mx = zone->get_Records()->get_Item(indexOf(zone, u"mail.rec.test"_s, u"MX"_s));
    QCOMPARE(mx->get_Ttl(), 600);
    QCOMPARE(mx->get_Comments(), u"mail relays"_s);

    // And an empty comment removes it.
    mx->put_Comments(QString());
    save(zone);
    zone = readZone();
    QCOMPARE(zone->get_Records()->get_Item(indexOf(zone, u"mail.rec.test"_s, u"MX"_s))->get_Comments(), QString());
}

void TestComponentRecords::setValuesChangesOneRecord() {
    const auto zone = readZone();
    const qint32 index = indexOf(zone, u"www.rec.test"_s, u"A"_s, u"192.0.2.10"_s);
    // SetValues and Find are given sevenFrom(), while Add and Remove take sixFrom(). Keep that
    // pairing when adding calls.
    zone->get_Records()->get_Item(index)->get_Data()->SetValues(sevenFrom({u"192.0.2.20"_s}));
    save(zone);

    QStringList answers = m_server.dig(u"www.rec.test"_s, u"A"_s);
    // Answers for an RRset may come in any order, so they are sorted before the comparison. Of .10
    // and .11, the first became .20, leaving .11 and .20.
    answers.sort();
    QCOMPARE(answers, (QStringList{u"192.0.2.11"_s, u"192.0.2.20"_s}));
    QCOMPARE(m_server.dig(u"mail.rec.test"_s, u"MX"_s).size(), 2);
}

// Nothing is saved here: the change must be visible through the older handle within the same zone
// object.
void TestComponentRecords::heldDataShowsALaterChange() {
    const auto zone = readZone();
    const auto records = zone->get_Records();
    const qint32 mail = indexOf(zone, u"mail.rec.test"_s, u"MX"_s, u"10"_s);
    const auto held = records->get_Item(mail)->get_Data();
    QCOMPARE(held->get_Value(1), u"mx1.rec.test"_s);

    // Changed through another handle of the same record, made after other records were read.
    records->get_Item(indexOf(zone, u"txt.rec.test"_s, u"TXT"_s))->get_Data()->get_Value(0);
    records->get_Item(mail)->get_Data()->SetValues(sevenFrom({u"15"_s, u"mx9.rec.test"_s}));
    // An MX record has two values, preference and target, so the count stays 2 although SetValues
    // was given a longer array.
    QCOMPARE(held->get_Count(), 2);
    QCOMPARE(held->get_Value(0), u"15"_s);
    QCOMPARE(held->get_Value(1), u"mx9.rec.test"_s);
}

// Every row spells the same record, the MX with preference 20, in another way. The test expects
// the same outcome for all of them.
void TestComponentRecords::removeFindsTheRecord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("as read") << u"mail.rec.test"_s << u"MX"_s << QStringList{u"20"_s, u"mx2.rec.test"_s};
    QTest::newRow("trailing dot") << u"mail.rec.test."_s << u"MX"_s << QStringList{u"20"_s, u"mx2.rec.test"_s};
    QTest::newRow("other case") << u"MAIL.Rec.Test"_s << u"MX"_s << QStringList{u"20"_s, u"mx2.rec.test"_s};
    QTest::newRow("absolute target") << u"mail.rec.test"_s << u"MX"_s << QStringList{u"20"_s, u"mx2.rec.test."_s};
    // Pads the list to six entries with four null strings, which must not count as a difference
    // from the two values the record holds.
    QTest::newRow("extra empty values") << u"mail.rec.test"_s << u"MX"_s
                                        << QStringList{u"20"_s, u"mx2.rec.test"_s, {}, {}, {}, {}};
}

void TestComponentRecords::removeFindsTheRecord() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, values);

    const auto zone = readZone();
    // Taken before the removal, because it serves afterwards as the index into the lines described
    // before it.
    const qint32 removed = indexOf(zone, u"mail.rec.test"_s, u"MX"_s, u"20"_s);
    const QStringList before = describe(zone);
    zone->get_Records()->Remove(name, type, sixFrom(values));
    save(zone);

    QCOMPARE(m_server.dig(u"mail.rec.test"_s, u"MX"_s), QStringList{u"10 mx1.rec.test."_s});
    // The gap closes: the records after the removed one move up by one.
    QStringList expected = before;
    // This goes before removeFirst(), which would shift every index by one. Of ten lines, eight
    // remain: the removed MX and the SOA are gone.
    expected.removeAt(removed);
    expected.removeFirst();  // the SOA, whose serial rose
    QStringList after = describe(readZone());
    // The SOA is dropped here as well, since its new serial would make the lists differ.
    after.removeFirst();
    QCOMPARE(after, expected);
}

void TestComponentRecords::removalKeepsPositionsUntilTheSave() {
    // A save removes and changes records by the positions read, also when an earlier record goes first.
    const auto zone = readZone();
    const auto records = zone->get_Records();
    const qint32 removed = indexOf(zone, u"ns1.rec.test"_s, u"A"_s);
    const qint32 changed = indexOf(zone, u"www.rec.test"_s, u"A"_s, u"192.0.2.11"_s);
    // Guards the test's own premise. If the removed record came after the changed one, positions
    // could not shift and the test would prove nothing.
    QVERIFY(removed < changed);
    records->Remove(u"ns1.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.1"_s}));
    records->get_Item(changed)->get_Data()->SetValues(sevenFrom({u"192.0.2.99"_s}));
    save(zone);

    QCOMPARE(m_server.dig(u"ns1.rec.test"_s, u"A"_s), QStringList());
    QStringList answers = m_server.dig(u"www.rec.test"_s, u"A"_s);
    answers.sort();
    QCOMPARE(answers, (QStringList{u"192.0.2.10"_s, u"192.0.2.99"_s}));
}

void TestComponentRecords::addJoinsTheRRsetAndTakesItsTtl() {
    const auto zone = readZone();
    const auto added = zone->get_Records()->Add(u"www.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.12"_s}));
    // The TTL of the existing www records is already taken on adding, before any save.
    QCOMPARE(added->get_Ttl(), 300);
    zone->get_Records()->Add(u"new.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.40"_s}));
    save(zone);

    QCOMPARE(m_server.dig(u"www.rec.test"_s, u"A"_s).size(), 3);
    const QStringList served = m_server.digAxfrOrList(m_zone);
    QVERIFY(served.contains(u"www.rec.test. 300 IN A 192.0.2.12"_s));
    QVERIFY(served.contains(u"new.rec.test. 3600 IN A 192.0.2.40"_s));  // the zone's default TTL
}

void TestComponentRecords::serialRisesOnEveryChangingSave_data() {
    QTest::addColumn<QString>("change");
    // Each name must match a branch of the test below. A name without a branch would change
    // nothing, the serial would stay, and the row would fail.
    for (const char* change : {"ttl", "record comment", "data", "add", "remove", "zone comment", "default ttl",
                               "minimum ttl", "name server", "soa serial lowered", "soa refresh"}) {
        QTest::newRow(change) << QString::fromLatin1(change);
    }
}

void TestComponentRecords::serialRisesOnEveryChangingSave() {
    QFETCH(QString, change);
    const quint32 before = soaSerial(m_server, m_zone);
    QCOMPARE(before, 2024010101u);

    const auto zone = readZone();
    const auto records = zone->get_Records();
    const auto www = records->get_Item(indexOf(zone, u"www.rec.test"_s, u"A"_s));
    const auto soa = records->get_Item(0);
    // A copy of all SOA fields, so that a branch can alter one of them and hand the others back as
    // read.
    QStringList soaFields = fieldsOf(soa);
    if (change == u"ttl"_s) {
        www->put_Ttl(1234);
    } else if (change == u"record comment"_s) {
        www->put_Comments(u"web"_s);
    } else if (change == u"data"_s) {
        www->get_Data()->SetValues(sevenFrom({u"192.0.2.77"_s}));
    } else if (change == u"add"_s) {
        records->Add(u"more.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.78"_s}));
    } else if (change == u"remove"_s) {
        // The values are read from the record itself, so the removal matches without repeating how
        // the TXT text is represented.
        records->Remove(u"txt.rec.test"_s, u"TXT"_s,
                        sixFrom(fieldsOf(records->get_Item(indexOf(zone, u"txt.rec.test"_s, u"TXT"_s)))));
    } else if (change == u"zone comment"_s) {
        zone->put_Comments(u"a comment"_s);
    } else if (change == u"default ttl"_s) {
        zone->put_DefaultTtl(7200);
    } else if (change == u"minimum ttl"_s) {
        zone->put_MinimumTtl(900);
    } else if (change == u"name server"_s) {
        zone->put_NameServer(u"ns2.rec.test"_s);
    } else if (change == u"soa serial lowered"_s) {
        // Lower than the current serial. The save must not send the zone backwards, so this row
        // too expects 2024010102.
        soaFields[2] = u"5"_s;
        soa->get_Data()->SetValues(sevenFrom(soaFields));
    } else if (change == u"soa refresh"_s) {
        soaFields[3] = u"7200"_s;
        soa->get_Data()->SetValues(sevenFrom(soaFields));
    }
    save(zone);

    // Exactly one step, from 2024010101 to 2024010102, however the change was made.
    QCOMPARE(soaSerial(m_server, m_zone), before + 1);
    // The new serial must also be what the component reads back. value(2) gives an empty string if
    // the field is absent, so a short list fails the comparison rather than going out of range.
    QCOMPARE(fieldsOf(readZone()->get_Records()->get_Item(0)).value(2), QString::number(before + 1));
    // A second save of the same object, with nothing new, sends nothing.
    const quint64 requests = HttpClientProbe::requestCount();
    save(zone);
    QCOMPARE(HttpClientProbe::requestCount(), requests);
}

void TestComponentRecords::serialSetByHandAheadIsKept() {
    const auto zone = readZone();
    const auto soa = zone->get_Records()->get_Item(0);
    QStringList fields = fieldsOf(soa);
    // Ahead of the current 2024010101, so the save must store this number as it is and not add one
    // to it.
    fields[2] = u"2030010100"_s;
    soa->get_Data()->SetValues(sevenFrom(fields));
    save(zone);
    QCOMPARE(soaSerial(m_server, m_zone), 2030010100u);

    // The next change moves on from there.
    const auto again = readZone();
    // A change that leaves the serial alone, so the usual step of one applies again, from
    // 2030010100 to 2030010101.
    again->put_MinimumTtl(600);
    save(again);
    QCOMPARE(soaSerial(m_server, m_zone), 2030010101u);
}

void TestComponentRecords::serialRisesAlsoWhereTheServerEditsIt_data() {
    QTest::addColumn<QString>("soaEditApi");
    // (EPOCH is left out: the server then writes the clock's time, whatever the serial was.)
    for (const char* kind : {"DEFAULT", "INCREASE"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

void TestComponentRecords::serialRisesAlsoWhereTheServerEditsIt() {
    // Zones made by other tools may let the server edit the serial of every change through its API.
    QFETCH(QString, soaEditApi);
    bool ok = false;
    // Set after init() has loaded the zone, and before the first save, so that all three rounds
    // run under this setting.
    const QString output = m_server.pdnsutil({u"set-meta"_s, m_zone, u"SOA-EDIT-API"_s, soaEditApi}, &ok);
    QVERIFY2(ok, qPrintable(output));
    quint32 serial = soaSerial(m_server, m_zone);
    for (int round = 0; round < 3; ++round) {
        const auto zone = readZone();
        // The TTL differs in each round, 100, 101 and 102. With a fixed value the second round
        // would have nothing to save and the serial would stay.
        zone->get_Records()->get_Item(indexOf(zone, u"txt.rec.test"_s, u"TXT"_s))->put_Ttl(100 + round);
        save(zone);
        const quint32 now = soaSerial(m_server, m_zone);
        // Checks for a rise, not for a step of one, because the server's own edit also has a say
        // in the number. Each round compares with the serial of the round before.
        QVERIFY2(now > serial, qPrintable(u"%1 after %2"_s.arg(now).arg(serial)));
        serial = now;
    }
}

void TestComponentRecords::unchangedSaveSendsNothing() {
    const QStringList servedBefore = m_server.digAxfrOrList(m_zone);
    const quint64 before = HttpClientProbe::requestCount();
    const auto zone = readZone();
    // Listing the records is what fetches the whole zone. Doing it here puts that request into
    // afterRead, so the loop below adds none.
    zone->get_Records()->get_Count();
    const quint64 afterRead = HttpClientProbe::requestCount();
    // Its settings with the SOA, its metadata, and the whole zone once the records are listed.
    QCOMPARE(afterRead, before + 3);

    // What the client's save does with a zone nobody changed: write every setting and value back as read.
    zone->put_NameServer(zone->get_NameServer());
    zone->put_Hostmaster(zone->get_Hostmaster());
    zone->put_Comments(zone->get_Comments());
    zone->put_DefaultTtl(zone->get_DefaultTtl());
    zone->put_MinimumTtl(zone->get_MinimumTtl());
    const auto records = zone->get_Records();
    // Every setter is called with the value just read. A setter that marked its record as changed
    // without comparing would make the save send something and fail the request count.
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        record->put_Comments(record->get_Comments());
        record->put_Ttl(record->get_Ttl());
        record->get_Data()->SetValues(sevenFrom(fieldsOf(record)));
    }
    save(zone);

    // Still the count from after the read: neither the write-back nor the save sent a request, not
    // even one to raise the serial.
    QCOMPARE(HttpClientProbe::requestCount(), afterRead);
    QCOMPARE(m_server.digAxfrOrList(m_zone), servedBefore);
}

// Others change a zone without raising its serial (pdnsutil, or an API client on a zone without SOA-EDIT-API):
// every read shows the server as it is then, and nothing of an unsaved change of an earlier read.
void TestComponentRecords::everyReadShowsTheServerAsItIsNow() {
    const auto first = readZone();
    const QStringList original = describe(first);
    first->get_Records()->get_Item(indexOf(first, u"txt.rec.test"_s, u"TXT"_s))->put_Ttl(4242);
    // The TTL of 4242 lives in the first object alone and must not show in a new one.
    QCOMPARE(describe(readZone()), original);

    const quint32 serial = soaSerial(m_server, m_zone);
    bool ok = false;
    const QString output =
        m_server.pdnsutil({u"replace-rrset"_s, m_zone, u"@"_s, u"MX"_s, u"3600"_s, u"10 mx.elsewhere.example."_s}, &ok);
    QVERIFY2(ok, qPrintable(output));
    // Establishes that the serial did not move, so the next read cannot have relied on it to
    // notice the new MX record.
    QCOMPARE(soaSerial(m_server, m_zone), serial);
    const auto second = readZone();
    // A negative index means that no such record was found.
    QVERIFY(indexOf(second, m_zone, u"MX"_s, u"10"_s) >= 0);

    // Saving another record of the zone keeps the change made elsewhere.
    first->get_Records()->get_Item(indexOf(first, u"ns1.rec.test"_s, u"A"_s))->put_Ttl(130);
    save(first);
    QCOMPARE(m_server.dig(m_zone, u"MX"_s), QStringList{u"10 mx.elsewhere.example."_s});
}

void TestComponentRecords::refusedPatchChangesNothing() {
    const QStringList servedBefore = m_server.digAxfrOrList(m_zone);
    const auto zone = readZone();
    const auto records = zone->get_Records();
    // A change the server would accept on its own. It shares the save with the refused one, so the
    // final comparison shows that it was not applied either.
    records->get_Item(indexOf(zone, u"ns1.rec.test"_s, u"A"_s))->get_Data()->SetValues(sevenFrom({u"192.0.2.2"_s}));
    records->Add(u"other.test"_s, u"A"_s, sixFrom({u"192.0.2.3"_s}));  // outside the zone: the server refuses

    try {
        save(zone);
        // Reached only if save() did not throw. An exception of another type is not caught here
        // and fails the test as well.
        QFAIL("The server accepted a record outside the zone");
    } catch (const api::ApiError& error) {
        QVERIFY2(error.message().contains(u"out of zone"_s), qPrintable(error.message()));
    }
    QCOMPARE(m_server.digAxfrOrList(m_zone), servedBefore);
}

void TestComponentRecords::saveOfOneRecordSendsTheSameBodyForAnyZoneSize() {
    QString bigZone = RecordZone;
    for (int i = 0; i < 3000; ++i) {
        bigZone += u"host%1 IN A 198.51.%2.%3\n"_s.arg(i).arg(i / 250).arg(i % 250 + 1);
    }
    qint64 sizes[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        QString error;
        QVERIFY2(m_server.loadZone(m_zone, round == 0 ? RecordZone : bigZone, u"0"_s, &error), qPrintable(error));
        const auto zone = readZone();
        zone->get_Records()->get_Item(indexOf(zone, u"txt.rec.test"_s, u"TXT"_s))->put_Ttl(60);
        save(zone);
        // The probe keeps the size of the latest request body, so it is read right after the save,
        // before another request can replace it.
        sizes[round] = HttpClientProbe::lastRequestBodySize();
    }
    // Without this, two saves that sent no body would count as equal.
    QVERIFY(sizes[0] > 0);
    QCOMPARE(sizes[1], sizes[0]);
}

void TestComponentRecords::recordsOutOfServiceSurviveSavesOfTheirRRset_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");
    // Lists the whole RRset as expected after the save, with disabled records marked by the
    // suffix. Changing .10 to .12 leaves .11 and .12 beside the disabled .99. The comparison
    // follows list order, so new rows need their values in the order wholeRRset() returns them.
    QTest::newRow("sibling changed") << u"change"_s
                                     << QStringList{u"192.0.2.11"_s, u"192.0.2.12"_s, u"192.0.2.99 out of service"_s};
    QTest::newRow("record added") << u"add"_s
                                  << QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s, u"192.0.2.13"_s,
                                                 u"192.0.2.99 out of service"_s};
    QTest::newRow("sibling removed") << u"remove"_s << QStringList{u"192.0.2.11"_s, u"192.0.2.99 out of service"_s};
    QTest::newRow("TTL changed") << u"ttl"_s
                                 << QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s, u"192.0.2.99 out of service"_s};
}

// The server lists an RRset's records out of service only with the whole zone, while a write replaces all of them: a
// save of their RRset must keep them.
void TestComponentRecords::recordsOutOfServiceSurviveSavesOfTheirRRset() {
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    // Sent straight to the server instead of through the component. REPLACE sets the complete
    // RRset: .10 and .11 in service, .99 disabled, all with a TTL of 300.
    QVERIFY(patchZone(m_server, m_zone, R"({"rrsets": [{"name": "www.rec.test.", "type": "A", "ttl": 300,
        "changetype": "REPLACE", "records": [{"content": "192.0.2.10", "disabled": false},
            {"content": "192.0.2.11", "disabled": false}, {"content": "192.0.2.99", "disabled": true}]}]})"));
    const auto zone = readZone();
    const auto records = zone->get_Records();
    // Looks the record up by its values, and the check below stops the test before a null result
    // could be used.
    const auto record = records->Find(u"www.rec.test"_s, u"A"_s, sevenFrom({u"192.0.2.10"_s}));
    QVERIFY(record);
    if (change == u"change"_s) {
        record->get_Data()->SetValues(sevenFrom({u"192.0.2.12"_s}));
    } else if (change == u"add"_s) {
        records->Add(u"www.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.13"_s}));
    } else if (change == u"remove"_s) {
        records->Remove(u"www.rec.test"_s, u"A"_s, sixFrom({u"192.0.2.10"_s}));
    } else {
        // Takes the remaining row, "ttl". A new row needs a branch of its own above, or it would
        // end up here.
        record->put_Ttl(600);
    }
    save(zone);
    // Checked with a helper that reads from the server, since disabled records do not appear in
    // DNS answers.
    QCOMPARE(wholeRRset(m_server, m_zone, u"www.rec.test"_s, u"A"_s), after);
}

// Runs the private slots under a QCoreApplication, so no display is needed. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestComponentRecords)
#include "tst_componentrecords.moc"
