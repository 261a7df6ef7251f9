// After a save the component keeps the zone as saved, so that the next read (the next save, or the zone opened
// again) costs a few small requests instead of the whole download. These tests hold that copy against a fresh
// read of a real server, including where the server stores a text in its own spelling.

#include "ComponentTestSupport.h"
#include "api/ApiError.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace componenttest;

namespace {

// RRsets of one record (txt, one) and of two (www, mail, two) stand side by side, because a save
// of each is followed differently. Only the www lines carry a TTL of their own, 300; the others
// take 3600 from $TTL. Tests look records up by these exact names and data, so a change here has
// to be carried into their rows.
const QString copyZone =
    uR"($ORIGIN copy.test.
$TTL 3600
@      IN SOA ns1.copy.test. hostmaster.copy.test. 2024010101 10800 3600 604800 300
@      IN NS  ns1.copy.test.
ns1    IN A   192.0.2.1
www    300 IN A 192.0.2.10
www    300 IN A 192.0.2.11
mail   IN MX  10 mx1.copy.test.
mail   IN MX  20 mx2.copy.test.
txt    IN TXT "hello"
one    IN SSHFP 1 1 0123456789abcdef0123456789abcdef01234567
two    IN SSHFP 1 1 1111111111111111111111111111111111111111
two    IN SSHFP 2 1 2222222222222222222222222222222222222222
)"_s;

// Everything a read shows, records in a fixed order: the kept copy may list an RRset's records in another order
// than a fresh read.
QStringList everything(const std::shared_ptr<api::_Zone>& zone) {
    QStringList lines;
    const auto records = zone->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        // Name, type, data, TTL and comment share one line, so a difference in a single one of
        // them makes two lists unequal.
        lines << u"%1 %2 %3 ttl=%4 comment=%5"_s.arg(record->get_Name(), record->get_Type(),
                                                     fieldsOf(record).join(u'|'), QString::number(record->get_Ttl()),
                                                     record->get_Comments());
    }
    // The sort has to come before the zone line is prepended: that line then stays first whatever
    // the owner names are, and a failed comparison reads in a steady order.
    lines.sort();
    lines.prepend(u"zone ns=%1 hm=%2 min=%3 default=%4 comment=%5"_s.arg(
        zone->get_NameServer(), zone->get_Hostmaster(), QString::number(zone->get_MinimumTtl()),
        QString::number(zone->get_DefaultTtl()), zone->get_Comments()));
    return lines;
}

using Change = std::function<void(const std::shared_ptr<api::_Zone>&)>;

// The record is picked by its name, type and first data field. Where an RRset holds two records,
// the first field decides which one changes: "20" picks the second mail exchanger, for instance. A
// record that is not found is reported under its name, and nothing is set.
void setData(const std::shared_ptr<api::_Zone>& zone, const QString& name, const QString& type,
             const QString& firstField, const QStringList& fields) {
    const qint32 index = indexOf(zone, name, type, firstField);
    QVERIFY2(index >= 0, qPrintable(name));
    zone->get_Records()->get_Item(index)->get_Data()->SetValues(sevenFrom(fields));
}

}  // namespace

// QTest carries a row's values as QVariant, so the function type must be known to the meta-type
// system before addColumn and QFETCH can use it. The macro specializes a global Qt template and
// therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestSavedZoneCopy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QTest calls this before every test function and before every data row, so each row starts
    // from the same zone text and a new connection.
    void init();

    void nextReadAfterASaveIsTheSavedZone_data();
    void nextReadAfterASaveIsTheSavedZone();
    void serverSpellingIsTakenOrTheZoneIsReadAgain_data();
    void serverSpellingIsTakenOrTheZoneIsReadAgain();
    void serialEditedByTheServerIsTaken();
    void keptCopyIsNeverChangedThroughAZoneHandedOut();
    void saveElsewhereAfterOursIsSeen();
    void addedRecordIsReadInTheServersOrder();
    void saveOfManyRRsetsLeavesTheZoneToBeReadAgain();
    void failedSaveLeavesNothingKept();

