/*
 * Runs a real worker thread against an in-process fake server and a fake window, and checks what
 * each side holds after a batch of record changes. Every test first connects and loads the zone,
 * then turns readable row texts into record ids and queues them as one request. The window's
 * preset answer decides whether the worker goes on to write. Results are compared in three places:
 * the window's log, the fake server's records and the window's rows. The worker runs alongside the
 * test, so the tests wait on conditions rather than read results straight after a request.
 */
#include "FakeMainView.h"
#include "fakes/FakeComponent.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait. Waits end as soon as their condition holds, so only a
// failing test spends the full 15 seconds.
constexpr int Wait = 15000;
using Action = api::RecordBatch::Action;

}  // namespace

// Changes of many records through the worker against the fake component: the batch built from the records the
// window names, the preview asked about on the main thread, the one write, the log, and the rows brought up to date
// without reading the zone again.
class TestWorkerBatch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function, and for a data-driven one
    // around each data row, so no row sees the records changed by the row before it.
    void init();
    void cleanup();

    void batchIsAppliedAndShownWithoutReload_data();
    void batchIsAppliedAndShownWithoutReload();
    void cancelledPreviewSendsNothing();
    void soaIsLeftOutOfTheBatch();
    void conflictIsLoggedAndChangesNothing();
    void editorsShowTheNewTtlOfTheirRecord();

private:
    bool connectAndShowZone();
    // The result follows the order of the window's rows, not of the argument. A text that matches
    // no row is skipped without an error, so a misspelt one shows up only as a smaller count in
    // the log or preview.
    QList<RecordId> idsOf(const QStringList& rows) const;  // "name/type/data"
    bool serve(Action action, const QStringList& rows, qint32 ttl = 0);
    QStringList serverLines() const;  // "name type ttl data[ off]", in the fake's order
    QStringList rowLines() const;     // "name/type/data[ off]"

    // The thread is declared last so that it is also destroyed first, while the view it was given
    // by reference still exists.
    std::unique_ptr<FakeMainView> m_view;
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<TDnsThread> m_thread;
};

// Builds a zone that shows six rows: SOA, NS, two A records sharing one name, an AAAA at that same
// name, and an MX. The two A records form one RRset, which several tests rely on.
void TestWorkerBatch::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 3600, {}, {u"192.0.2.1"_s});
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 3600, {}, {u"192.0.2.2"_s});
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"AAAA"_s, 3600, {}, {u"2001:db8::1"_s});
    m_fake->addRecord(u"a.test"_s, u"a.test"_s, u"MX"_s, 7200, {}, {u"10"_s, u"mail.a.test"_s});
    m_view = std::make_unique<FakeMainView>();
    m_thread = std::make_unique<TDnsThread>(*m_view, true);
    // Set before Start so that the worker never runs against a view without this hook. The lambda
    // uses m_thread, so it may be called only while the thread object exists.
    m_view->onZoneClick = [this] { m_thread->RequestZoneSelect(); };
    m_thread->Start();
}

// The order matters: the worker goes first because it uses both the view and the fake component,
// and the fake is uninstalled only when nothing can call it any more.
void TestWorkerBatch::cleanup() {
    m_thread.reset();
    m_view.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// Leaves the zone's rows in the view and an empty log, so tests can compare the log from its first
// line. Returns false if connecting or loading takes longer than Wait.
bool TestWorkerBatch::connectAndShowZone() {
    m_thread->RequestConnect(u"127.0.0.1"_s, u"8081"_s, u"secret"_s);
    // The padding blanks are part of the status text; the comparison is exact. qWaitFor keeps
    // processing events, which lets work meant for the main thread run during the wait.
    if (!QTest::qWaitFor([&] { return m_view->statusConnect == u"   Connected   "_s; }, Wait)) {
        return false;
    }
    m_view->selectedNode = 0;
    // Emptied before the request so that a non-empty list can only come from a load that is still
    // to finish.
    m_view->rows.clear();
    m_thread->RequestZoneSelect();
    const bool shown = QTest::qWaitFor([&] { return !m_view->rows.isEmpty(); }, Wait);
    m_view->log.clear();
    return shown;
}

QList<RecordId> TestWorkerBatch::idsOf(const QStringList& rows) const {
    QList<RecordId> ids;
    for (const IMainView::RecordRow& row : m_view->rows) {
        if (rows.contains(row.name + u'/' + row.type + u'/' + row.data)) {
            ids << row.record;
        }
    }
    return ids;
}

// Queues the batch and waits until the worker has logged its end.
bool TestWorkerBatch::serve(Action action, const QStringList& rows, qint32 ttl) {
    const qsizetype before = m_view->log.size();
    m_thread->QueueRecordBatch(RecordBatchRequest{action, ttl, idsOf(rows)});
    const quint64 passes = m_thread->passCount();
    // A batch logs two lines, the attempt and its outcome, hence before + 2. The pass count must
    // also rise by at least two: read as 7, it has to reach 9. This gives the worker time to
    // finish what follows the last log line before the test looks at the rows.
    return QTest::qWaitFor([&] { return m_view->log.size() >= before + 2 && m_thread->passCount() > passes + 1; },
                           Wait);
}

QStringList TestWorkerBatch::serverLines() const {
    QStringList lines;
    for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
        if (record.type != u"SOA"_s) {
            // Each arg call fills the lowest numbered places still open: name and type, then the
            // TTL, then the joined values and the suffix. The disabled MX record becomes "a.test
            // MX 7200 10,mail.a.test off".
            lines << u"%1 %2 %3 %4%5"_s.arg(record.name, record.type)
                         .arg(record.ttl)
                         .arg(record.values.join(u','), record.disabled ? u" off"_s : QString());
        }
    }
    // Sorted so that expected lists do not depend on the order in which records were added or
    // changed.
    lines.sort();
    return lines;
}

