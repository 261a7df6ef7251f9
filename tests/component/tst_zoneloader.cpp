/*
 * Builds server answers as JSON text, loads them with ZoneLoader and checks the snapshot that
 * results. The helpers rrset() and zone() assemble the text, and lines() flattens a snapshot to
 * one string per record so that order, names and split fields are compared together. Metadata is
 * applied in a second step to a snapshot already loaded. Answers that are not a zone must end in
 * an ApiError, and the last two tests cover how texts are kept: their offsets in a large buffer,
 * and how much of the answer stays in memory.
 */
#include "component/serverapi/PowerDnsNaming.h"
#include "component/transport/LazyText.h"
#include "component/zone/ZoneLoader.h"

#include "api/ApiError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using component::ZoneLoader;

// How a zone answer of the server becomes the component's snapshot: order, names, TTLs and comments.
class TestZoneLoader : public QObject {
    Q_OBJECT

private slots:
    void recordsComeInAFixedOrder();
    void orderDoesNotDependOnTheServersOrder();
    void commentsAndTtlBelongToTheRRset();
    void secondaryZoneHasItsPrimaryWithoutPort_data();
    void secondaryZoneHasItsPrimaryWithoutPort();
    void metadataGivesCommentAndDefaultTtl();
    void refusesAnswersThatAreNoZone_data();
    void refusesAnswersThatAreNoZone();
    void textPast2GiBOfTheAnswerReadsRight();
    void keepsOnlyTheTextsOfTheAnswer();

private:
    static QStringList lines(const component::ZoneSnapshot& zone);
};

