/*
 * Drives the worker thread through its requests, with a fake server component and a fake window,
 * and checks what the window shows, what was logged and which calls reached the server. A request
 * is left pending until the worker reaches its step in a pass, and the worker's window updates are
 * run by this thread's event loop. A test therefore raises a request, runs the loop until a log
 * line, a window value or a number of finished passes shows the outcome, and then compares. Each
 * test starts from the zones made in init(), with the worker running but not connected.
 */
#include "FakeMainView.h"
#include "HangingComponent.h"
#include "api/ApiError.h"
#include "api/ClassIds.h"
#include "fakes/FakeComponent.h"
#include "model/TDnsRecord.h"
#include "platform/ComRuntime.h"
#include "support/DisposalThreadProbe.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and an upper limit: qWaitFor returns as soon as its condition holds, so the large
// value costs time only when a condition is not met.
constexpr int Wait = 15000;
const QString Server = u"127.0.0.1"_s;
const QString Port = u"8081"_s;

// Builds the line logged for a request that finds no connection. "get zone" gives "Try get zone:
// Tool has been disconnected. Please try connect." The words name the request, so a test can tell
// which one was refused.
QString notConnected(const QString& words) {
    return u"Try "_s + words + u": Tool has been disconnected. Please try connect."_s;
}

// How a row came to stand for a record that the selected zone does not hold.
enum Staleness { FreedByRefresh, OfOtherZone, FreedByReload };

}  // namespace

// The view and its hooks run on this thread, and the worker waits while one of its window calls is
// served. A hook such as onLog can therefore raise requests at a known point inside a pass.
class TestTDnsThread : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Connection requests.
    void connectListsZonesInConnectedLook();
    void refusedConnect_data();
    void refusedConnect();
    void failedZoneListGivesDisconnectedLook();
    void disconnectLogsServerAndEmptiesWindow();
    void connectAndDisconnectPendingTogether();
    void refreshWithGroup();
    void refreshWhileDisconnectedThenConnectUsesGroup();
    void failedRefreshLogsAndKeepsTreeInStep();
    void failedListQueryKeepsTree();
    void reportsOnlyConnectionsThatListed();
    void startGroupIsListedAtConnectWithoutRefresh();
    void pendingRequestsServedInFixedOrder();
    void errorInPassLoggedAloneAndNextPassWithoutPause();
    void startsAtOnceWhenNotSuspended();

    // Zone and record requests.
    void selectZoneShowsSettingsAndRows_data();
    void selectZoneShowsSettingsAndRows();
    void selectZoneWithoutNodeDoesNothing();
    void selectRecordShowsFields_data();
    void selectRecordShowsFields();
    void createZoneAddsSelectsAndLoads();
    void createZoneRefused();
    void onlyLatestCreateZoneIsServed();
    void removeZone();
    void importAsksBeforeItChanges_data();
    void importAsksBeforeItChanges();
    void removeZoneRefused();
    void saveZone();
    void saveSecondaryZoneRefused();
    void saveZoneWithBadTtl();
    void createRecord();
    void createdRecordIsToBeHighlighted();
    void problemsReachTheView_data();
    void problemsReachTheView();
    void saveRecord();
    void saveRecordWithEmptyTtlKeepsMark();
    void removeRecord();
    void secondaryZoneRefusesRecordChanges_data();
    void secondaryZoneRefusesRecordChanges();
    void failedSaveLosesNothing();
    void editsGoOnlyToTheShownItem_data();
    void editsGoOnlyToTheShownItem();
    void savedRowsShowSavedData_data();
    void savedRowsShowSavedData();
    void refusedAddShowsRecordsAgain();
    void writeSentAgainIsLogged_data();
    void writeSentAgainIsLogged();
    void newZoneListEmptiesZoneStrip_data();
    void newZoneListEmptiesZoneStrip();

    // Freed records.
    void recordPanesEmptiedWhenRecordsFreed_data();
    void recordPanesEmptiedWhenRecordsFreed();
    void staleRowIsNeverFollowed_data();
    void staleRowIsNeverFollowed();

    // Shutdown.
    void destroyWhileServerCallHangs();
    void disconnectEndsAHangingCall();
    void destroyWhileWorkerWaitsForWindow();
    void stopBeginsNoFurtherRequest();

private:
    void startThread(bool createSuspended = true);
    bool waitPasses(int passes = 2);
    bool waitForLog(const QString& line);
    bool connectToFake();
    bool selectZone(int node);
    bool selectRecord(const QString& name, const QString& type);
    TDataValues values(const QStringList& texts) const;

    // Declared before m_thread: members are destroyed in reverse order, so the thread ends before
    // the view it refers to.
    std::unique_ptr<FakeMainView> m_view;
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<TDnsThread> m_thread;
};

void TestTDnsThread::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 3600, u"web"_s, {u"1.2.3.4"_s});
    m_fake->addRecord(u"a.test"_s, u"a.test"_s, u"MX"_s, 7200, {}, {u"10"_s, u"mail.a.test"_s});
    m_fake->addRecord(u"a.test"_s, u"atm.a.test"_s, u"ATMA"_s, 600, {}, {u"0"_s, u"39246f"_s});
    m_fake->addRecord(u"a.test"_s, u"txt.a.test"_s, u"TXT"_s, 600, {}, {u"one,two"_s});
    m_fake->setZoneTtls(u"a.test"_s, 3600, 300);
    m_fake->setZoneComments(u"a.test"_s, u"first zone"_s);
    m_fake->addZone(u"b.test"_s, 0, true, u"127.0.0.2"_s);
    m_fake->addSoaAndNs(u"b.test"_s);
    m_fake->addRecord(u"b.test"_s, u"host.b.test"_s, u"A"_s, 3600, {}, {u"10.0.0.1"_s});
    m_fake->addZone(u"c.test"_s, 5);
    m_fake->addSoaAndNs(u"c.test"_s);
    // The thread is given a reference to the view, so the view has to exist before the thread
    // does.
    m_view = std::make_unique<FakeMainView>();
    startThread();
}