QStringList TestWorkerBatch::rowLines() const {
    QStringList lines;
    for (const IMainView::RecordRow& row : m_view->rows) {
        if (row.type != u"SOA"_s) {
            lines << row.name + u'/' + row.type + u'/' + row.data + (row.disabled ? u" off"_s : QString());
        }
    }
    lines.sort();
    return lines;
}

void TestWorkerBatch::batchIsAppliedAndShownWithoutReload_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("server");  // what the fake server holds afterwards
    QTest::addColumn<QStringList>("rows");    // what the list shows afterwards
    QTest::addColumn<QStringList>("log");

    // Only one of the two A records is selected, so the rows below show which actions reach its
    // neighbour 192.0.2.2.
    const QStringList selection{u"www.a.test/A/192.0.2.1"_s, u"a.test/MX/10,mail.a.test"_s};
    const QStringList allRows{u"a.test/MX/10,mail.a.test"_s, u"a.test/NS/ns1.a.test"_s, u"www.a.test/A/192.0.2.1"_s,
                              u"www.a.test/A/192.0.2.2"_s, u"www.a.test/AAAA/2001:db8::1"_s};
    QTest::newRow("set TTL") << Action::SetTtl << selection
                             << QStringList{u"a.test MX 300 10,mail.a.test"_s, u"a.test NS 3600 ns1.a.test"_s,
                                            u"www.a.test A 300 192.0.2.1"_s, u"www.a.test A 300 192.0.2.2"_s,
                                            u"www.a.test AAAA 3600 2001:db8::1"_s}
                             << allRows
                             << QStringList{u"Try set TTL: 2 records in zone [a.test]"_s,
                                            u"TTL of 2 records in zone [a.test] set to 300"_s};
    QTest::newRow("remove") << Action::Remove << selection
                            << QStringList{u"a.test NS 3600 ns1.a.test"_s, u"www.a.test A 3600 192.0.2.2"_s,
                                           u"www.a.test AAAA 3600 2001:db8::1"_s}
                            << QStringList{u"a.test/NS/ns1.a.test"_s, u"www.a.test/A/192.0.2.2"_s,
                                           u"www.a.test/AAAA/2001:db8::1"_s}
                            << QStringList{u"Try remove records: 2 records in zone [a.test]"_s,
                                           u"2 records removed from zone [a.test]"_s};
    QTest::newRow("disable") << Action::Disable << selection
                             << QStringList{u"a.test MX 7200 10,mail.a.test off"_s, u"a.test NS 3600 ns1.a.test"_s,
                                            u"www.a.test A 3600 192.0.2.1 off"_s, u"www.a.test A 3600 192.0.2.2"_s,
                                            u"www.a.test AAAA 3600 2001:db8::1"_s}
                             << QStringList{u"a.test/MX/10,mail.a.test off"_s, u"a.test/NS/ns1.a.test"_s,
                                            u"www.a.test/A/192.0.2.1 off"_s, u"www.a.test/A/192.0.2.2"_s,
                                            u"www.a.test/AAAA/2001:db8::1"_s}
                             << QStringList{u"Try disable records: 2 records in zone [a.test]"_s,
                                            u"2 records in zone [a.test] disabled"_s};
}

void TestWorkerBatch::batchIsAppliedAndShownWithoutReload() {
    QFETCH(Action, action);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, server);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, log);
    QVERIFY(connectAndShowZone());
    m_view->batchAnswer = true;
    // Drops the calls made while connecting and loading, so the counts below cover the batch
    // alone.
    m_fake->clearCalls();

    // The TTL of 300 is passed for every action; the expected server lines for remove and disable
    // keep 3600 and 7200, so it must have no effect there.
    QVERIFY(serve(action, selection, 300));
    QCOMPARE(m_view->log, log);
    QCOMPARE(serverLines(), server);
    QCOMPARE(rowLines(), rows);
    QCOMPARE(m_view->batchPreviewsShown.size(), 1);
    QCOMPARE(m_fake->countCalls(u"ApplyBatch("_s), 1);
    QCOMPARE(m_fake->countCalls(u"get_Item("_s), 0);  // the zone's records were not read again

    if (action == Action::Disable) {
        // And back into service, from the rows as they are now.
        m_view->log.clear();
        // The id is looked up in the updated row, so this also proves that the row still
        // identifies its record after the first batch. The checks below match whole lines, so a
        // leftover " off" would fail them.
        QVERIFY(serve(Action::Enable, {u"www.a.test/A/192.0.2.1"_s}));
        QCOMPARE(m_view->log.last(), u"1 records in zone [a.test] enabled"_s);
        QVERIFY(serverLines().contains(u"www.a.test A 3600 192.0.2.1"_s));
        QVERIFY(rowLines().contains(u"www.a.test/A/192.0.2.1"_s));
    }
}