namespace {

// The arguments are pasted in without escaping, so a content must already be valid inside a JSON
// string, as with \"deep\" in the sample, and comments must be a complete JSON array. An empty
// contents list gives an RRset with an empty records array.
QByteArray rrset(const char* name, const char* type, int ttl, const QList<const char*>& contents,
                 const char* comments = "[]") {
    QByteArray records;
    for (const char* content : contents) {
        records +=
            (records.isEmpty() ? "" : ", ") + QByteArray(R"({"content": ")") + content + R"(", "disabled": false})";
    }
    return QByteArray(R"({"comments": )") + comments + R"(, "name": ")" + name + R"(", "records": [)" + records +
           R"(], "ttl": )" + QByteArray::number(ttl) + R"(, "type": ")" + type + R"("})";
}

// The extra text lands directly before "rrsets", so it must be empty or hold complete members that
// end in a comma.
QByteArray zone(const QList<QByteArray>& rrsets, const char* extra = "") {
    return QByteArray(R"({"account": "", "id": "z.test.", "kind": "Native", "masters": [], "name": "z.test.", )") +
           extra + R"("rrsets": [)" + rrsets.join(", ") + "]}";
}

// The RRsets are out of order, two owner names differ only in letter case, and the last one has a
// comment but no record. Its eight RRsets hold nine records.
const QList<QByteArray> SampleRRsets = {
    rrset("www.z.test.", "A", 300, {"192.0.2.2", "192.0.2.1"}),
    rrset("b.a.z.test.", "TXT", 60, {R"(\"deep\")"}),
    rrset("z.test.", "NS", 3600, {"ns2.z.test.", "ns1.z.test."}),
    rrset("A.z.test.", "MX", 3600, {"10 mx.z.test."}),
    rrset("z.test.", "SOA", 3600, {"ns1.z.test. hostmaster.z.test. 7 10800 3600 604800 300"}),
    rrset("a.z.test.", "A", 3600, {"192.0.2.9"}),
    rrset("_sip._tcp.z.test.", "SRV", 3600, {"0 5 5060 sip.z.test."}),
    rrset("empty.z.test.", "A", 3600, {}, R"([{"content": "left over", "account": ""}])"),
};

}  // namespace

// The fields are the record's content after splitting, so each line also shows what the loader
// does with quotes, final dots and the SOA's mailbox.
QStringList TestZoneLoader::lines(const component::ZoneSnapshot& snapshot) {
    QStringList result;
    for (qint32 i = 0; i < snapshot.recordCount(); ++i) {
        result << snapshot.recordName(i) + u' ' + snapshot.recordType(i) + u' ' + snapshot.recordFields(i).join(u'|');
    }
    return result;
}

void TestZoneLoader::recordsComeInAFixedOrder() {
    const auto snapshot = ZoneLoader::load(zone(SampleRRsets));
    QCOMPARE(snapshot->name(), u"z.test"_s);
    // The apex comes first with its SOA ahead of the NS set, and records of one RRset are sorted
    // too: www arrives as .2, .1 and leaves as .1, .2. Names compare from the rightmost label,
    // which puts _tcp before a. The RRset without records gives no line.
    const QStringList expected = {
        u"z.test SOA ns1.z.test|hostmaster@z.test|7|10800|3600|604800|300"_s,
        u"z.test NS ns1.z.test"_s,
        u"z.test NS ns2.z.test"_s,
        u"_sip._tcp.z.test SRV 0|5|5060|sip.z.test"_s,
        u"a.z.test A 192.0.2.9"_s,  // names compare without letter case, by type after that
        u"A.z.test MX 10|mx.z.test"_s,
        u"b.a.z.test TXT deep"_s,  // a child right after its parent
        u"www.z.test A 192.0.2.1"_s,
        u"www.z.test A 192.0.2.2"_s,
    };
    QCOMPARE(lines(*snapshot), expected);
}

void TestZoneLoader::orderDoesNotDependOnTheServersOrder() {
    // Only the RRsets change places; the records inside each of them keep the order they had.
    QList<QByteArray> reversed(SampleRRsets.rbegin(), SampleRRsets.rend());
    QCOMPARE(lines(*ZoneLoader::load(zone(reversed))), lines(*ZoneLoader::load(zone(SampleRRsets))));
}

void TestZoneLoader::commentsAndTtlBelongToTheRRset() {
    const auto snapshot = ZoneLoader::load(zone(
        {rrset("z.test.", "SOA", 3600, {"ns1.z.test. hostmaster.z.test. 7 10800 3600 604800 300"}),
         rrset(
             "w.z.test.", "A", 120, {"192.0.2.1", "192.0.2.2"},
             R"([{"content": "first", "account": "a", "modified_at": 1}, {"content": "sec\"ond", "account": ""}])")}));
    QCOMPARE(snapshot->recordCount(), 3);
    for (qint32 i = 1; i < 3; ++i) {
        QCOMPARE(snapshot->recordTtl(i), 120);
        QCOMPARE(snapshot->recordComment(i), u"first\nsec\"ond"_s);
    }
    QCOMPARE(snapshot->recordComment(0), QString());
}

void TestZoneLoader::secondaryZoneHasItsPrimaryWithoutPort_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("masters");
    QTest::addColumn<QString>("primary");
    QTest::newRow("Slave") << QByteArray("Slave") << QByteArray(R"(["127.0.0.7"])") << u"127.0.0.7"_s;
    // Only the first of several primaries is used, and its port is cut off.
    QTest::newRow("Secondary, port") << QByteArray("Secondary") << QByteArray(R"(["127.0.0.7:5300", "127.0.0.8"])")
                                     << u"127.0.0.7"_s;
    QTest::newRow("IPv6 with port") << QByteArray("Slave") << QByteArray(R"(["[::1]:5300"])") << u"::1"_s;
    // The colons belong to the address here. Cutting at the last one, as for an IPv4 port, would
    // damage it; only the bracketed form carries a port.
    QTest::newRow("IPv6") << QByteArray("Slave") << QByteArray(R"(["2001:db8::1"])") << u"2001:db8::1"_s;
    // The kind decides: masters listed for a zone that is not a secondary are ignored.
    QTest::newRow("primary zone") << QByteArray("Native") << QByteArray(R"(["127.0.0.7"])") << QString();
}

void TestZoneLoader::secondaryZoneHasItsPrimaryWithoutPort() {
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, masters);
    QFETCH(QString, primary);
    // An empty rrsets array is still a zone, with no records. It is a missing array that gets
    // refused, in the "no records" row further down.
    const QByteArray json =
        R"({"name": "s.test.", "kind": ")" + kind + R"(", "masters": )" + masters + R"(, "rrsets": []})";
    const auto snapshot = ZoneLoader::load(json);
    QCOMPARE(snapshot->primaryIp(), primary);
    QCOMPARE(snapshot->recordCount(), 0);
}