private:
    std::shared_ptr<api::_Zone> readZone() { return m_connection->GetZone(m_zone); }
    // A read by a second connection, which has nothing kept.
    std::shared_ptr<api::_Zone> freshRead() const { return connectTo(m_server)->GetZone(m_zone); }
    void save(const std::shared_ptr<api::_Zone>& zone) { m_connection->UpdateZone(zone, api::UpdateAllChanges); }
    // Requests the next read of the zone takes: 2 (summary, metadata) from the kept copy, 3 with the download.
    quint64 requestsOfARead(std::shared_ptr<api::_Zone>* zone = nullptr);

    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    const QString m_zone = u"copy.test"_s;
};

void TestSavedZoneCopy::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

void TestSavedZoneCopy::init() {
    QString error;
    QVERIFY2(m_server.loadZone(m_zone, copyZone, u"0"_s, &error), qPrintable(error));
    m_connection = connectTo(m_server);  // nothing kept from an earlier test
}

quint64 TestSavedZoneCopy::requestsOfARead(std::shared_ptr<api::_Zone>* zone) {
    // The count is taken as a difference and never reset. Whatever else sends requests between the
    // two readings would be counted too, so only the one read may stand between them.
    const quint64 before = component::HttpClient::requestCount();
    auto read = readZone();
    if (zone != nullptr) {
        *zone = read;
    }
    // The zone is handed out through the pointer so that a test can examine the very read that was
    // counted. Reading once more to get it would be another read, with a count of its own.
    return component::HttpClient::requestCount() - before;
}

// A row holds only the change, not the expected result: that comes from a fresh read of the
// server. A new kind of change therefore needs just one more row.
void TestSavedZoneCopy::nextReadAfterASaveIsTheSavedZone_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("ttl of an RRset of two") << Change([](const auto& zone) {
        zone->get_Records()->get_Item(indexOf(zone, u"www.copy.test"_s, u"A"_s))->put_Ttl(1200);
    });
    QTest::newRow("record comment") << Change([](const auto& zone) {
        zone->get_Records()->get_Item(indexOf(zone, u"txt.copy.test"_s, u"TXT"_s))->put_Comments(u"a note"_s);
    });
    QTest::newRow("data in an RRset of two") << Change(
        [](const auto& zone) { setData(zone, u"www.copy.test"_s, u"A"_s, u"192.0.2.10"_s, {u"192.0.2.99"_s}); });
    // The record "20 mx2.copy.test" becomes "5 mx3.copy.test", so both fields change at once and
    // the record no longer matches its old data in either.
    QTest::newRow("mail exchanger and preference") << Change([](const auto& zone) {
        setData(zone, u"mail.copy.test"_s, u"MX"_s, u"20"_s, {u"5"_s, u"mx3.copy.test"_s});
    });
    QTest::newRow("text with quotes") << Change(
        [](const auto& zone) { setData(zone, u"txt.copy.test"_s, u"TXT"_s, {}, {u"say \"hi\" \\ there"_s}); });
    QTest::newRow("removal from an RRset of two") << Change(
        [](const auto& zone) { zone->get_Records()->Remove(u"www.copy.test"_s, u"A"_s, sixFrom({u"192.0.2.11"_s})); });
    QTest::newRow("removal of a whole RRset") << Change(
        [](const auto& zone) { zone->get_Records()->Remove(u"txt.copy.test"_s, u"TXT"_s, sixFrom({u"hello"_s})); });
    // These values belong to the zone and not to one listed record. They show in the first line of
    // everything(), which is why that line is part of the comparison.
    QTest::newRow("zone settings") << Change([](const auto& zone) {
        zone->put_MinimumTtl(120);
        zone->put_Comments(u"kept"_s);
        zone->put_DefaultTtl(900);
    });
}