// The thread is ended first, while the view and the fake component that it may still be using
// exist.
void TestTDnsThread::cleanup() {
    m_thread.reset();
    m_view.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// Start() is called for either value of createSuspended. The click hook is set before it, because
// the worker raises a click in the zone tree itself after adding a record, and the select request
// made here is what loads the list again.
void TestTDnsThread::startThread(bool createSuspended) {
    m_thread = std::make_unique<TDnsThread>(*m_view, createSuspended);
    m_view->onZoneClick = [this] { m_thread->RequestZoneSelect(); };
    m_thread->Start();
}

// Two finished passes after now: a request raised before has been served.
bool TestTDnsThread::waitPasses(int passes) {
    // One pass is not enough, because the pass under way may already be beyond the step that
    // serves the request. With passCount() at 7 the wait ends at 9: the eighth pass may have been
    // running already, the ninth began after the count was read.
    const quint64 target = m_thread->passCount() + static_cast<quint64>(passes);
    return QTest::qWaitFor([&] { return m_thread->passCount() >= target; }, Wait);
}

// The line has been logged and the pass that logged it has ended, so its window updates are done too.
bool TestTDnsThread::waitForLog(const QString& line) {
    // contains() compares whole lines and also finds one logged earlier. Where the same line may
    // already be there, the log has to be cleared before the request is raised, or the wait ends
    // at once.
    return QTest::qWaitFor([&] { return m_view->log.contains(line); }, Wait) && waitPasses(1);
}

// The caption is compared with its three blanks on either side. If the window already shows it,
// the wait ends at once, so tests that connect again without disconnecting call RequestConnect
// themselves and wait for a log line.
bool TestTDnsThread::connectToFake() {
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    return QTest::qWaitFor([&] { return m_view->statusConnect == u"   Connected   "_s; }, Wait);
}

// Moves the highlight and asks the worker to load the zone. The rows are cleared first, so rows
// found afterwards come from a load and not from the zone shown before. The zone needs at least
// one record; if the load fails, the result is false after the full wait.
bool TestTDnsThread::selectZone(int node) {
    m_view->selectedNode = node;
    m_view->rows.clear();
    m_thread->RequestZoneSelect();
    return QTest::qWaitFor([&] { return !m_view->rows.isEmpty(); }, Wait);
}

// The row must be listed already, otherwise the result is false without a request. The cleared TTL
// box serves as the marker: it stays empty until the worker has shown the record.
bool TestTDnsThread::selectRecord(const QString& name, const QString& type) {
    if (!m_view->selectRow(name, type)) {
        return false;
    }
    m_view->recordTtl.clear();
    m_thread->RequestRecordSelect();
    return QTest::qWaitFor([&] { return !m_view->recordTtl.isEmpty(); }, Wait);
}

// Fills the values in order and leaves the rest as a default TDataValues has them. Texts beyond
// the seventh are dropped.
TDataValues TestTDnsThread::values(const QStringList& texts) const {
    TDataValues result;
    for (int i = 0; i < texts.size() && i < 7; ++i) {
        result[static_cast<size_t>(i)] = texts.at(i);
    }
    return result;
}

// ---- Connection requests ----------------------------------------------------------------------------------

void TestTDnsThread::connectListsZonesInConnectedLook() {
    QVERIFY(connectToFake());
    QCOMPARE(m_view->log, QStringList({u"Try connect to 127.0.0.1:8081"_s, u"Found zones: 2"_s}));
    QCOMPARE(m_view->nodeNames(), QStringList({u"a.test"_s, u"b.test"_s}));
    QCOMPARE(m_view->nodes.at(0).secondary, false);
    QCOMPARE(m_view->nodes.at(1).secondary, true);
    QVERIFY(m_view->bodyEnabled);
    QVERIFY(!m_view->connectEnabled);
    QVERIFY(m_view->disconnectEnabled);
    QCOMPARE(m_view->statusZones, u"   2   "_s);
    QCOMPARE(m_fake->initServer(), Server);
    QCOMPARE(m_fake->initPort(), 8081);
    QCOMPARE(m_fake->initPassword(), u"secret"_s);
    // The password has to reach the component but must not appear in any log line.
    QVERIFY(!m_view->log.join(u'\n').contains(u"secret"_s));
}

void TestTDnsThread::refusedConnect_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("host name") << u"dns.example"_s << Port << u"Wrong IP for connect to DNS server!"_s;
    QTest::newRow("port not a number") << Server << u"abc"_s
                                       << u"Wrong PORT for connect to DNS server! Please use only numbers."_s;
    QTest::newRow("empty port") << Server << QString()
                                << u"Wrong PORT for connect to DNS server! Please use only numbers."_s;
    // Pins that 65535 itself is refused, with a message other than the one for text that is not a
    // number.
    QTest::newRow("port above range") << Server << u"65535"_s << u"Wrong value PORT for connect to DNS server!"_s;
}

void TestTDnsThread::refusedConnect() {
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, message);
    // A text of the test's own, so the disconnected look checked below must have been written by
    // this request and cannot be the window's start state.
    m_view->statusConnect = u"something else"_s;
    m_thread->RequestConnect(server, port, u"secret"_s);
    QVERIFY(waitForLog(message));
    QCOMPARE(m_view->log, QStringList({u"Try connect to "_s + server + u":"_s + port, message}));
    QCOMPARE(m_view->statusConnect, u"   Disconnected   "_s);
    QCOMPARE(m_view->statusZones, u"   0   "_s);
    QVERIFY(!m_view->bodyEnabled);
    QVERIFY(m_view->connectEnabled);
    QVERIFY(!m_view->disconnectEnabled);
    // Address and port are checked before the server is asked for anything.
    QCOMPARE(m_fake->countCalls(u"GetZoneList("_s), 0);
}

void TestTDnsThread::failedZoneListGivesDisconnectedLook() {
    // Address and port are fine here, and the first failure is the zone list. A connection counts
    // as made only when its zones could be listed.
    m_fake->failNext(u"GetZoneList"_s, u"Unable to connect to 127.0.0.1"_s, api::ApiError::Kind::CannotConnect);
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    QVERIFY(waitForLog(u"DnsObj.GetAllZone.VarnelApi: Unable to connect to 127.0.0.1"_s));
    QCOMPARE(m_view->log.size(), 2);
    QCOMPARE(m_view->statusConnect, u"   Disconnected   "_s);
    QVERIFY(m_view->nodes.isEmpty());
}

void TestTDnsThread::disconnectLogsServerAndEmptiesWindow() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // Put in by hand, because selecting a zone leaves the field list empty. Without it, the check
    // that a disconnect empties the list would prove nothing.
    m_view->fields = {{u"IP address"_s, u"1.2.3.4"_s}};
    m_view->settings.comments = u"kept"_s;
    m_thread->RequestDisconnect();
    QVERIFY(waitForLog(u"Disconnected from 127.0.0.1"_s));
    QCOMPARE(m_view->statusConnect, u"   Disconnected   "_s);
    QCOMPARE(m_view->statusZones, u"   0   "_s);
    QVERIFY(!m_view->bodyEnabled);
    QVERIFY(m_view->nodes.isEmpty());
    QVERIFY(m_view->rows.isEmpty());
    QVERIFY(m_view->fields.isEmpty());
    QCOMPARE(m_view->settings.comments, u"kept"_s);  // the settings boxes keep their texts
    // Every zone request now finds the connection down.
    m_thread->RequestZoneSelect();
    QVERIFY(waitForLog(notConnected(u"get zone"_s)));
}

void TestTDnsThread::connectAndDisconnectPendingTogether() {
    // This thread runs no events between the two calls, so the worker can get no further than its
    // first log line before the disconnect is pending as well. The connect is still served in
    // full, and the disconnect after it.
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    m_thread->RequestDisconnect();
    QVERIFY(waitForLog(u"Disconnected from 127.0.0.1"_s));
    QCOMPARE(m_view->log,
             QStringList({u"Try connect to 127.0.0.1:8081"_s, u"Found zones: 2"_s, u"Disconnected from 127.0.0.1"_s}));
    QCOMPARE(m_view->statusConnect, u"   Disconnected   "_s);
}

void TestTDnsThread::refreshWithGroup() {
    QVERIFY(connectToFake());
    m_thread->RequestRefresh(5);
    QVERIFY(waitForLog(u"Found zones: 1"_s));
    QCOMPARE(m_view->nodeNames(), QStringList({u"c.test"_s}));
    QCOMPARE(m_view->statusZones, u"   1   "_s);  // the count follows the tree
    m_thread->RequestDisconnect();
    QVERIFY(waitForLog(u"Disconnected from 127.0.0.1"_s));
    m_view->log.clear();
    // The group given to the refresh outlives the disconnect. The new connection lists group 5
    // again, which makes two GetZoneList(5) calls: one from the refresh, one from here.
    QVERIFY(connectToFake());
    QCOMPARE(m_view->log.last(), u"Found zones: 1"_s);
    QCOMPARE(m_fake->countCalls(u"GetZoneList(5)"_s), 2);
}

void TestTDnsThread::refreshWhileDisconnectedThenConnectUsesGroup() {
    // The refresh is refused, yet its group is kept for the next connect. Group 7 has no zones,
    // and a list with nothing in it still makes a working connection.
    m_thread->RequestRefresh(7);
    QVERIFY(waitForLog(notConnected(u"refresh list zones"_s)));
    QCOMPARE(m_view->log.size(), 1);
    QCOMPARE(m_fake->countCalls(u"GetZoneList("_s), 0);
    QVERIFY(connectToFake());
    QCOMPARE(m_view->log.last(), u"Found zones: 0"_s);
    QCOMPARE(m_view->statusZones, u"   0   "_s);
    QVERIFY(m_view->nodes.isEmpty());
}

void TestTDnsThread::failedRefreshLogsAndKeepsTreeInStep() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // The list query answers, but reading its second zone fails: only the first zone is left.
    m_fake->failAfter(u"ZoneListItem.get_Name"_s, 2, u"Broken zone list"_s);
    m_thread->RequestRefresh(0);
    QVERIFY(waitForLog(u"DnsObj.GetAllZone.GetOneZone.VarnelApi: Broken zone list"_s));
    // The worker's own zone list is read below. The thread is ended first, since reading the list
    // while the worker runs would be a data race.
    m_thread->Terminate();
    m_thread->WaitFor();
    QStringList zoneNames;
    for (const auto& entry : m_thread->Dns.Zones) {
        zoneNames << entry.object->ZoneName;
    }
    QCOMPARE(zoneNames, QStringList({u"a.test"_s}));
    QCOMPARE(m_view->nodeNames(), zoneNames);
    QVERIFY(m_view->rows.isEmpty());
    QVERIFY(m_thread->CurrentZone == nullptr);
}

