/*
 * Runs record batches against a real pdns_server: PreviewBatch works out the changes, ApplyBatch
 * writes them, and the result is read back past the component, through the server's HTTP API and
 * through DNS. The server and the connection live for the whole run, while init() loads the small
 * zone again for each test. Selections are written as short texts that batchOf() and refOf() turn
 * into record references, and zoneLines() gives the sorted state that is compared before and
 * after. Tests that play another client send their own PATCH to the API.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "component/zone/BatchRRsetReader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;

using Action = api::RecordBatch::Action;

// Changes of many records in one step through the component against a real pdns_server: the preview, the one
// write, and what the server then holds (its API) and serves (dig).
class TestComponentBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void batchChangesExactlyTheSelection_data();
    void batchChangesExactlyTheSelection();
    void previewShowsBeforeAndAfter();
    void enableBringsRecordsBackIntoService();
    void manyRRsetsAreReadWithTheWholeZone();
    void serialRisesWhereTheServerEditsIt();
    void changeByAnotherClientIsAConflictAndNothingIsApplied();
    void previewRefusesTheSoaAndUnknownRecords_data();
    void previewRefusesTheSoaAndUnknownRecords();

private:
    // Reads the zone anew at each call, so a test that needs one zone object for preview and apply
    // has to keep the result.
    std::shared_ptr<api::_Zone> readZone() { return m_connection->GetZone(m_zone); }
    // The record of this name and type (and first field) as the client lists it.
    api::RecordRef refOf(const QString& name, const QString& type, const QString& firstField = {});
    // The TTL matters to SetTtl; tests of the other actions leave it at 0.
    api::RecordBatch batchOf(Action action, const QStringList& records, qint32 ttl = 0);
    // Every record but the SOA as the whole zone lists it: "name type ttl content", " off" when out of service.
    QStringList zoneLines();

    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    const QString m_zone = u"bat.test"_s;
};

namespace {

// www A and mail MX hold two records each, so that a batch can pick part of an RRset; www also has
// an AAAA, which must be treated as an RRset of its own.
const QString BatchZone =
    uR"($TTL 3600
@      IN SOA ns1.bat.test. hostmaster.bat.test. 2024010101 10800 3600 604800 300
@      IN NS  ns1.bat.test.
ns1    IN A   192.0.2.1
www    300 IN A 192.0.2.10
www    300 IN A 192.0.2.11
www    300 IN AAAA 2001:db8::10
mail   IN MX  10 mx1.bat.test.
mail   IN MX  20 mx2.bat.test.
txt    IN TXT "hello"
)"_s;

// A REPLACE of one RRset as another client sends it: records "content" or "content off" (out of service).
QJsonObject replaceOf(const QString& name, const QString& type, int ttl, const QStringList& records) {
    QJsonArray list;
    for (const QString& record : records) {
        const bool off = record.endsWith(u" off"_s);
        list.append(QJsonObject{{u"content"_s, off ? record.chopped(4) : record}, {u"disabled"_s, off}});
    }
    return QJsonObject{
        {u"name"_s, name}, {u"type"_s, type}, {u"ttl"_s, ttl}, {u"changetype"_s, u"REPLACE"_s}, {u"records"_s, list}};
}

QByteArray patchOf(const QJsonArray& rrsets) {
    return QJsonDocument(QJsonObject{{u"rrsets"_s, rrsets}}).toJson(QJsonDocument::Compact);
}

}  // namespace

void TestComponentBatch::initTestCase() {
    // One server process serves all tests, and the connection is made once it is up.
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
}

void TestComponentBatch::init() {
    QString error;
    // Qt calls this before each test function and each data row, so changes made by one do not
    // reach the next.
    QVERIFY2(m_server.loadZone(m_zone, BatchZone, u"0"_s, &error), qPrintable(error));
}

api::RecordRef TestComponentBatch::refOf(const QString& name, const QString& type, const QString& firstField) {
    const auto zone = readZone();
    // With an empty firstField the first record of that name and type is taken, which is enough
    // where the RRset holds a single record.
    const qint32 index = indexOf(zone, name, type, firstField);
    if (index < 0) {
        // A record the zone does not hold still gives a reference, made of the name, type and
        // first field asked for. The tests of unknown records rely on it to get such a reference
        // as far as PreviewBatch.
        return api::RecordRef{name, type, sevenFrom({firstField})};
    }
    // The reference carries all fields of the record as the component lists them, not just the one
    // used to find it.
    return api::RecordRef{name, type, sevenFrom(fieldsOf(zone->get_Records()->get_Item(index)))};
}

// records: "name type firstField" each.
api::RecordBatch TestComponentBatch::batchOf(Action action, const QStringList& records, qint32 ttl) {
    api::RecordBatch batch;
    batch.action = action;
    batch.ttl = ttl;
    for (const QString& record : records) {
        // Missing parts come out as empty strings, so "txt.bat.test TXT" has no first field. For
        // "mail.bat.test MX 10" the first field is the preference, which already tells the two MX
        // records apart.
        const QStringList parts = record.split(u' ');
        batch.records.push_back(refOf(parts.value(0), parts.value(1), parts.value(2)));
    }
    return batch;
}

QStringList TestComponentBatch::zoneLines() {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + m_zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    QStringList lines;
    const QJsonDocument answer = QJsonDocument::fromJson(component::HttpClient::perform(request).body);
    for (const QJsonValue& rrset : answer[u"rrsets"_s].toArray()) {
        // The SOA is left out because its serial rises with each write, and before and after would
        // then never compare equal. Tests that care about the serial ask for it with soaSerial().
        if (rrset[u"type"_s].toString() == u"SOA"_s) {
            continue;
        }
        for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
            lines << u"%1 %2 %3 %4%5"_s.arg(rrset[u"name"_s].toString(), rrset[u"type"_s].toString())
                         .arg(rrset[u"ttl"_s].toInt())
                         .arg(record[u"content"_s].toString(), record[u"disabled"_s].toBool() ? u" off"_s : QString());
        }
    }
    // Sorted so that the order in which the server lists RRsets and records plays no part in
    // comparisons.
    lines.sort();
    return lines;
}

void TestComponentBatch::batchChangesExactlyTheSelection_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<qint32>("ttl");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("gone");   // lines of zoneLines() the batch takes away
    QTest::addColumn<QStringList>("added");  // and those it brings
    QTest::addColumn<QString>("digName");
    QTest::addColumn<QString>("digType");
    QTest::addColumn<QStringList>("served");

    QTest::newRow("TTL across RRsets")
        << Action::SetTtl << 120
        << QStringList{u"www.bat.test A 192.0.2.10"_s, u"www.bat.test AAAA"_s, u"mail.bat.test MX 10"_s}
        << QStringList{u"www.bat.test. A 300 192.0.2.10"_s, u"www.bat.test. A 300 192.0.2.11"_s,
                       u"www.bat.test. AAAA 300 2001:db8::10"_s, u"mail.bat.test. MX 3600 10 mx1.bat.test."_s,
                       u"mail.bat.test. MX 3600 20 mx2.bat.test."_s}
        << QStringList{u"www.bat.test. A 120 192.0.2.10"_s, u"www.bat.test. A 120 192.0.2.11"_s,
                       u"www.bat.test. AAAA 120 2001:db8::10"_s, u"mail.bat.test. MX 120 10 mx1.bat.test."_s,
                       u"mail.bat.test. MX 120 20 mx2.bat.test."_s}
        << u"www.bat.test"_s << u"A"_s << QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s};
    // The www A RRset keeps its other address and must still be served, while the TXT and AAAA
    // RRsets lose their one record and vanish.
    QTest::newRow("remove part of an RRset and whole RRsets")
        << Action::Remove << 0
        << QStringList{u"www.bat.test A 192.0.2.10"_s, u"txt.bat.test TXT"_s, u"www.bat.test AAAA"_s}
        << QStringList{u"www.bat.test. A 300 192.0.2.10"_s, u"txt.bat.test. TXT 3600 \"hello\""_s,
                       u"www.bat.test. AAAA 300 2001:db8::10"_s}
        << QStringList{} << u"www.bat.test"_s << u"A"_s << QStringList{u"192.0.2.11"_s};
    // A disabled record stays in the API listing, marked off and with its TTL, but DNS no longer
    // answers with it.
    QTest::newRow("disable") << Action::Disable << 0
                             << QStringList{u"www.bat.test A 192.0.2.11"_s, u"mail.bat.test MX 20"_s}
                             << QStringList{u"www.bat.test. A 300 192.0.2.11"_s,
                                            u"mail.bat.test. MX 3600 20 mx2.bat.test."_s}
                             << QStringList{u"www.bat.test. A 300 192.0.2.11 off"_s,
                                            u"mail.bat.test. MX 3600 20 mx2.bat.test. off"_s}
                             << u"mail.bat.test"_s << u"MX"_s << QStringList{u"10 mx1.bat.test."_s};
}

void TestComponentBatch::batchChangesExactlyTheSelection() {
    QFETCH(Action, action);
    QFETCH(qint32, ttl);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, added);
    QFETCH(QString, digName);
    QFETCH(QString, digType);
    QFETCH(QStringList, served);

    QStringList expected = zoneLines();  // what the batch must leave
    for (const QString& line : gone) {
        // Fails when a line of the row is not in the zone, so a mistyped expectation shows up here
        // and not as a puzzling difference later.
        QVERIFY2(expected.removeOne(line), qPrintable(line));
    }
    expected += added;
    expected.sort();
    const QStringList before = zoneLines();
    const quint32 serial = soaSerial(m_server, m_zone);

    const auto zone = readZone();
    const api::BatchPreview preview = zone->PreviewBatch(batchOf(action, selection, ttl));
    // The preview must not have written anything yet.
    QCOMPARE(zoneLines(), before);
    zone->ApplyBatch(preview);

    QCOMPARE(zoneLines(), expected);
    QStringList answers = m_server.dig(digName, digType);
    // A server may return the records of an RRset in any order, so the answers are sorted before
    // they are compared.
    answers.sort();
    QCOMPARE(answers, served);
    QVERIFY(soaSerial(m_server, m_zone) > serial);
    // All RRsets of the batch have to go out in a single write, also in the rows that touch two or
    // three of them.
    QCOMPARE(zone->get_WriteAttempts(), 1);
}

void TestComponentBatch::previewShowsBeforeAndAfter() {
    const QStringList before = zoneLines();
    const api::BatchPreview preview =
        readZone()->PreviewBatch(batchOf(Action::Remove, {u"www.bat.test A 192.0.2.10"_s, u"txt.bat.test TXT"_s}));
    QCOMPARE(zoneLines(), before);  // a preview writes nothing
    QCOMPARE(preview.zone, m_zone);
    // Changes are grouped by RRset and follow the order of the selection: www first, then txt.
    QCOMPARE(preview.changes.size(), size_t(2));
    const api::BatchChange& www = preview.changes[0];
    QCOMPARE(www.name, u"www.bat.test"_s);
    QCOMPARE(www.type, u"A"_s);
    QCOMPARE(www.ttlBefore, 300);
    // The state before lists the whole RRset, including the record that was not selected.
    QCOMPARE(www.before, (std::vector<api::BatchRecord>{{u"192.0.2.10"_s, false}, {u"192.0.2.11"_s, false}}));
    QCOMPARE(www.after, (std::vector<api::BatchRecord>{{u"192.0.2.11"_s, false}}));
    QCOMPARE(www.ttlAfter, 300);
    const api::BatchChange& txt = preview.changes[1];
    QCOMPARE(txt.name, u"txt.bat.test"_s);
    // An empty state after stands for an RRset that is removed altogether.
    QVERIFY(txt.after.empty());
}

void TestComponentBatch::enableBringsRecordsBackIntoService() {
    const QStringList before = zoneLines();
    const QStringList selection{u"www.bat.test A 192.0.2.10"_s, u"www.bat.test A 192.0.2.11"_s,
                                u"mail.bat.test MX 10"_s};
    const auto zone = readZone();
    zone->ApplyBatch(zone->PreviewBatch(batchOf(Action::Disable, selection)));
    // Both addresses of www are out of service, so DNS has no A record left to answer with,
    // although the API still lists them.
    QCOMPARE(m_server.dig(u"www.bat.test"_s, u"A"_s), QStringList());
    QVERIFY(zoneLines().contains(u"www.bat.test. A 300 192.0.2.10 off"_s));

    // Records out of service are found by the data the client lists for them, as any other.
    const api::BatchPreview preview = zone->PreviewBatch(batchOf(Action::Enable, selection));
    // Three records in two RRsets, www A and mail MX.
    QCOMPARE(preview.changes.size(), size_t(2));
    zone->ApplyBatch(preview);
    // Disable followed by Enable has to restore the very lines of the start, TTLs included.
    QCOMPARE(zoneLines(), before);
    QStringList answers = m_server.dig(u"www.bat.test"_s, u"A"_s);
    answers.sort();
    QCOMPARE(answers, (QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s}));
}

void TestComponentBatch::manyRRsetsAreReadWithTheWholeZone() {
    // More RRsets than are read one by one, one record among them out of service.
    QString text = BatchZone;
    // Tied to the reader's own limit, so the zone stays ten RRsets above it if that limit changes.
    constexpr int Hosts = static_cast<int>(component::BatchRRsetReader::MostReadAlone) + 10;
    for (int i = 0; i < Hosts; ++i) {
        // The remainder keeps the last octet between 1 and 250: host 0 gets 1, host 249 gets 250
        // and host 250 gets 1 again. Repeated addresses do no harm, as the host names differ.
        text += u"h%1 600 IN A 198.51.100.%2\n"_s.arg(i).arg(i % 250 + 1);
    }
    QString error;
    QVERIFY2(m_server.loadZone(m_zone, text, u"0"_s, &error), qPrintable(error));
    // Gives h0 a second record that is out of service. A way of reading that skips such records
    // would lose it when the RRset is written back.
    QVERIFY(patchZone(m_server, m_zone,
                      patchOf({replaceOf(u"h0.bat.test."_s, u"A"_s, 600, {u"198.51.100.1"_s, u"203.0.113.9 off"_s})})));

    api::RecordBatch batch;
    batch.action = api::RecordBatch::Action::SetTtl;
    batch.ttl = 60;
    for (int i = 0; i < Hosts; ++i) {
        // Built straight from the known data, since refOf() would read the whole zone once per
        // host.
        batch.records.push_back(
            api::RecordRef{u"h%1.bat.test"_s.arg(i), u"A"_s, sevenFrom({u"198.51.100.%1"_s.arg(i % 250 + 1)})});
    }
    const auto zone = readZone();
    const api::BatchPreview preview = zone->PreviewBatch(batch);
    QCOMPARE(preview.changes.size(), size_t(Hosts));
    // The first change is h0, and its state before has to include the record out of service.
    QCOMPARE(preview.changes[0].before.size(), size_t(2));
    zone->ApplyBatch(preview);

    // The record nobody selected must survive the TTL change, and still be out of service.
    QCOMPARE(wholeRRset(m_server, m_zone, u"h0.bat.test"_s, u"A"_s),
             (QStringList{u"198.51.100.1"_s, u"203.0.113.9 out of service"_s}));
    for (const QString& line : zoneLines()) {
        // Only the generated hosts have names starting with h; the third part of a line is its
        // TTL.
        if (line.startsWith(u'h')) {
            QVERIFY2(line.section(u' ', 2, 2) == u"60"_s, qPrintable(line));
        }
    }
    QCOMPARE(m_server.dig(u"h0.bat.test"_s, u"A"_s), QStringList{u"198.51.100.1"_s});
}

void TestComponentBatch::serialRisesWhereTheServerEditsIt() {
    bool ok = false;
    // With this setting the server raises the serial itself on changes made through its API, so
    // the component's own serial and the server's edit have to work together.
    const QString output = m_server.pdnsutil({u"set-meta"_s, m_zone, u"SOA-EDIT-API"_s, u"INCREASE"_s}, &ok);
    QVERIFY2(ok, qPrintable(output));
    quint32 serial = soaSerial(m_server, m_zone);
    for (int round = 0; round < 2; ++round) {
        const auto zone = readZone();
        // The TTL is 100 in the first round and 101 in the second, so both batches really change
        // the zone.
        zone->ApplyBatch(zone->PreviewBatch(batchOf(Action::SetTtl, {u"txt.bat.test TXT"_s}, 100 + round)));
        const quint32 now = soaSerial(m_server, m_zone);
        QVERIFY2(now > serial, qPrintable(u"%1 after %2"_s.arg(now).arg(serial)));
        // The next round has to rise above this round's serial, not just above the one at the
        // start.
        serial = now;
    }
}

void TestComponentBatch::changeByAnotherClientIsAConflictAndNothingIsApplied() {
    const auto zone = readZone();
    // The preview records three RRsets as they are now; ApplyBatch has to notice that two of them
    // no longer match.
    const api::BatchPreview preview = zone->PreviewBatch(
        batchOf(Action::SetTtl, {u"www.bat.test A 192.0.2.10"_s, u"mail.bat.test MX 10"_s, u"txt.bat.test TXT"_s}, 90));
    // Another client changes two of the RRsets: one by its TTL, one by a record taken out of service.
    QVERIFY(patchZone(
        m_server, m_zone,
        patchOf({replaceOf(u"mail.bat.test."_s, u"MX"_s, 1800, {u"10 mx1.bat.test."_s, u"20 mx2.bat.test."_s}),
                 replaceOf(u"txt.bat.test."_s, u"TXT"_s, 3600, {u"\"hello\" off"_s})})));
    // Taken after the other client's write: this is the state that must remain, not the one the
    // preview saw.
    const QStringList othersWrote = zoneLines();
    const quint32 serial = soaSerial(m_server, m_zone);

    try {
        zone->ApplyBatch(preview);
        QFAIL("the batch was applied over another client's change");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.outcome(), api::ApiError::Outcome::Conflict);
        // The message has to name both RRsets that changed and leave out www, which nobody else
        // touched.
        QVERIFY2(error.message().contains(u"mail.bat.test MX"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"txt.bat.test TXT"_s), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(u"www.bat.test"_s), qPrintable(error.message()));
    }
    // www could have been changed without a conflict, yet it must be untouched too: the batch
    // applies as a whole or not at all.
    QCOMPARE(zoneLines(), othersWrote);
    QCOMPARE(soaSerial(m_server, m_zone), serial);
}

void TestComponentBatch::previewRefusesTheSoaAndUnknownRecords_data() {
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<api::ApiError::Outcome>("outcome");
    // The SOA stands next to a valid record, so one forbidden record is enough to refuse the whole
    // selection.
    QTest::newRow("SOA") << QStringList{u"www.bat.test A 192.0.2.10"_s, u"bat.test SOA"_s}
                         << api::ApiError::Outcome::Refused;
    // Here the RRset exists but lacks this address, and in the next row the name itself is
    // missing. Both count as a conflict, as if the record had gone since the client listed it.
    QTest::newRow("record not on the server")
        << QStringList{u"www.bat.test A 192.0.2.99"_s} << api::ApiError::Outcome::Conflict;
    QTest::newRow("RRset not on the server")
        << QStringList{u"nowhere.bat.test A 192.0.2.10"_s} << api::ApiError::Outcome::Conflict;
}

void TestComponentBatch::previewRefusesTheSoaAndUnknownRecords() {
    QFETCH(QStringList, selection);
    QFETCH(api::ApiError::Outcome, outcome);
    const QStringList before = zoneLines();
    try {
        readZone()->PreviewBatch(batchOf(Action::Remove, selection));
        QFAIL("the preview took the selection");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.outcome(), outcome);
    }
    QCOMPARE(zoneLines(), before);
}

QTEST_GUILESS_MAIN(TestComponentBatch)
#include "tst_componentbatch.moc"