void TestSavedZoneCopy::nextReadAfterASaveIsTheSavedZone() {
    QFETCH(Change, change);
    auto zone = readZone();
    change(zone);
    save(zone);

    std::shared_ptr<api::_Zone> next;
    // Both checks are needed. Two requests show that the kept copy was used, but a stale copy
    // would cost two as well; only the comparison with a fresh read shows that its content is
    // right.
    QCOMPARE(requestsOfARead(&next), 2u);
    QCOMPARE(everything(next), everything(freshRead()));

    // A save through the kept copy reaches the server like any other.
    next->get_Records()->get_Item(indexOf(next, u"ns1.copy.test"_s, u"A"_s))->put_Ttl(777);
    // This save starts from a zone that was never downloaded as a whole. The TTL is then looked up
    // through another connection, so the kept copy cannot vouch for itself, and the last two
    // checks show that a copy is kept after the second save too.
    save(next);
    const auto server = freshRead();
    QCOMPARE(server->get_Records()->get_Item(indexOf(server, u"ns1.copy.test"_s, u"A"_s))->get_Ttl(), 777);
    QCOMPARE(requestsOfARead(&next), 2u);
    QCOMPARE(everything(next), everything(freshRead()));
}

void TestSavedZoneCopy::serverSpellingIsTakenOrTheZoneIsReadAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<quint64>("requests");
    // The server writes a fingerprint in lower case. A lone record simply takes the server's text; in an RRset of
    // two, the changed record cannot be told apart, so the zone is read again.
    QTest::newRow("lone record") << u"one.copy.test"_s << QString() << quint64(2);
    // This name has two records, so the row must say which one changes; the first field picks the
    // one starting "1 1 1111". Its neighbour "2 1 2222" stays as it is.
    QTest::newRow("RRset of two") << u"two.copy.test"_s << u"1 1 1111111111111111111111111111111111111111"_s
                                  << quint64(3);
}

void TestSavedZoneCopy::serverSpellingIsTakenOrTheZoneIsReadAgain() {
    QFETCH(QString, name);
    QFETCH(QString, firstField);
    QFETCH(quint64, requests);
    auto zone = readZone();
    setData(zone, name, u"SSHFP"_s, firstField, {u"1 1 ABCDEFABCDEFABCDEFABCDEFABCDEFABCDEFABCD"_s});
    save(zone);

    std::shared_ptr<api::_Zone> next;
    QCOMPARE(requestsOfARead(&next), requests);
    // The capitals that were sent must come back in small letters. With either request count the
    // zone shows the server's spelling and not the one that was saved.
    QVERIFY(indexOf(next, name, u"SSHFP"_s, u"1 1 abcdefabcdefabcdefabcdefabcdefabcdefabcd"_s) >= 0);
    QCOMPARE(everything(next), everything(freshRead()));
}

void TestSavedZoneCopy::serialEditedByTheServerIsTaken() {
    // Zones made by other tools may let the server raise the serial of every change made through its API.
    bool ok = false;
    const QString output = m_server.pdnsutil({u"set-meta"_s, m_zone, u"SOA-EDIT-API"_s, u"INCREASE"_s}, &ok);
    QVERIFY2(ok, qPrintable(output));
    // The first round starts from a download, as the connection is new; later rounds start from
    // the copy the round before left. A serial missed in one round would thus be carried into the
    // next. The TTLs 100, 101 and 102 make every round a real change.
    for (int round = 0; round < 3; ++round) {
        auto zone = readZone();
        zone->get_Records()->get_Item(indexOf(zone, u"txt.copy.test"_s, u"TXT"_s))->put_Ttl(100 + round);
        save(zone);
        std::shared_ptr<api::_Zone> next;
        QCOMPARE(requestsOfARead(&next), 2u);
        // The SOA is expected as the first record, with the serial as its third field (index 2).
        // It is compared with the serial the server itself reports.
        QCOMPARE(fieldsOf(next->get_Records()->get_Item(0)).value(2), QString::number(soaSerial(m_server, m_zone)));
        QCOMPARE(everything(next), everything(freshRead()));
    }
}