void TestTDnsThread::failedListQueryKeepsTree() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // Here the query itself fails, so the old list is not given up and the rows stay. In
    // failedRefreshLogsAndKeepsTreeInStep the query answers, and the tree is replaced by the zones
    // that could be read.
    m_fake->failNext(u"GetZoneList"_s, u"Server said no"_s);
    m_thread->RequestRefresh(5);
    QVERIFY(waitForLog(u"DnsObj.GetAllZone.VarnelApi: Server said no"_s));
    QCOMPARE(m_view->nodeNames(), QStringList({u"a.test"_s, u"b.test"_s}));
    QVERIFY(!m_view->rows.isEmpty());  // the zones and their records are still there
}

void TestTDnsThread::reportsOnlyConnectionsThatListed() {
    m_thread->RequestConnect(Server, u"abc"_s, u"secret"_s);
    QVERIFY(waitForLog(u"Wrong PORT for connect to DNS server! Please use only numbers."_s));
    m_fake->failNext(u"GetZoneList"_s, u"Unable to connect to 127.0.0.1"_s, api::ApiError::Kind::CannotConnect);
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    QVERIFY(waitForLog(u"DnsObj.GetAllZone.VarnelApi: Unable to connect to 127.0.0.1"_s));
    QCOMPARE(m_view->established, QStringList());

    QVERIFY(connectToFake());
    m_thread->RequestRefresh(5);
    QVERIFY(waitForLog(u"Found zones: 1"_s));
    m_fake->failNext(u"GetZoneList"_s, u"Server said no"_s);
    m_thread->RequestRefresh(7);
    QVERIFY(waitForLog(u"DnsObj.GetAllZone.VarnelApi: Server said no"_s));
    m_thread->RequestDisconnect();
    QVERIFY(waitForLog(u"Disconnected from 127.0.0.1"_s));
    m_thread->RequestRefresh(0);
    QVERIFY(waitForLog(notConnected(u"refresh list zones"_s)));
    // Two of the seven requests listed zones: the connect with group 0 and the refresh with group
    // 5. The bad port, the failed connect, the failed refresh with group 7, the disconnect and the
    // refresh without a connection add no entry.
    QCOMPARE(m_view->established, QStringList({u"127.0.0.1 8081 0"_s, u"127.0.0.1 8081 5"_s}));
    QVERIFY(!m_view->established.join(u' ').contains(u"secret"_s));
}

void TestTDnsThread::startGroupIsListedAtConnectWithoutRefresh() {
    m_thread->SetGroupId(5);
    // Setting the group is not a request: after two passes nothing was logged and the server was
    // not asked.
    QVERIFY(waitPasses());
    QCOMPARE(m_view->log, QStringList());
    QCOMPARE(m_fake->countCalls(u"GetZoneList("_s), 0);
    QVERIFY(connectToFake());
    QCOMPARE(m_view->log.last(), u"Found zones: 1"_s);
    QCOMPARE(m_view->nodeNames(), QStringList({u"c.test"_s}));
    QCOMPARE(m_fake->countCalls(u"GetZoneList(5)"_s), 1);
    QCOMPARE(m_view->established, QStringList({u"127.0.0.1 8081 5"_s}));
}

void TestTDnsThread::pendingRequestsServedInFixedOrder() {
    QVERIFY(connectToFake());
    m_view->log.clear();
    bool raised = false;
    // Raised in reverse order while the worker waits for its first log line of a pass.
    m_view->onLog = [&](const QString& line) {
        // Acts once, on the first line of the second connect. The worker waits in that log call,
        // so everything raised below is pending before it reaches the later steps of the same
        // pass.
        if (raised || !line.startsWith(u"Try connect to"_s)) {
            return;
        }
        raised = true;
        m_thread->RequestRefresh(0);
        m_thread->RequestRemoveRecord();
        m_thread->RequestSaveRecord();
        m_thread->QueueRecordCreate(u"new"_s, u"A"_s, values({u"1.2.3.5"_s}));
        m_thread->QueueZoneSave(u"a.test"_s);
        m_thread->QueueZoneRemove(u"a.test"_s);
        m_thread->QueueZoneCreate(u"new.test"_s, u"127.0.0.9"_s);
        m_thread->RequestRecordSelect();
        m_thread->RequestZoneSelect();
        // The disconnect is served right after the connect, so the nine requests behind it are
        // refused, each with a line that names it. The log thus shows the order of service, and no
        // zone or record is changed on the way.
        m_thread->RequestDisconnect();
    };
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    QVERIFY(waitForLog(notConnected(u"refresh list zones"_s)));
    QCOMPARE(m_view->log, QStringList({
                              u"Try connect to 127.0.0.1:8081"_s,
                              u"Found zones: 2"_s,
                              u"Disconnected from 127.0.0.1"_s,
                              notConnected(u"get zone"_s),
                              notConnected(u"get record info"_s),
                              notConnected(u"create zone"_s),
                              notConnected(u"remove zone"_s),
                              notConnected(u"update zone"_s),
                              notConnected(u"create record"_s),
                              notConnected(u"save record"_s),
                              notConnected(u"remove record"_s),
                              notConnected(u"refresh list zones"_s),
                          }));
    // Every slot was cleared: nothing is served again.
    QVERIFY(waitPasses());
    // Three lines from the connect and the disconnect, then nine refusals.
    QCOMPARE(m_view->log.size(), 12);
}

void TestTDnsThread::errorInPassLoggedAloneAndNextPassWithoutPause() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // A TTL that is not a number makes the zone save queued below fail before it sends anything.
    // That is the error meant to end the pass.
    m_view->settings.defaultTtl = u"abc"_s;
    m_fake->failNext(u"DeleteZone"_s, u"Zone is locked"_s);
    struct Moment {
        quint64 passes = 0;
        quint64 pauses = 0;
    };
    Moment atError;
    Moment atRefresh;
    m_view->onLog = [&](const QString& line) {
        if (line.startsWith(u"Errror of remove zone: "_s)) {
            // Still in this pass: a failing save (step 7) and a refresh (step 11) become pending.
            m_thread->QueueZoneSave(u"a.test"_s);
            m_thread->RequestRefresh(0);
        } else if (line == u"'abc' is not a valid integer value"_s) {
            // The counters are read while the worker waits in the log call, so they belong to
            // exactly this point of its pass.
            atError = {m_thread->passCount(), m_thread->pauseCount()};
        } else if (line == u"Found zones: 2"_s) {
            atRefresh = {m_thread->passCount(), m_thread->pauseCount()};
        }
    };
    m_view->log.clear();
    m_thread->QueueZoneRemove(u"zzz.test"_s);
    QVERIFY(waitForLog(u"Found zones: 2"_s));
    QCOMPARE(m_view->log,
             QStringList({u"Errror of remove zone: zzz.test. DnsObj.RemoveZone.VarnelApi: Zone is locked"_s,
                          u"'abc' is not a valid integer value"_s, u"Found zones: 2"_s}));
    // If 10 passes had finished when the error was logged, 11 have finished when the refresh logs
    // its line. An equal count would mean that the failed pass had gone on to its later steps.
    QCOMPARE(atRefresh.passes, atError.passes + 1);  // the refresh waited for the next pass
    QCOMPARE(atRefresh.pauses, atError.pauses);      // which followed without a pause
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
}

void TestTDnsThread::startsAtOnceWhenNotSuspended() {
    // Replaces the worker made by init(), which was created suspended.
    m_thread.reset();
    startThread(false);
    m_thread->RequestRefresh(0);
    QVERIFY(waitForLog(notConnected(u"refresh list zones"_s)));
}

// ---- Zone and record requests -----------------------------------------------------------------------------

void TestTDnsThread::selectZoneShowsSettingsAndRows_data() {
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("secondaryCaption");
    QTest::addColumn<QString>("primaryIp");
    QTest::addColumn<QStringList>("someRows");
    QTest::newRow("primary") << 0 << u"no"_s << QString()
                             << QStringList({u"www.a.test/A"_s, u"a.test/MX"_s, u"atm.a.test/ATMA"_s});
    QTest::newRow("secondary") << 1 << u" YES "_s << u"127.0.0.2"_s << QStringList({u"host.b.test/A"_s});
}