void TestWorkerBatch::cancelledPreviewSendsNothing() {
    QVERIFY(connectAndShowZone());
    const QStringList before = serverLines();
    m_view->batchAnswer = false;
    QVERIFY(serve(Action::Remove, {u"www.a.test/A/192.0.2.1"_s, u"www.a.test/A/192.0.2.2"_s}));
    QCOMPARE(m_view->log.last(), u"Change of 2 records in zone [a.test] cancelled: nothing was changed"_s);
    QCOMPARE(m_view->batchPreviewsShown.size(), 1);
    QCOMPARE(m_view->batchPreviewsShown.first().changes.size(), size_t(1));
    QCOMPARE(m_fake->countCalls(u"ApplyBatch("_s), 0);
    QCOMPARE(serverLines(), before);
    QCOMPARE(m_view->rows.size(), 6);
}

void TestWorkerBatch::soaIsLeftOutOfTheBatch() {
    QVERIFY(connectAndShowZone());
    QList<RecordId> ids = idsOf({u"www.a.test/AAAA/2001:db8::1"_s});
    for (const IMainView::RecordRow& row : m_view->rows) {
        if (row.type == u"SOA"_s) {
            ids << row.record;
        }
    }
    // One AAAA and one SOA row; this guards against the test passing merely because no SOA was
    // selected.
    QCOMPARE(ids.size(), 2);
    m_view->batchAnswer = true;
    const qsizetype before = m_view->log.size();
    m_thread->QueueRecordBatch(RecordBatchRequest{Action::SetTtl, 60, ids});
    QVERIFY(QTest::qWaitFor([&] { return m_view->log.size() >= before + 2; }, Wait));
    QCOMPARE(m_view->batchPreviewsShown.size(), 1);
    const api::RecordBatch& batch = m_view->batchPreviewsShown.first().batch;
    // The request named two ids, and the batch shown in the preview holds only the AAAA record.
    QCOMPARE(batch.records.size(), size_t(1));
    QCOMPARE(batch.records.front().type, u"AAAA"_s);
    QCOMPARE(m_view->log.last(), u"TTL of 1 records in zone [a.test] set to 60"_s);
}

void TestWorkerBatch::conflictIsLoggedAndChangesNothing() {
    QVERIFY(connectAndShowZone());
    m_view->batchAnswer = true;
    // Another client adds to one of the RRsets while the user reads the preview.
    m_view->onBatchPreview = [this] {
        m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 3600, {}, {u"192.0.2.3"_s});
    };
    const QStringList rowsBefore = rowLines();
    QVERIFY(serve(Action::SetTtl, {u"www.a.test/A/192.0.2.1"_s, u"www.a.test/AAAA/2001:db8::1"_s}, 60));
    QVERIFY2(m_view->log.last().startsWith(u"Error set TTL: a.test. Records of the zone a.test were changed"_s),
             qPrintable(m_view->log.last()));
    // The message names only the RRset that differs. The AAAA had no conflict, yet it keeps 3600
    // as well: one conflict stops the whole batch.
    QVERIFY(m_view->log.last().contains(u"www.a.test A"_s));
    QVERIFY(!m_view->log.last().contains(u"AAAA"_s));
    QCOMPARE(m_view->problems.size(), 1);
    QVERIFY(serverLines().contains(u"www.a.test AAAA 3600 2001:db8::1"_s));
    QCOMPARE(rowLines(), rowsBefore);
}

void TestWorkerBatch::editorsShowTheNewTtlOfTheirRecord() {
    QVERIFY(connectAndShowZone());
    QVERIFY(m_view->selectRow(u"www.a.test"_s, u"AAAA"_s));
    // Cleared so that the 3600 awaited below must come from this selection.
    m_view->recordTtl.clear();
    m_thread->RequestRecordSelect();
    QVERIFY(QTest::qWaitFor([&] { return m_view->recordTtl == u"3600"_s; }, Wait));
    m_view->batchAnswer = true;
    QVERIFY(serve(Action::SetTtl, {u"www.a.test/AAAA/2001:db8::1"_s, u"www.a.test/A/192.0.2.2"_s}, 120));
    // No record is selected again, so 120 can only arrive through the batch updating the open
    // editor. The check retries because that update may reach the view after serve has returned.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->recordTtl, u"120"_s, Wait);
}

// Needs no display, since the window is a fake. The moc file is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestWorkerBatch)
#include "tst_workerbatch.moc"