void TestSavedZoneCopy::keptCopyIsNeverChangedThroughAZoneHandedOut() {
    auto zone = readZone();
    zone->get_Records()->get_Item(indexOf(zone, u"ns1.copy.test"_s, u"A"_s))->put_Ttl(600);
    save(zone);
    // The yardstick is taken right after the save, before either zone object is changed again.
    const QStringList saved = everything(freshRead());

    // Changed after its save, and another zone read from the copy changed without a save: neither shows later.
    zone->get_Records()->get_Item(indexOf(zone, u"ns1.copy.test"_s, u"A"_s))->put_Ttl(601);
    zone->get_Records()->Add(u"late.copy.test"_s, u"A"_s, sixFrom({u"192.0.2.50"_s}));
    auto other = readZone();
    other->put_MinimumTtl(42);
    other->get_Records()->Remove(u"txt.copy.test"_s, u"TXT"_s, sixFrom({u"hello"_s}));

    std::shared_ptr<api::_Zone> next;
    // Two requests prove that the answer still comes from the kept copy. Had it been dropped and
    // downloaded again, the comparison below would pass without showing anything about the copy.
    QCOMPARE(requestsOfARead(&next), 2u);
    QCOMPARE(everything(next), saved);
}

void TestSavedZoneCopy::saveElsewhereAfterOursIsSeen() {
    auto zone = readZone();
    zone->get_Records()->get_Item(indexOf(zone, u"ns1.copy.test"_s, u"A"_s))->put_Ttl(600);
    save(zone);

    // The other change is read and written through separate connections, so the connection under
    // test has no part in it and can learn of it only from the server.
    auto elsewhere = freshRead();
    setData(elsewhere, u"www.copy.test"_s, u"A"_s, u"192.0.2.10"_s, {u"192.0.2.55"_s});
    connectTo(m_server)->UpdateZone(elsewhere, api::UpdateAllChanges);

    std::shared_ptr<api::_Zone> next;
    QCOMPARE(requestsOfARead(&next), 3u);
    QVERIFY(indexOf(next, u"www.copy.test"_s, u"A"_s, u"192.0.2.55"_s) >= 0);
}

void TestSavedZoneCopy::addedRecordIsReadInTheServersOrder() {
    auto zone = readZone();
    zone->get_Records()->Add(u"aaa.copy.test"_s, u"A"_s, sixFrom({u"192.0.2.60"_s}));
    save(zone);

    std::shared_ptr<api::_Zone> next;
    QCOMPARE(requestsOfARead(&next), 3u);
    // describe() is used here because everything() sorts its lines and would hide a wrong order.
    // The new name aaa sorts before the other hosts, so a record simply put at the end would be
    // noticed.
    QCOMPARE(describe(next), describe(freshRead()));
}

void TestSavedZoneCopy::saveOfManyRRsetsLeavesTheZoneToBeReadAgain() {
    QString zoneText = copyZone;
    for (int i = 0; i < 20; ++i) {
        zoneText += u"host%1 IN A 198.51.100.%2\n"_s.arg(i).arg(i + 1);
    }
    QString error;
    // This replaces the zone that init() loaded. The connection has not read the zone yet, so
    // nothing older is kept.
    QVERIFY2(m_server.loadZone(m_zone, zoneText, u"0"_s, &error), qPrintable(error));
    auto zone = readZone();
    for (int i = 0; i < 20; ++i) {
        // Each host is an RRset of its own, host0 to host19, and gets a TTL between 500 and 519.
        // One save thus touches twenty RRsets.
        zone->get_Records()->get_Item(indexOf(zone, u"host%1.copy.test"_s.arg(i), u"A"_s))->put_Ttl(500 + i);
    }
    save(zone);

    std::shared_ptr<api::_Zone> next;
    QCOMPARE(requestsOfARead(&next), 3u);
    QCOMPARE(everything(next), everything(freshRead()));
}

void TestSavedZoneCopy::failedSaveLeavesNothingKept() {
    auto zone = readZone();
    zone->get_Records()->get_Item(indexOf(zone, u"ns1.copy.test"_s, u"A"_s))->put_Ttl(600);
    // A save that succeeds comes first, so that there is a kept copy for the failed one to
    // discard. Without it the three requests at the end would prove nothing.
    save(zone);

    auto refused = readZone();
    refused->get_Records()->Add(u"other.test"_s, u"A"_s, sixFrom({u"192.0.2.3"_s}));  // outside the zone
    QVERIFY_THROWS_EXCEPTION(api::ApiError, save(refused));
    QCOMPARE(requestsOfARead(), 3u);
}

QTEST_GUILESS_MAIN(TestSavedZoneCopy)
#include "tst_savedzonecopy.moc"