void TestTDnsThread::selectZoneShowsSettingsAndRows() {
    QFETCH(int, node);
    QFETCH(QString, secondaryCaption);
    QFETCH(QString, primaryIp);
    QFETCH(QStringList, someRows);
    QVERIFY(connectToFake());
    // Left over as if from a record shown earlier: a zone select has to clear the record panes as
    // well as fill the list.
    m_view->recordTtl = u"99"_s;
    m_view->fields = {{u"old"_s, u"row"_s}};
    QVERIFY(selectZone(node));
    QCOMPARE(m_view->settings.secondaryCaption, secondaryCaption);
    QCOMPARE(m_view->settings.primaryIp, primaryIp);
    for (const QString& row : someRows) {
        QVERIFY2(m_view->rowNames().contains(row), qPrintable(row));
    }
    QCOMPARE(m_view->rowNames().first(), node == 0 ? u"a.test/SOA"_s : u"b.test/SOA"_s);
    QVERIFY(m_view->fields.isEmpty());
    QVERIFY(m_view->recordTtl.isEmpty());
    QVERIFY(m_view->recordComments.isEmpty());
    QCOMPARE(m_view->selectedRow, -1);
    if (node == 0) {
        QCOMPARE(m_view->settings.defaultTtl, u"3600"_s);
        QCOMPARE(m_view->settings.minimumTtl, u"300"_s);
        QCOMPARE(m_view->settings.comments, u"first zone"_s);
        // The data column joins a record's values with commas, so "10" and "mail.a.test" give
        // "10,mail.a.test". A comma inside a single value is left as it is, as in "one,two".
        QCOMPARE(m_view->rows.at(m_view->rowOf(u"a.test"_s, u"MX"_s)).data, u"10,mail.a.test"_s);
        QCOMPARE(m_view->rows.at(m_view->rowOf(u"txt.a.test"_s, u"TXT"_s)).data, u"one,two"_s);
    }
    QCOMPARE(m_view->log.size(), 2);  // a zone select logs nothing
}

void TestTDnsThread::selectZoneWithoutNodeDoesNothing() {
    QVERIFY(connectToFake());
    m_fake->clearCalls();
    m_view->selectedNode = -1;
    m_thread->RequestZoneSelect();
    // This request neither logs nor shows anything, so there is no result to wait for and passes
    // are counted instead.
    QVERIFY(waitPasses());
    QCOMPARE(m_view->log.size(), 2);
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 0);
}

void TestTDnsThread::selectRecordShowsFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ttl");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("fieldValues");
    QTest::newRow("A") << u"www.a.test"_s << u"A"_s << u"3600"_s << u"web"_s << QStringList({u"IP address"_s})
                       << QStringList({u"1.2.3.4"_s});
    QTest::newRow("MX") << u"a.test"_s << u"MX"_s << u"7200"_s << QString()
                        << QStringList({u"Preference value (0-32767)"_s, u"Mail server host name (FQDN)"_s})
                        << QStringList({u"10"_s, u"mail.a.test"_s});
    // The caption contains '=' itself, so caption and value have to stay separate. Joined as
    // "caption=value" and split at the first '=', the caption would end after "(0".
    QTest::newRow("ATMA caption with '='")
        << u"atm.a.test"_s << u"ATMA"_s << u"600"_s << QString()
        << QStringList({u"ATM address format (0=AESA, 1=E164)"_s, u"Hexadecimal or decimal ATM address"_s})
        << QStringList({u"0"_s, u"39246f"_s});
}

void TestTDnsThread::selectRecordShowsFields() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, ttl);
    QFETCH(QString, comments);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, fieldValues);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // The records came with their zone. Taking the count before the select shows that displaying
    // one makes no further call to the component.
    const int readsBefore = m_fake->calls().size();
    QVERIFY(selectRecord(name, type));
    QCOMPARE(m_view->recordTtl, ttl);
    QCOMPARE(m_view->recordComments, comments);
    QCOMPARE(m_view->fields.size(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(m_view->fields.at(i).first, captions.at(i));
        QCOMPARE(m_view->fields.at(i).second, fieldValues.at(i));
    }
    QCOMPARE(m_fake->calls().size(), readsBefore);  // shown from memory
}

void TestTDnsThread::createZoneAddsSelectsAndLoads() {
    QVERIFY(connectToFake());
    m_thread->QueueZoneCreate(u"new.test"_s, u"127.0.0.9"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_view->nodes.size() == 3; }, Wait));
    QCOMPARE(m_view->nodes.last().name, u"new.test"_s);
    QCOMPARE(m_view->nodes.last().secondary, false);
    QCOMPARE(m_view->selectedNode, 2);
    // The test raises no select request here: the worker selects the new node itself and sees to
    // it that the zone's records are loaded.
    QVERIFY(QTest::qWaitFor([&] { return m_view->rowNames().contains(u"ns1.new.test/A"_s); }, Wait));
    QCOMPARE(m_view->statusZones, u"   3   "_s);
    QCOMPARE(m_view->log.size(), 2);  // the window logs the request; the worker adds nothing
    QVERIFY(m_fake->zoneNames().contains(u"new.test"_s));
}

void TestTDnsThread::createZoneRefused() {
    QVERIFY(connectToFake());
    m_fake->failNext(u"NewZone"_s, u"Zone exists"_s);
    m_thread->QueueZoneCreate(u"x.test"_s, u"127.0.0.9"_s);
    QVERIFY(waitForLog(u"Error create zone: x.test. DnsObj.CreateZone.VarnelApi: Zone exists"_s));
    QCOMPARE(m_view->nodes.size(), 2);
    // A request is dropped once it was tried, even if it failed. Two more passes add no second
    // error, and the log stays at the two lines of the connect plus this one.
    QVERIFY(waitPasses());
    QCOMPARE(m_view->log.size(), 3);  // not repeated
}

void TestTDnsThread::onlyLatestCreateZoneIsServed() {
    QVERIFY(connectToFake());
    m_view->onLog = [&](const QString& line) {
        if (line == u"Found zones: 1"_s) {  // while the worker waits inside a pass
            // The refresh is the last step of a pass, so both creations wait for the next one.
            // Only one creation can be pending: the second call replaces the first, and first.test
            // does not reach the server.
            m_thread->QueueZoneCreate(u"first.test"_s, u"127.0.0.9"_s);
            m_thread->QueueZoneCreate(u"second.test"_s, u"127.0.0.9"_s);
        }
    };
    m_thread->RequestRefresh(5);
    QVERIFY(QTest::qWaitFor([&] { return m_view->nodes.size() == 2; }, Wait));
    QVERIFY(waitPasses());
    QCOMPARE(m_view->nodeNames(), QStringList({u"c.test"_s, u"second.test"_s}));
    QVERIFY(!m_fake->zoneNames().contains(u"first.test"_s));
}

void TestTDnsThread::removeZone() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    m_view->recordTtl = u"5"_s;
    // The highlight moves to b.test while the panes still show a.test, so the zone removed is not
    // the one whose records are listed.
    m_view->selectedNode = 1;
    m_thread->QueueZoneRemove(u"B.TEST"_s);  // letter case ignored
    QVERIFY(QTest::qWaitFor([&] { return m_view->nodes.size() == 1; }, Wait));
    QCOMPARE(m_view->nodeNames(), QStringList({u"a.test"_s}));
    QVERIFY(m_view->rows.isEmpty());  // emptied whichever zone they showed
    QVERIFY(m_view->fields.isEmpty());
    QVERIFY(m_view->recordTtl.isEmpty());
    QCOMPARE(m_view->settings.secondaryCaption, u"..."_s);
    QVERIFY(m_view->settings.defaultTtl.isEmpty());
    // This caption has no blanks around the number, unlike the one after a list or a creation,
    // such as "   3   ". The comparison is exact.
    QCOMPARE(m_view->statusZones, u"1"_s);
    QCOMPARE(m_view->log.size(), 2);
    QVERIFY(!m_fake->zoneNames().contains(u"b.test"_s));
}

