/*
 * Opens two main windows in one process and checks against two private PowerDNS servers that work
 * done in one window stays off the other's server. The servers start once for the whole run, while
 * init() reloads their zones and makes a fresh WindowSet before each test, so a TTL saved by one
 * test is gone in the next. Tests begin with openTwo(), connect the windows through
 * MainWindowDriver and edit through saveTtl(). Saves are confirmed with holdsRecord(), which asks
 * pdnsutil and not the window, so a window that merely shows the new value does not pass.
 */
#include "app/mainwindow/TFrmMain.h"
#include "app/mainwindow/WindowSet.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. This is an upper limit and not a delay, because the QTRY macros go on as soon as
// their condition holds.
constexpr int Timeout = 60000;
const QString SharedZone = u"same.test"_s;
const QString OwnZoneA = u"a.test"_s;
const QString OwnZoneB = u"b.test"_s;
const QString LargeZone = u"large.test"_s;
constexpr int LargeZoneHosts = 400;

QString zoneFile(const QString& zone, const QString& records = {}) {
    return u"$ORIGIN %1.\n"
           u"@ 3600 IN SOA ns1.%1. hostmaster.%1. 1 10800 3600 604800 3600\n"
           u"@ 3600 IN NS ns1.%1.\n"
           u"ns1 3600 IN A 192.0.2.1\n"
           u"www 3600 IN A 192.0.2.80\n"_s.arg(zone) +
           records;
}

QString largeZoneRecords() {
    QString records;
    for (int host = 0; host < LargeZoneHosts; ++host) {
        records += u"host%1 3600 IN A 198.51.%2.%3\n"_s.arg(host).arg(host / 250).arg(host % 250 + 1);
    }
    return records;
}

// Whether the server holds the record, as pdnsutil lists the zone (names with or without their trailing dot).
bool holdsRecord(const PdnsServer& server, const QString& zone, const QString& name, int ttl, const QString& data) {
    const QString listed = server.pdnsutil({u"list-zone"_s, zone});
    for (const QString& line : listed.split(u'\n')) {
        // Tabs and runs of spaces become single spaces, so an A record splits into exactly five
        // fields: name, TTL, class, type and address. Lines with more fields, such as the SOA,
        // drop out by their count.
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() == 5 && (fields.at(0) == name || fields.at(0) == name + u'.') &&
            fields.at(1) == QString::number(ttl) && fields.at(2) == u"IN"_s && fields.at(3) == u"A"_s &&
            fields.at(4) == data) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Several main windows in one program, each with its own connection and worker: two windows on two servers act
// each on its own server only, a new window comes from the File menu, and closing one leaves the others working.
class TestE2eWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newWindowComesFromTheFileMenu();
    void twoWindowsOnTwoServersActIndependently();
    void closingOneWindowLeavesTheOther();
    void twoWindowsLoadZonesAtTheSameTime();

private:
    // Two windows, the second opened from the first one's File menu.
    void openTwo();
    // The position is looked up at each call, so once a window has left the set the same index can
    // mean another window. Keep a pointer where one certain window is meant.
    TFrmMain& first() const { return *m_windows->windows().at(0); }
    TFrmMain& second() const { return *m_windows->windows().at(1); }
    static void saveTtl(TFrmMain& window, const QString& zone, const QString& name, const QString& ttl);

    PdnsServer m_serverA;
    PdnsServer m_serverB;
    // Declared after the servers, so it is destroyed before them and no window outlives the server
    // it talks to.
    std::unique_ptr<WindowSet> m_windows;
};