void TestZoneLoader::metadataGivesCommentAndDefaultTtl() {
    const auto snapshot = ZoneLoader::load(zone(SampleRRsets));
    QCOMPARE(snapshot->defaultTtl(), 3600);  // the SOA's TTL without a setting of our own
    // The minimum is the last number of the SOA's content, not its TTL.
    QCOMPARE(snapshot->minimumTtl(), 300);
    // Every entry holds a list of strings, so the TTL arrives as text and has to be converted. The
    // first entry is of another kind and must not disturb the two that count.
    const QJsonArray metadata = {
        QJsonObject{{u"kind"_s, u"SOA-EDIT-API"_s}, {u"metadata"_s, QJsonArray{u"DEFAULT"_s}}},
        QJsonObject{{u"kind"_s, component::PowerDnsNaming::commentKind()}, {u"metadata"_s, QJsonArray{u"team zone"_s}}},
        QJsonObject{{u"kind"_s, component::PowerDnsNaming::defaultTtlKind()}, {u"metadata"_s, QJsonArray{u"7200"_s}}}};
    ZoneLoader::applyMetadata(*snapshot, metadata);
    QCOMPARE(snapshot->comment(), u"team zone"_s);
    QCOMPARE(snapshot->defaultTtl(), 7200);
}

void TestZoneLoader::refusesAnswersThatAreNoZone_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("list") << QByteArray("[]");
    QTest::newRow("no records") << QByteArray(R"({"name": "z.test."})");
    // Dropping the last 20 bytes leaves the arrays and the outer object unclosed, so records that
    // were read before the break must not be handed out as a zone.
    QTest::newRow("cut short") << zone(SampleRRsets).chopped(20);
    QTest::newRow("ttl not a number") << QByteArray(R"({"rrsets": [{"name": "a.", "ttl": "x"}]})");
    QTest::newRow("web page") << QByteArray("<html>Welcome</html>");
}

void TestZoneLoader::refusesAnswersThatAreNoZone() {
    QFETCH(QByteArray, json);
    try {
        ZoneLoader::load(json);
        // QFAIL returns from the method rather than throwing, so the handler below sees only what
        // load() throws. Only an ApiError with the expected wording counts as a refusal.
        QFAIL("A broken answer was read as a zone");
    } catch (const api::ApiError& error) {
        QVERIFY2(error.message().contains(u"not the expected JSON zone"_s), qPrintable(error.message()));
    }
}

// Texts are kept as UTF-8 until read: their place must survive a buffer larger than 2 GiB. The buffer is not
// written but at the text, so it costs address space, not memory.
void TestZoneLoader::textPast2GiBOfTheAnswerReadsRight() {
    // The cast comes before the shift, as 1 << 31 does not fit an int. The offset is 2147483748;
    // stored in 32 signed bits it would turn into -2147483548 and point before the buffer.
    const qsizetype offset = (qsizetype(1) << 31) + 100;
    QByteArray answer(offset + 64, Qt::Uninitialized);
    std::memcpy(answer.data() + offset, "www.past.test", 13);
    const component::LazyText text = component::LazyText::inSource(offset, 13);
    QCOMPARE(text.utf8(answer), QByteArrayView("www.past.test"));
    QCOMPARE(text.get(answer), u"www.past.test"_s);
}

// A zone of a million records is kept without the answer's keys, punctuation and fields of no use to the client:
// only the texts of names and contents stay, and they read as before.
void TestZoneLoader::keepsOnlyTheTextsOfTheAnswer() {
    // The padding is one more member of the zone object, with the comma that zone() needs after
    // it. Its 100000 bytes are far more than all texts of the sample, so keeping the answer whole
    // would break the size check.
    const QByteArray padding = R"("nsec3param": ")" + QByteArray(100000, 'x') + R"(", )";
    const QByteArray answer = zone(SampleRRsets, padding.constData());
    const component::ZoneSnapshot::Loaded loaded = ZoneLoader::read(answer);
    qsizetype texts = 0;
    for (const component::ZoneSnapshot::RRset& rrset : loaded.rrsets) {
        texts += rrset.name.get(loaded.source).toUtf8().size();
    }
    for (const component::ZoneSnapshot::Record& record : loaded.records) {
        texts += record.content.get(loaded.source).toUtf8().size();
    }
    // The sum of all names and contents is an upper bound, not an exact size. Any key or padding
    // left in the source pushes it over.
    QVERIFY2(loaded.source.size() <= texts, qPrintable(QString::number(loaded.source.size())));
    QCOMPARE(lines(*ZoneLoader::load(answer)), lines(*ZoneLoader::load(zone(SampleRRsets))));
}

QTEST_GUILESS_MAIN(TestZoneLoader)
#include "tst_zoneloader.moc"