// The answer is the user's reply to whichever question the request leads to. PATH is replaced by
// the file's path, which is known only at run time, and an empty log line means that nothing may
// be logged.
void TestTDnsThread::importAsksBeforeItChanges_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("preview cancelled") << u"a.test"_s << false << true << QStringList()
                                       << u"Import of PATH into zone [a.test] cancelled: nothing was changed"_s;
    QTest::newRow("preview confirmed, removing") << u"a.test"_s << true << true << QStringList{u"ApplyImport(1)"_s}
                                                 << u"Zone [a.test] has been loaded from PATH: 0 RRsets added, 0 "
                                                    "changed, 0 removed"_s;
    QTest::newRow("zone the group lacks, declined") << u"new.test"_s << false << true << QStringList() << QString();
    QTest::newRow("zone the group lacks, agreed")
        << u"new.test"_s << true << true << QStringList{u"NewZoneFromFile(new.test)"_s}
        << u"Error create zone: new.test. DnsObj.CreateZoneFromFile.VarnelApi: The fake component makes no zones "
           "from files"_s;
    // For this row no file is written, so the import fails before a preview exists. The user is
    // not asked, although the answer would have been yes.
    QTest::newRow("file that cannot be read")
        << u"a.test"_s << true << false << QStringList() << u"Error import zone: a.test. Unable to read PATH: "_s;
}

void TestTDnsThread::importAsksBeforeItChanges() {
    QFETCH(QString, zone);
    QFETCH(bool, answer);
    QFETCH(bool, readable);
    QFETCH(QStringList, writes);
    QFETCH(QString, logLine);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zone.txt"_s);
    if (readable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("www IN A 192.0.2.1\n");
    }
    logLine.replace(u"PATH"_s, path);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    m_view->importAnswer = answer;
    m_view->removeMissingAnswer = true;
    m_view->zoneFromFileAnswer = answer;
    // The connect and the zone select have made calls and log lines of their own. From here on,
    // only those of the import are counted.
    m_fake->clearCalls();
    const qsizetype logged = m_view->log.size();
    m_thread->QueueZoneImport(zone, path);
    QVERIFY(waitPasses(2));
    QCOMPARE(m_fake->writes(), writes);
    const bool known = zone == u"a.test"_s;
    // A preview needs a listed zone and a readable file. A zone that is not listed leads to the
    // other question instead, whether to make it from the file.
    QCOMPARE(m_view->previewsShown.size(), known && readable ? 1 : 0);
    QCOMPARE(m_view->zoneFromFileQuestions, known ? QStringList() : QStringList{zone + u' ' + path});
    const QStringList newLines = m_view->log.mid(logged);
    if (logLine.isEmpty()) {
        QVERIFY2(newLines.isEmpty(), qPrintable(newLines.join(u'\n')));
    } else {
        QCOMPARE(newLines.size(), 1);
        // Part of the line is compared, not the whole, because more text can follow it, as after
        // "Unable to read PATH: ".
        QVERIFY2(newLines.first().contains(logLine), qPrintable(newLines.first()));
    }
}

void TestTDnsThread::removeZoneRefused() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(1));
    m_fake->failNext(u"DeleteZone"_s, u"Zone is locked"_s);
    m_thread->QueueZoneRemove(u"b.test"_s);
    QVERIFY(waitForLog(u"Errror of remove zone: b.test. DnsObj.RemoveZone.VarnelApi: Zone is locked"_s));
    // The window changes only after the server has agreed to the removal, so a refusal leaves both
    // the node and the rows in place.
    QCOMPARE(m_view->nodes.size(), 2);
    QVERIFY(!m_view->rows.isEmpty());
}

void TestTDnsThread::saveZone() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    m_view->settings.defaultTtl = u"7200"_s;
    m_view->settings.minimumTtl = u"600"_s;
    m_view->settings.comments = u"changed"_s;
    m_thread->QueueZoneSave(u"a.test"_s);
    QVERIFY(waitForLog(u"Zone [a.test] has been updated"_s));
    const auto zone = m_fake->zone(u"a.test"_s);
    QVERIFY(zone.has_value());
    QCOMPARE(zone->defaultTtl, 7200);
    QCOMPARE(zone->minimumTtl, 600);
    QCOMPARE(zone->comments, u"changed"_s);
}

void TestTDnsThread::saveSecondaryZoneRefused() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(1));
    m_thread->QueueZoneSave(u"b.test"_s);
    QVERIFY(waitForLog(u"Error update zone: b.test.Initialized connection info"_s));
    // The refusal comes before anything is sent, so the server never sees an update for a
    // secondary zone.
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
}

void TestTDnsThread::saveZoneWithBadTtl() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // One more than 2147483647, the largest signed 32-bit number. The text is all digits and is
    // refused all the same, before anything is sent.
    m_view->settings.minimumTtl = u"2147483648"_s;
    m_thread->QueueZoneSave(u"a.test"_s);
    QVERIFY(waitForLog(u"'2147483648' is not a valid integer value"_s));
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
}

void TestTDnsThread::createRecord() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // The host is given relative to the zone. The log line repeats it as typed, while the list
    // shows the full name, www2.a.test.
    m_thread->QueueRecordCreate(u"www2"_s, u"A"_s, values({u"1.2.3.5"_s}));
    QVERIFY(waitForLog(u"Record [www2(A)] in zone a.test has been created"_s));
    QVERIFY(QTest::qWaitFor([&] { return m_view->rowNames().contains(u"www2.a.test/A"_s); }, Wait));
    // The helpers raise their select requests directly and do not click. This one click is the
    // worker's own, made to have the zone loaded again with the new record in it.
    QCOMPARE(m_view->zoneClicks, 1);
}

void TestTDnsThread::createdRecordIsToBeHighlighted() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    m_thread->QueueRecordCreate(u"mx2"_s, u"MX"_s, values({u"20"_s, u"mail2.a.test"_s}));
    QVERIFY(waitForLog(u"Record [mx2(MX)] in zone a.test has been created"_s));
    // The worker describes the row to look for by full name, type and joined values, in the form
    // the list will show. The view has to keep it until the zone has been loaded again.
    QCOMPARE(m_view->highlightsAsked.size(), 1);
    QCOMPARE(m_view->highlightsAsked.first().name, u"mx2.a.test"_s);
    QCOMPARE(m_view->highlightsAsked.first().type, u"MX"_s);
    QCOMPARE(m_view->highlightsAsked.first().data, u"20,mail2.a.test"_s);
    QVERIFY(m_view->problems.isEmpty());
}

// What fails of a user's request is shown beside its log line, with the same text; a refused add keeps the record.
void TestTDnsThread::problemsReachTheView_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("addAgain");
    QTest::newRow("add to secondary") << u"secondary add"_s << u"Record can not be created in secondary zone b.test"_s
                                      << false;
    QTest::newRow("refused add") << u"refused add"_s << u"Not in expected format"_s << true;
    QTest::newRow("refused save") << u"refused save"_s << u"Server refused the change"_s << false;
    // This is just the start of the message. The reason behind it is left open, which is why the
    // text is compared with startsWith.
    QTest::newRow("remove zone") << u"remove zone"_s << u"Errror of remove zone: nosuch.test. "_s << false;
}

void TestTDnsThread::problemsReachTheView() {
    QFETCH(QString, request);
    QFETCH(QString, text);
    QFETCH(bool, addAgain);
    QVERIFY(connectToFake());
    // The worker does not check the address itself. The refusal comes from the server, played by
    // failNext, and the same values must then come back in the problem.
    const TDataValues typed = values({u"1.2.3.500"_s});
    if (request == u"secondary add"_s) {
        QVERIFY(selectZone(1));
        m_thread->QueueRecordCreate(u"x"_s, u"A"_s, typed);
    } else if (request == u"refused add"_s) {
        QVERIFY(selectZone(0));
        m_fake->failNext(u"UpdateZone"_s, text);
        m_thread->QueueRecordCreate(u"bad"_s, u"A"_s, typed);
    } else if (request == u"refused save"_s) {
        QVERIFY(selectZone(0));
        QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
        m_fake->failNext(u"UpdateZone"_s, text);
        m_thread->RequestSaveRecord();
    } else {
        m_thread->QueueZoneRemove(u"nosuch.test"_s);
    }
    QVERIFY(QTest::qWaitFor([&] { return !m_view->problems.isEmpty(); }, Wait));
    QVERIFY2(m_view->problems.first().text.startsWith(text), qPrintable(m_view->problems.first().text));
    QVERIFY(m_view->log.contains(m_view->problems.first().text));
    // An add that the server refused carries the typed values for another try. One turned down
    // because the zone is secondary carries none.
    QCOMPARE(m_view->problems.first().addAgain.has_value(), addAgain);
    if (addAgain) {
        QCOMPARE(m_view->problems.first().addAgain->host, u"bad"_s);
        QCOMPARE(m_view->problems.first().addAgain->type, u"A"_s);
        QCOMPARE(m_view->problems.first().addAgain->values, typed);
    }
    QVERIFY(m_view->highlightsAsked.isEmpty());
}