void TestE2eWindows::initTestCase() {
    QString error;
    QVERIFY2(m_serverA.start(&error), qPrintable(error));
    QVERIFY2(m_serverB.start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eWindows::init() {
    // Settings and journal are emptied before the windows are made, so none of them starts from
    // what an earlier test stored.
    PrivateSettings::clear();
    PrivateSettings::clearJournal();
    QString error;
    for (PdnsServer* server : {&m_serverA, &m_serverB}) {
        for (const QString& zone : {SharedZone, OwnZoneA, OwnZoneB, LargeZone}) {
            // The result is not looked at, because a zone that is not there to delete is no error
            // here. Both servers drop both own zones, so each ends up with just the one loaded for
            // it below.
            server->pdnsutil({u"delete-zone"_s, zone});
        }
        QVERIFY2(server->loadZone(SharedZone, zoneFile(SharedZone), {}, &error), qPrintable(error));
        QVERIFY2(server->loadZone(LargeZone, zoneFile(LargeZone, largeZoneRecords()), {}, &error), qPrintable(error));
    }
    // One zone that only this server has: the zone list of a window then shows which server it is
    // connected to.
    QVERIFY2(m_serverA.loadZone(OwnZoneA, zoneFile(OwnZoneA), {}, &error), qPrintable(error));
    QVERIFY2(m_serverB.loadZone(OwnZoneB, zoneFile(OwnZoneB), {}, &error), qPrintable(error));
    m_windows = std::make_unique<WindowSet>();
}

void TestE2eWindows::cleanup() {
    for (TFrmMain* window : m_windows->windows()) {
        window->close();
    }
    m_windows.reset();
}

void TestE2eWindows::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eWindows::openTwo() {
    TFrmMain& window = m_windows->open();
    MainWindowDriver(window).show();
    control<QAction>(window, "actNewWindow")->trigger();
    // Compared without waiting: the new window has to be in the set when trigger() returns. Only
    // its becoming visible is left to the event loop.
    QCOMPARE(m_windows->windows().size(), size_t(2));
    QTRY_VERIFY(second().isVisible());
}

// Changes the TTL of one A record by mouse and keyboard input and returns right after the click on
// Save, so the caller has to wait for the server to hold the new value. The record must still have
// its loaded TTL of 3600, which means a record can go through here once per test.
void TestE2eWindows::saveTtl(TFrmMain& window, const QString& zone, const QString& name, const QString& ttl) {
    const MainWindowDriver driver(window);
    QVERIFY(driver.clickZone(zone));
    QTRY_VERIFY_WITH_TIMEOUT(driver.findRecord(name, u"A"_s) >= 0, Timeout);
    driver.clickRecordRow(driver.findRecord(name, u"A"_s));
    // The record's TTL in the edit field shows that the clicked row has reached the editor. Typing
    // earlier could be overwritten when the row's values arrive.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(window, "edtRecTTL")->text(), u"3600"_s, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(window, "edtRecTTL"), ttl);
    QTest::mouseClick(control<QPushButton>(window, "btnRecordSave"), Qt::LeftButton);
}

void TestE2eWindows::newWindowComesFromTheFileMenu() {
    openTwo();
    QCOMPARE(control<QAction>(first(), "actNewWindow")->text(), u"New Window"_s);
    QCOMPARE(control<QAction>(first(), "actNewWindow")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // No profile chosen: the plain title; a window of its own, with its own log and worker.
    QCOMPARE(second().windowTitle(), u"Varnel Client"_s);
    QVERIFY(&second() != &first());
    QVERIFY(&second().dnsThread() != &first().dnsThread());
    QVERIFY(second().pos() != first().pos());
    // The title names the profile of each window on its own.
    first().setProfile(u"north"_s, false);
    // Both windows get the same profile name and differ only in the second argument, so a state
    // shared between them would show in the first window's title or in its readOnly().
    second().setProfile(u"north"_s, true);
    QCOMPARE(first().windowTitle(), u"Varnel Client - north"_s);
    QCOMPARE(second().windowTitle(), u"Varnel Client - north (read-only)"_s);
    QVERIFY(!first().readOnly());
}

void TestE2eWindows::twoWindowsOnTwoServersActIndependently() {
    openTwo();
    const MainWindowDriver a(first());
    const MainWindowDriver b(second());
    a.connectAndWait(m_serverA, Timeout);
    b.connectAndWait(m_serverB, Timeout);
    QVERIFY(a.connected());
    QVERIFY(b.connected());
    QCOMPARE(a.zoneNodes(), QStringList({OwnZoneA, LargeZone, SharedZone}));
    QCOMPARE(b.zoneNodes(), QStringList({OwnZoneB, LargeZone, SharedZone}));
    // Emptied after connecting, so the log checks at the end see only what the saves wrote.
    a.clearLog();
    b.clearLog();

    // The windows edit different records of a zone both servers hold. Server A must end with www
    // at 600 and ns1 at 3600, server B with ns1 at 900 and www at 3600; a save sent to the wrong
    // server breaks one of these.
    saveTtl(first(), SharedZone, u"www.same.test"_s, u"600"_s);
    QTRY_VERIFY_WITH_TIMEOUT(holdsRecord(m_serverA, SharedZone, u"www.same.test"_s, 600, u"192.0.2.80"_s), Timeout);
    saveTtl(second(), SharedZone, u"ns1.same.test"_s, u"900"_s);
    QTRY_VERIFY_WITH_TIMEOUT(holdsRecord(m_serverB, SharedZone, u"ns1.same.test"_s, 900, u"192.0.2.1"_s), Timeout);

    // Each save reached its own window's server and never the other.
    QVERIFY(holdsRecord(m_serverA, SharedZone, u"ns1.same.test"_s, 3600, u"192.0.2.1"_s));
    QVERIFY(holdsRecord(m_serverB, SharedZone, u"www.same.test"_s, 3600, u"192.0.2.80"_s));
    // Each window logged its own work only.
    QTRY_VERIFY_WITH_TIMEOUT(!a.logMessages().isEmpty() && !b.logMessages().isEmpty(), Timeout);
    QVERIFY2(a.logMessages().filter(u"ns1.same.test"_s).isEmpty(), qPrintable(a.logMessages().join(u'\n')));
    QVERIFY2(b.logMessages().filter(u"www.same.test"_s).isEmpty(), qPrintable(b.logMessages().join(u'\n')));
}

void TestE2eWindows::closingOneWindowLeavesTheOther() {
    openTwo();
    const MainWindowDriver a(first());
    // Only the second window connects before the close. The first one makes its connection
    // afterwards, which shows that its worker still takes on new work.
    MainWindowDriver(second()).connectAndWait(m_serverB, Timeout);
    // Kept for comparing addresses only. After close() the window may be gone, so the pointer is
    // not followed again.
    TFrmMain* closing = &second();
    closing->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_windows->windows().size(), size_t(1), Timeout);
    QVERIFY(&first() != closing);
    // The window left has its worker and connection as before.
    a.connectAndWait(m_serverA, Timeout);
    QVERIFY(a.connected());
    QCOMPARE(a.zoneNodes(), QStringList({OwnZoneA, LargeZone, SharedZone}));
    saveTtl(first(), SharedZone, u"www.same.test"_s, u"700"_s);
    QTRY_VERIFY_WITH_TIMEOUT(holdsRecord(m_serverA, SharedZone, u"www.same.test"_s, 700, u"192.0.2.80"_s), Timeout);
}

// Two workers reading at once, each into its own window (also run under the thread sanitizer).
void TestE2eWindows::twoWindowsLoadZonesAtTheSameTime() {
    openTwo();
    const MainWindowDriver a(first());
    const MainWindowDriver b(second());
    // Both connections are started before either is waited for; connectAndWait() would run them
    // one after the other and the workers would not overlap.
    a.connectTo(m_serverA);
    b.connectTo(m_serverA);
    a.waitConnected(Timeout);
    b.waitConnected(Timeout);
    for (int round = 0; round < 3; ++round) {
        for (const QString& zone : {LargeZone, SharedZone}) {
            QVERIFY(a.clickZone(zone));
            QVERIFY(b.clickZone(zone));
            // The large zone shows its 400 hosts and the four basic records, 404 in all. Switching
            // between 404 and 4 makes each click load a different zone, so a count left from the
            // zone before cannot pass.
            const int expected = zone == LargeZone ? LargeZoneHosts + 4 : 4;
            QTRY_COMPARE_WITH_TIMEOUT(a.recordCount(), expected, Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(b.recordCount(), expected, Timeout);
        }
    }
}

QTEST_MAIN(TestE2eWindows)
#include "support/Controls.h"
#include "tst_e2e_windows.moc"