void TestTDnsThread::saveRecord() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    m_view->recordTtl = u"600"_s;
    m_view->recordComments.clear();
    m_view->setFieldValue(0, u" 1.2.3.9 "_s);
    m_thread->RequestSaveRecord();
    QVERIFY(waitForLog(u"Record has been saved."_s));
    // If the record were missing, the checks inside the loop would not run at all and the test
    // would pass. The flag rules that out.
    bool found = false;
    for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
        if (record.name == u"www.a.test"_s) {
            found = true;
            QCOMPARE(record.ttl, 600);
            QCOMPARE(record.comment, u" "_s);  // an empty box sends one blank
            QCOMPARE(record.values.value(0), u"1.2.3.9"_s);
        }
    }
    QVERIFY(found);
}

void TestTDnsThread::saveRecordWithEmptyTtlKeepsMark() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    // An empty TTL is taken neither as zero nor as "keep the old one". The save fails on it, and
    // the new address typed beside it must not be taken over on its own.
    m_view->recordTtl.clear();
    m_view->setFieldValue(0, u"1.2.3.9"_s);
    m_thread->RequestSaveRecord();
    QVERIFY(waitForLog(u"'' is not a valid integer value"_s));
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
    // The record stays marked, but none of its values was taken: the next save of its zone writes nothing of it.
    m_fake->clearCalls();
    m_thread->QueueZoneSave(u"a.test"_s);
    QVERIFY(waitForLog(u"Zone [a.test] has been updated"_s));
    QCOMPARE(m_fake->writes(), QStringList{u"UpdateZone(-1)"_s});
}

void TestTDnsThread::removeRecord() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    m_thread->RequestRemoveRecord();
    QVERIFY(waitForLog(u"Record has been removed."_s));
    QCOMPARE(m_view->rowOf(u"www.a.test"_s, u"A"_s), -1);
    QVERIFY(m_view->rowOf(u"a.test"_s, u"MX"_s) >= 0);  // the other rows stay
    QVERIFY(m_view->recordTtl.isEmpty());
    // After a removal the comments box holds one blank, whereas a zone select leaves it empty.
    QCOMPARE(m_view->recordComments, u" "_s);
    QVERIFY(m_view->fields.isEmpty());
    for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
        QVERIFY(record.name != u"www.a.test"_s);
    }
}

void TestTDnsThread::secondaryZoneRefusesRecordChanges_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("line");
    QTest::newRow("create") << 0 << u"Record can not be created in secondary zone b.test"_s;
    QTest::newRow("save") << 1 << u"Record can not be saved in secondary zone b.test"_s;
    QTest::newRow("remove") << 2 << u"Record can not be removed from secondary zone b.test"_s;
}

void TestTDnsThread::secondaryZoneRefusesRecordChanges() {
    QFETCH(int, request);
    QFETCH(QString, line);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(1));
    // A listed record is selected properly first, so that the save and the removal can be refused
    // only because of the zone and not for want of a record.
    QVERIFY(selectRecord(u"host.b.test"_s, u"A"_s));
    m_fake->clearCalls();
    if (request == 0) {
        m_thread->QueueRecordCreate(u"x"_s, u"A"_s, values({u"10.0.0.2"_s}));
    } else if (request == 1) {
        m_thread->RequestSaveRecord();
    } else {
        m_thread->RequestRemoveRecord();
    }
    QVERIFY(waitForLog(line));
    QVERIFY(m_fake->writes().isEmpty());
    QVERIFY(m_view->rowOf(u"host.b.test"_s, u"A"_s) >= 0);
}

void TestTDnsThread::failedSaveLosesNothing() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    m_view->recordTtl = u"600"_s;
    m_view->setFieldValue(0, u"1.2.3.9"_s);
    m_fake->failNext(u"UpdateZone"_s, u"Server refused the change"_s);
    m_thread->RequestSaveRecord();
    QVERIFY(waitForLog(u"Server refused the change"_s));
    // The server's message is the last line and stands alone: no line of success follows it.
    QCOMPARE(m_view->log.last(), u"Server refused the change"_s);
    // Looks at the fake server's data and not at the worker's copy. The result is -1 if the record
    // is gone.
    auto serverTtl = [this] {
        for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
            if (record.name == u"www.a.test"_s) {
                return record.ttl;
            }
        }
        return -1;
    };
    // The server still has 3600 while the worker holds the new 600 as a pending change. This
    // difference is what the zone save below has to send.
    QCOMPARE(serverTtl(), 3600);
    // A later save of the zone sends the change.
    m_thread->QueueZoneSave(u"a.test"_s);
    QVERIFY(waitForLog(u"Zone [a.test] has been updated"_s));
    QCOMPARE(serverTtl(), 600);
}

void TestTDnsThread::editsGoOnlyToTheShownItem_data() {
    QTest::addColumn<int>("request");
    QTest::newRow("save record") << 0;
    QTest::newRow("remove record") << 1;
    QTest::newRow("save zone") << 2;
}

// The highlight moved without the panes following (its select request not served yet): the editors still hold
// the values of the item shown, and no other item takes them.
void TestTDnsThread::editsGoOnlyToTheShownItem() {
    QFETCH(int, request);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    m_view->recordTtl = u"600"_s;
    m_view->setFieldValue(0, u"1.2.3.9"_s);
    m_view->settings.minimumTtl = u"900"_s;
    const size_t recordsBefore = m_fake->records(u"a.test"_s).size();
    if (request == 2) {
        // The panes still show a.test while tree and request name b.test. The TTL of 900 typed for
        // the one zone must not be written to the other.
        m_view->selectedNode = 1;
        m_thread->QueueZoneSave(u"b.test"_s);
    } else {
        QVERIFY(m_view->selectRow(u"txt.a.test"_s, u"TXT"_s));
        if (request == 0) {
            m_thread->RequestSaveRecord();
        } else {
            m_thread->RequestRemoveRecord();
        }
    }
    QVERIFY(waitPasses());
    // Such a request is dropped without a message: the log still holds just the two lines of the
    // connect.
    QCOMPARE(m_view->log.size(), 2);
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
    QCOMPARE(m_fake->records(u"a.test"_s).size(), recordsBefore);
    QVERIFY(m_view->rowOf(u"txt.a.test"_s, u"TXT"_s) >= 0);
}

void TestTDnsThread::savedRowsShowSavedData_data() {
    QTest::addColumn<bool>("byZoneSave");
    QTest::newRow("record save") << false;
    QTest::newRow("zone save sending a change left pending") << true;
}

void TestTDnsThread::savedRowsShowSavedData() {
    QFETCH(bool, byZoneSave);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"a.test"_s, u"MX"_s));
    // The blanks are trimmed and the two values joined, so the row has to read "20,mx.a.test" once
    // the server has taken the change.
    m_view->setFieldValue(0, u" 20 "_s);
    m_view->setFieldValue(1, u"mx.a.test"_s);
    if (byZoneSave) {
        m_fake->failNext(u"UpdateZone"_s, u"Server busy"_s);
        m_thread->RequestSaveRecord();
        QVERIFY(waitForLog(u"Server busy"_s));
        // The row keeps showing what the server holds. A refused change does not appear in the
        // list, although the worker keeps it for a later save.
        QCOMPARE(m_view->rows.at(m_view->rowOf(u"a.test"_s, u"MX"_s)).data, u"10,mail.a.test"_s);
        m_thread->QueueZoneSave(u"a.test"_s);
        QVERIFY(waitForLog(u"Zone [a.test] has been updated"_s));
    } else {
        m_thread->RequestSaveRecord();
        QVERIFY(waitForLog(u"Record has been saved."_s));
    }
    const int row = m_view->rowOf(u"a.test"_s, u"MX"_s);
    QVERIFY(row >= 0);
    QCOMPARE(m_view->rows.at(row).data, u"20,mx.a.test"_s);
    // The rows of records that were not saved must stay as they were.
    QCOMPARE(m_view->rows.at(m_view->rowOf(u"www.a.test"_s, u"A"_s)).data, u"1.2.3.4"_s);
}

// The server refused the new record: the list shows the zone's records again, not nothing.
void TestTDnsThread::refusedAddShowsRecordsAgain() {
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    const QStringList rowsBefore = m_view->rowNames();
    m_fake->failNext(u"UpdateZone"_s, u"Not in expected format"_s);
    m_thread->QueueRecordCreate(u"bad"_s, u"A"_s, values({u"1.2.3.500"_s}));
    QVERIFY(waitForLog(u"Not in expected format"_s));
    QVERIFY(QTest::qWaitFor([&] { return m_view->rowNames() == rowsBefore; }, Wait));
    // The worker clicks the tree after a refused add just as after a successful one, and the
    // select raised by that click loads the records again.
    QCOMPARE(m_view->zoneClicks, 1);
}

// A busy server failed a write that the component then sent again: the log says so before the line of success.
void TestTDnsThread::writeSentAgainIsLogged_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("done");  // the line of success
    const QString saved = u"Record has been saved."_s;
    // A write that succeeds at the first attempt must add no line. The higher counts have to
    // appear in the message.
    QTest::newRow("record save, once") << u"save record"_s << 1 << saved;
    QTest::newRow("record save, twice") << u"save record"_s << 2 << saved;
    QTest::newRow("record save, three times") << u"save record"_s << 3 << saved;
    QTest::newRow("zone save") << u"save zone"_s << 2 << u"Zone [a.test] has been updated"_s;
    QTest::newRow("record removal") << u"remove record"_s << 2 << u"Record has been removed."_s;
    QTest::newRow("new record") << u"create record"_s << 2 << u"Record [www2(A)] in zone a.test has been created"_s;
    QTest::newRow("import") << u"import"_s << 2
                            << u"Zone [a.test] has been loaded from PATH: 0 RRsets added, 0 changed, 0 removed"_s;
}

void TestTDnsThread::writeSentAgainIsLogged() {
    QFETCH(QString, request);
    QFETCH(int, attempts);
    QFETCH(QString, done);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zone.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("www IN A 192.0.2.1\n");
    // The text may still be buffered until the file is closed, and the worker opens the file by
    // its path. Only the import uses it.
    file.close();
    done.replace(u"PATH"_s, path);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    m_view->importAnswer = true;
    m_fake->setWriteAttempts(attempts);
    const qsizetype logged = m_view->log.size();
    if (request == u"save record"_s) {
        m_view->setFieldValue(0, u"1.2.3.9"_s);
        m_thread->RequestSaveRecord();
    } else if (request == u"save zone"_s) {
        m_view->settings.comments = u"changed"_s;  // a save with nothing to write sends nothing
        m_thread->QueueZoneSave(u"a.test"_s);
    } else if (request == u"remove record"_s) {
        m_thread->RequestRemoveRecord();
    } else if (request == u"create record"_s) {
        m_thread->QueueRecordCreate(u"www2"_s, u"A"_s, values({u"1.2.3.5"_s}));
    } else {
        m_thread->QueueZoneImport(u"a.test"_s, path);
    }
    QVERIFY(waitForLog(done));
    QStringList expected{done};
    // With 2 attempts, a zone save logs "The server was busy; the save was tried again (2
    // attempts)." and then the line of success. A new record and a removal are called a save too;
    // the import has a word of its own.
    if (attempts > 1) {
        expected.prepend(u"The server was busy; the %1 was tried again (%2 attempts)."_s.arg(
            request == u"import"_s ? u"import"_s : u"save"_s, QString::number(attempts)));
    }
    // Compares everything logged since the request, so an extra line, a missing one or the wrong
    // order fails the test.
    QCOMPARE(m_view->log.mid(logged), expected);
}

void TestTDnsThread::newZoneListEmptiesZoneStrip_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("refresh") << false;
    QTest::newRow("connect again") << true;
}

// The zones shown are gone with the old list: the strip shows no zone's settings and the count is the tree's.
void TestTDnsThread::newZoneListEmptiesZoneStrip() {
    QFETCH(bool, reconnect);
    QVERIFY(connectToFake());
    // b.test is secondary and has a primary address, so the caption and the address box both hold
    // something that must disappear.
    QVERIFY(selectZone(1));
    QCOMPARE(m_view->settings.secondaryCaption, u" YES "_s);
    // The first connect has already logged "Found zones: 2". Without this, the wait after
    // connecting again would end before the worker had done anything.
    m_view->log.clear();
    if (reconnect) {
        m_thread->RequestConnect(Server, Port, u"secret"_s);
        QVERIFY(waitForLog(u"Found zones: 2"_s));
    } else {
        m_thread->RequestRefresh(5);
        QVERIFY(waitForLog(u"Found zones: 1"_s));
    }
    QCOMPARE(m_view->settings.secondaryCaption, u"..."_s);
    QVERIFY(m_view->settings.primaryIp.isEmpty());
    QVERIFY(m_view->settings.defaultTtl.isEmpty());
    QVERIFY(m_view->settings.minimumTtl.isEmpty());
    QVERIFY(m_view->settings.comments.isEmpty());
    // The caption is padded, so "   2   " is trimmed to "2" before it is compared with the number
    // of nodes.
    QCOMPARE(m_view->statusZones.trimmed(), QString::number(m_view->nodes.size()));
    // With nothing shown, a zone save writes nothing.
    m_view->selectedNode = 0;
    // The node is highlighted but no select was requested, so the panes still belong to no zone
    // and there are no settings to write.
    m_thread->QueueZoneSave(m_view->nodes.at(0).name);
    QVERIFY(waitPasses());
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
}

// ---- Freed records ----------------------------------------------------------------------------------------

void TestTDnsThread::recordPanesEmptiedWhenRecordsFreed_data() {
    QTest::addColumn<int>("cause");
    QTest::newRow("zone list query") << 0;
    QTest::newRow("record creation") << 1;
    QTest::newRow("failed load") << 2;
    QTest::newRow("zone removal") << 3;
    QTest::newRow("save that drops a record") << 4;
    QTest::newRow("connect again") << 5;
}

// The rows and fields stand for records that the worker owns. Whatever makes it give those records
// up, the window has to be emptied too, or a later request would start from a row whose record is
// gone. The cases differ only in the cause; the two checks at the end are shared.
void TestTDnsThread::recordPanesEmptiedWhenRecordsFreed() {
    QFETCH(int, cause);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    QVERIFY(selectRecord(u"www.a.test"_s, u"A"_s));
    QVERIFY(!m_view->fields.isEmpty());
    m_view->log.clear();
    switch (cause) {
        case 0:
            // The same group is listed again and has the same zones, but they are made anew, so
            // the records behind the old rows are gone.
            m_thread->RequestRefresh(0);
            QVERIFY(waitForLog(u"Found zones: 2"_s));
            break;
        case 1:
            m_view->onZoneClick = nullptr;  // keep the reload away to see the emptied list
            m_thread->QueueRecordCreate(u"new"_s, u"A"_s, values({u"1.2.3.5"_s}));
            QVERIFY(waitForLog(u"Record [new(A)] in zone a.test has been created"_s));
            break;
        case 2:
            // The zone shown is selected again and cannot be read. Its earlier records are given
            // up all the same, so the list must not go on showing them.
            m_fake->failNext(u"GetZone"_s, u"Zone vanished"_s);
            m_thread->RequestZoneSelect();
            QVERIFY(waitForLog(u"Zone vanished"_s));
            break;
        case 3:
            // The zone removed is not the one shown; the panes are emptied nevertheless.
            m_thread->QueueZoneRemove(u"b.test"_s);
            QVERIFY(QTest::qWaitFor([&] { return m_view->nodes.size() == 1; }, Wait));
            break;
        case 4:
            // A removal that failed leaves the record marked; the next zone save drops it.
            m_fake->failNext(u"UpdateZone"_s, u"Server busy"_s);
            m_thread->RequestRemoveRecord();
            QVERIFY(waitForLog(u"Server busy"_s));
            QVERIFY(!m_view->rows.isEmpty());
            m_thread->QueueZoneSave(u"a.test"_s);
            QVERIFY(waitForLog(u"Zone [a.test] has been updated"_s));
            break;
        case 5:
            m_thread->RequestConnect(Server, Port, u"secret"_s);
            QVERIFY(waitForLog(u"Found zones: 2"_s));
            break;
    }
    QVERIFY(m_view->rows.isEmpty());
    QVERIFY(m_view->fields.isEmpty());
}

// Three requests are combined with three ways for a row to become stale, which makes nine rows.
// The enum is converted to fit the int column.
void TestTDnsThread::staleRowIsNeverFollowed_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("staleness");
    QTest::newRow("select freed record") << 0 << int(FreedByRefresh);
    QTest::newRow("save freed record") << 1 << int(FreedByRefresh);
    QTest::newRow("remove freed record") << 2 << int(FreedByRefresh);
    QTest::newRow("select record of other zone") << 0 << int(OfOtherZone);
    QTest::newRow("save record of other zone") << 1 << int(OfOtherZone);
    QTest::newRow("remove record of other zone") << 2 << int(OfOtherZone);
    QTest::newRow("select freed record, zone loaded anew") << 0 << int(FreedByReload);
    QTest::newRow("save freed record, zone loaded anew") << 1 << int(FreedByReload);
    QTest::newRow("remove freed record, zone loaded anew") << 2 << int(FreedByReload);
}

// A row that outlived its record (or a record of a zone other than the selected one) is never followed:
// under AddressSanitizer a read through the freed record would end the test. Nor is it taken for a record of the
// zone loaded anew, which may well sit where the freed one was.
void TestTDnsThread::staleRowIsNeverFollowed() {
    QFETCH(int, request);
    QFETCH(int, staleness);
    QVERIFY(connectToFake());
    QVERIFY(selectZone(0));
    // Taken while the row is still valid and used after its record is gone, as a window would that
    // has not caught up yet.
    const RecordId stale = m_view->rows.at(m_view->rowOf(u"www.a.test"_s, u"A"_s)).record;
    if (staleness == OfOtherZone) {
        QVERIFY(selectZone(1));
    } else if (staleness == FreedByRefresh) {
        m_view->log.clear();
        m_thread->RequestRefresh(0);  // frees every zone with its records
        QVERIFY(waitForLog(u"Found zones: 2"_s));
        DisposalThreadProbe::drain();  // the records are certainly freed by now
        m_view->selectedNode = 0;
    } else {
        QVERIFY(selectZone(0));
        DisposalThreadProbe::drain();  // the first load's records are freed: their blocks are free for the next
        QVERIFY(selectZone(0));
        QVERIFY(m_view->rowOf(u"www.a.test"_s, u"A"_s) >= 0);
    }
    m_view->staleSelection = stale;
    // Marks of the test's own: if the worker followed the stale row in a record select, it would
    // replace this TTL, and the check at the end would notice.
    m_view->recordTtl = u"5"_s;
    m_view->fields = {{u"IP address"_s, u"9.9.9.9"_s}};
    const QStringList logBefore = m_view->log;
    m_fake->clearCalls();
    if (request == 0) {
        m_thread->RequestRecordSelect();
    } else if (request == 1) {
        m_thread->RequestSaveRecord();
    } else {
        m_thread->RequestRemoveRecord();
    }
    QVERIFY(waitPasses());
    // A stale row is passed over in silence: no error is logged, nothing is shown and nothing is
    // written.
    QCOMPARE(m_view->log, logBefore);
    QCOMPARE(m_view->recordTtl, u"5"_s);
    QVERIFY(m_fake->writes().isEmpty());
}

// ---- Shutdown ---------------------------------------------------------------------------------------------

void TestTDnsThread::destroyWhileServerCallHangs() {
    // The hanging component takes the place of the fake from init(). This works because the worker
    // is not connected yet and looks for the registered object when it serves the connect.
    FakeComponent::uninstall();
    auto hanging = std::make_shared<HangingComponent>();
    platform::ComRuntime::registerRunningObject(api::CLASS_Connection, hanging);
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    // The thread must not be destroyed before the worker is inside the blocking call, or the test
    // would cover a different moment.
    QVERIFY(QTest::qWaitFor([&] { return hanging->hanging.load(); }, Wait));
    m_thread.reset();  // no events served from here on: must neither hang nor crash
    // The destructor has returned, so the worker has ended, and it can have left the call only by
    // seeing the request to stop.
    QVERIFY(hanging->sawStop.load());
    QCoreApplication::processEvents();
    // The test made this registration itself, so it takes it back itself; otherwise the object
    // would still be registered when the next test begins.
    platform::ComRuntime::revokeRunningObject(api::CLASS_Connection);
}

void TestTDnsThread::disconnectEndsAHangingCall() {
    FakeComponent::uninstall();
    auto hanging = std::make_shared<HangingComponent>();
    platform::ComRuntime::registerRunningObject(api::CLASS_Connection, hanging);
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    QVERIFY(QTest::qWaitFor([&] { return hanging->hanging.load(); }, Wait));
    // The worker serves a disconnect only after the connect has ended, and that connect is stuck
    // in the list query. The request therefore has to cancel the running call as well, or its own
    // turn would not come.
    m_thread->RequestDisconnect();
    QVERIFY(waitForLog(u"Disconnected from 127.0.0.1"_s));
    QVERIFY(hanging->sawStop.load());
    // The worker goes on: a new connection is served, and its call is no longer cancelled.
    hanging->hanging = false;
    // Both flags are reset before the new request is raised. Left true, they would answer the
    // following checks with the result of the first call.
    hanging->sawStop = false;
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    QVERIFY(QTest::qWaitFor([&] { return hanging->hanging.load(); }, Wait));
    // The component polls about once a millisecond, so a cancel left over from the disconnect
    // would show well within this time.
    QTest::qWait(300);
    QVERIFY(!hanging->sawStop.load());
    // This time the call ends because the thread is being stopped and not because of a cancel.
    m_thread.reset();
    QVERIFY(hanging->sawStop.load());
    QCoreApplication::processEvents();
    platform::ComRuntime::revokeRunningObject(api::CLASS_Connection);
}

// The sleep below is a plain one because it serves no events. QTest::qWait would run the event
// loop and let the log line through, and the worker would no longer be waiting.
void TestTDnsThread::destroyWhileWorkerWaitsForWindow() {
    m_thread->RequestConnect(Server, Port, u"secret"_s);
    // The worker soon waits for its first log line, which this thread does not serve.
    QThread::msleep(300);
    // The destructor has to release the worker from its wait for the window. If it merely waited
    // for the thread to end, both would block for good, as no events are served here.
    m_thread.reset();
    QCoreApplication::processEvents();  // the dropped line never arrives
    QVERIFY(m_view->log.isEmpty());
}

void TestTDnsThread::stopBeginsNoFurtherRequest() {
    QVERIFY(connectToFake());
    bool stopped = false;
    // The window closes while the worker shows a zone; a zone removal is still pending behind it.
    m_view->onRecordRows = [&] {
        // An emptied list is skipped, so that the stop falls in the moment when the zone's records
        // arrive, and the flag makes the hook act once.
        if (!stopped && !m_view->rows.isEmpty()) {
            stopped = true;
            // The removal is pending before the stop, and its step comes after the zone select in
            // the same pass. Without the stop it would be served, so the stop alone can hold it
            // back.
            m_thread->QueueZoneRemove(u"b.test"_s);
            m_thread->Terminate();
        }
    };
    QVERIFY(selectZone(0));
    // Terminate() in the hook asks the worker to stop but does not wait for it. After WaitFor() no
    // further call can be made, which makes the count of zero below final.
    m_thread->WaitFor();
    QVERIFY(stopped);
    QCOMPARE(m_fake->countCalls(u"DeleteZone("_s), 0);
    QVERIFY(m_fake->zoneNames().contains(u"b.test"_s));
}

// Runs the tests under a QCoreApplication: they need an event loop but no display. The include
// after it brings in the meta-object code of the test class, which is needed because the class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTDnsThread)
#include "tst_tdnsthread.moc"
