/*
 * Drives the real main window against a running PowerDNS server and checks each outcome on the
 * window, in its log or on the server itself. A new server process is started only when none is
 * running. Before each test, init() reloads the zones, clears the stored settings and builds new
 * windows. The tests then connect, act through widgets or the worker's queue methods, and wait for
 * the worker's answer before comparing. Server-side checks go through dig or a zone listing, so a
 * window that merely shows the expected text does not pass them.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "gui/ModalAnswer.h"
#include "model/TDataValues.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for a wait. The QTRY macros go on as soon as their condition holds,
// so a generous value costs time only when a test fails.
constexpr int Timeout = 30000;

const QString ExampleCom =
    uR"($TTL 3600
@     IN SOA  ns1.example.com. hostmaster.example.com. 2024010101 10800 3600 604800 3600
@     IN NS   ns1.example.com.
ns1   IN A    192.0.2.1
www   IN A    192.0.2.10
@     IN MX   10 mail.example.com.
mail  IN A    192.0.2.20
@     IN TXT  "hello world"
atma  IN TYPE34 \# 13 01333538343030313233343536
)"_s;

// Takes the zone name without its final dot and adds the dot itself: "example.net" gives
// "ns1.example.net." in the SOA and NS lines. A name passed with a dot would end in two.
QString smallZone(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s;
}

}  // namespace

// The main window with its worker and the real component, against a private PowerDNS server on 127.0.0.1.
class TestE2eMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() and cleanupTestCase() once around the whole run, and init() and
    // cleanup() around each test function, or around each data row where a test has them.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test runs these slots in the order of declaration. As init() rebuilds zones, settings and
    // windows, a test does not depend on what an earlier one left behind and can be run alone.
    void connectListsGroupZeroWithImages();
    void refreshListsGroupFive();
    void selectPrimaryAndSecondaryZone();
    void recordRowsAndFieldCaptions();
    void saveRecordTtlCommentAndData();
    void emptyTtlLogsConversionErrorAndKeepsChange();
    void saveAtmaUnchangedKeepsItsData();
    void removeRecord();
    void saveZoneSettings();
    // The _data suffix ties this slot to removeZoneAsksFirst(): Qt Test runs it first to fill the
    // table and does not count it as a test.
    void removeZoneAsksFirst_data();
    void removeZoneAsksFirst();
    void createZoneThroughQueue();
    void secondaryZoneRefusesChanges();
    void refusedSaveLosesNothing();
    void exitWhileWorkerWaitsForServer();
    // Stops the server: keep it last; init() starts a new one for any test after it.
    void serverThatStopsGivesNotConnectedMessages();

private:
    // The form belongs to m_windows, so the reference is good only between init() and cleanup().
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // Built anew on each call around the current form, so no driver outlives the windows of its
    // test.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    bool resetZones();
    void openRecord(const QString& name, const QString& type);

    // Kept from test to test. Declared before m_windows, it is also destroyed after it, so the
    // windows never outlast their server.
    std::unique_ptr<PdnsServer> m_server;
    // Replaced for each test by init() and dropped by cleanup().
    std::unique_ptr<AppWindows> m_windows;
};

// The component is registered before init() builds the first window, and stays registered for the
// whole run.
void TestE2eMainWindow::initTestCase() {
    component::registerPowerDnsComponent();
}

// cleanup() has already destroyed the last windows here, so nothing of the application is alive
// when the component is unregistered and the server goes.
void TestE2eMainWindow::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

// The order matters: the zones need a running server, and the settings are cleared before the
// windows are built, so the windows cannot pick up values left by an earlier test.
void TestE2eMainWindow::init() {
    // True for the first test, and again after a test that stopped the server.
    if (!m_server || !m_server->isRunning()) {
        m_server = std::make_unique<PdnsServer>();
        QString error;
        // A failed check leaves init() at once, and Qt Test then does not run the test function.
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }
    QVERIFY(resetZones());
    PrivateSettings::clear();  // every test starts as on a first start
    m_windows = std::make_unique<AppWindows>();
    driver().show();
}

// Runs after a failed test too, so the windows of one test do not reach the next. The server is
// left running for reuse.
void TestE2eMainWindow::cleanup() {
    m_windows.reset();
}

bool TestE2eMainWindow::resetZones() {
    // Zones that tests create or change in ways a reload does not undo are dropped and made anew.
    for (const QString& zone : {u"new.example"_s, u"secondary.example.com"_s}) {
        // The result is ignored on purpose: on a first run these zones do not exist yet, and there
        // is nothing to delete.
        m_server->pdnsutil({u"delete-zone"_s, zone});
    }
    QString error;
    // The && chain stops at the first failure, so error still holds the message of the step that
    // failed. Three zones are made without a group and two with group "5"; the tests rely on those
    // counts.
    const bool loaded = m_server->loadZone(u"example.com"_s, ExampleCom, {}, &error) &&
                        m_server->loadZone(u"example.net"_s, smallZone(u"example.net"_s), {}, &error) &&
                        m_server->loadZone(u"five.example.org"_s, smallZone(u"five.example.org"_s), u"5"_s, &error) &&
                        m_server->loadZone(u"five2.example.org"_s, smallZone(u"five2.example.org"_s), u"5"_s, &error) &&
                        m_server->createSecondaryZone(u"secondary.example.com"_s, u"127.0.0.2"_s, {}, &error);
    if (!loaded) {
        qWarning() << error;
    }
    return loaded;
}

// Selects a record and waits until its fields are shown. A failed check returns from this helper
// only: the test is marked as failed, but the calling test function goes on with its next line.
void TestE2eMainWindow::openRecord(const QString& name, const QString& type) {
    const int row = driver().findRecord(name, type);
    QVERIFY2(row >= 0, qPrintable(name + u' ' + type));
    // Empties the field list first. Otherwise the wait below could be met at once by the fields of
    // the record opened before.
    frm().setFieldRows({});
    driver().clickRecordRow(row);
    QTRY_VERIFY_WITH_TIMEOUT(!driver().fieldRows().isEmpty(), Timeout);
}

void TestE2eMainWindow::connectListsGroupZeroWithImages() {
    // Three is the number of zones that resetZones() makes without a group; the two zones of group
    // 5 must not appear.
    driver().connectAndCount(*m_server, 3, Timeout);
    QStringList nodes = driver().zoneNodes();
    // Sorted because the order of the nodes is not what is tested here.
    nodes.sort();
    QCOMPARE(nodes, QStringList({u"example.com"_s, u"example.net"_s, u"secondary.example.com"_s}));
    QCOMPARE(driver().zoneImage(u"example.com"_s), 0);
    QCOMPARE(driver().zoneImage(u"example.net"_s), 0);
    // The secondary zone has image 1 where the two primary zones have image 0.
    QCOMPARE(driver().zoneImage(u"secondary.example.com"_s), 1);
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u"   Connected   "_s);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   3   "_s);
    QVERIFY(control<QWidget>(frm(), "pnlBody")->isEnabled());
}

void TestE2eMainWindow::refreshListsGroupFive() {
    driver().connectAndCount(*m_server, 3, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"5"_s);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    // Comparing the whole list, not just looking for the message, also fails if anything else was
    // logged.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Found zones: 2"_s}), Timeout);
    // Waited for separately, as the log line alone does not prove that the tree has been refilled.
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 2, Timeout);
    QStringList nodes = driver().zoneNodes();
    nodes.sort();
    QCOMPARE(nodes, QStringList({u"five.example.org"_s, u"five2.example.org"_s}));
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   2   "_s);
}

void TestE2eMainWindow::selectPrimaryAndSecondaryZone() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    QCOMPARE(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"no"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), QString());
    // The minimum TTL is the last number of the SOA line in ExampleCom.
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneMinTTL")->text(), u"3600"_s);
    QCOMPARE(driver().recordCell(0, RecordListModel::TypeColumn), u"SOA"_s);
    QVERIFY(driver().findRecord(u"www.example.com"_s, u"A"_s) >= 0);

    // Rows of example.com are removed before the switch, so they do not remain from the first
    // selection.
    frm().setRecordRows({});
    QVERIFY(driver().clickZone(u"secondary.example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), u"127.0.0.2"_s);
    // Selecting either kind of zone is expected to log nothing.
    QVERIFY(driver().logMessages().isEmpty());
}

void TestE2eMainWindow::recordRowsAndFieldCaptions() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    const int mx = driver().findRecord(u"example.com"_s, u"MX"_s);
    QVERIFY(mx >= 0);
    // The list joins the data fields with a comma and shows the host without its final dot, while
    // dig prints the same record as "10 mail.example.com.".
    QCOMPARE(driver().recordCell(mx, RecordListModel::DataColumn), u"10,mail.example.com"_s);

    openRecord(u"example.com"_s, u"MX"_s);
    QCOMPARE(driver().fieldRows(),
             QList<IMainView::FieldRow>({{u"Preference value (0-32767)"_s, u"10"_s},
                                         {u"Mail server host name (FQDN)"_s, u"mail.example.com"_s}}));
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"3600"_s);

    openRecord(u"atma.example.com"_s, u"ATMA"_s);
    QCOMPARE(driver().fieldRows().size(), 2);
    QCOMPARE(driver().fieldRows().at(0), IMainView::FieldRow(u"ATM address format (0=AESA, 1=E164)"_s, u"1"_s));
    QCOMPARE(driver().fieldRows().at(1).second, u"358400123456"_s);
}

void TestE2eMainWindow::saveRecordTtlCommentAndData() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    openRecord(u"www.example.com"_s, u"A"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"1234"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecComments"), u"web server"_s);
    // Field 0 is the only data field of an A record, its address.
    driver().setFieldValue(0, u"192.0.2.99"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);

    QCOMPARE(m_server->dig(u"www.example.com"_s, u"A"_s), QStringList({u"192.0.2.99"_s}));
    // dig as used here compares only the data, so the new TTL of 1234 is looked up in the full
    // zone listing.
    const QStringList all = m_server->digAxfrOrList(u"example.com"_s);
    QVERIFY2(all.contains(u"www.example.com. 1234 IN A 192.0.2.99"_s), qPrintable(all.join(u'\n')));

    // Loaded again from the server, the record shows what was saved, comment included.
    driver().openZone(u"example.com"_s, Timeout);
    openRecord(u"www.example.com"_s, u"A"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"1234"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecComments")->text(), u"web server"_s);
    QCOMPARE(driver().fieldRows().at(0).second, u"192.0.2.99"_s);
}

void TestE2eMainWindow::emptyTtlLogsConversionErrorAndKeepsChange() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    openRecord(u"www.example.com"_s, u"A"_s);
    // An empty text cannot be converted to a number, so the save must stop before anything is
    // sent; the dig below still finds the old address.
    control<QLineEdit>(frm(), "edtRecTTL")->clear();
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"'' is not a valid integer value"_s}), Timeout);
    QCOMPARE(m_server->dig(u"www.example.com"_s, u"A"_s), QStringList({u"192.0.2.10"_s}));

    // The record stays marked modified: the next save of its zone sends it with its old TTL.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneComments"), u"zone saved after a failed record save"_s);
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    // The log is not emptied between the two saves: the conversion error stays at index 0 and the
    // zone message follows at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    QCOMPARE(driver().logMessages().at(1), u"Zone [example.com] has been updated"_s);
    QVERIFY(m_server->digAxfrOrList(u"example.com"_s).contains(u"www.example.com. 3600 IN A 192.0.2.10"_s));
}

void TestE2eMainWindow::saveAtmaUnchangedKeepsItsData() {
    // Taken from the server before the window touches the record. The test thus compares two
    // answers of the same form and needs no fixed text for the expected data.
    const QStringList before = m_server->dig(u"atma.example.com"_s, u"TYPE34"_s);
    QVERIFY(!before.isEmpty());
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    openRecord(u"atma.example.com"_s, u"ATMA"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
    QCOMPARE(m_server->dig(u"atma.example.com"_s, u"TYPE34"_s), before);
}

void TestE2eMainWindow::removeRecord() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    // Counted before the removal, so the check below holds however many rows the zone has.
    const int rows = driver().recordCount();
    openRecord(u"www.example.com"_s, u"A"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(driver().recordCount(), rows - 1);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"A"_s), -1);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), QString());
    // After a removal the comment field holds one space, whereas the TTL field is really empty.
    QCOMPARE(control<QLineEdit>(frm(), "edtRecComments")->text(), u" "_s);
    QVERIFY(driver().fieldRows().isEmpty());
    QCOMPARE(m_server->dig(u"www.example.com"_s, u"A"_s), QStringList());
    // A neighbouring A record must survive, which shows that the removal did not take more than
    // the chosen one.
    QCOMPARE(m_server->dig(u"mail.example.com"_s, u"A"_s), QStringList({u"192.0.2.20"_s}));
}

void TestE2eMainWindow::saveZoneSettings() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneDefTTL"), u"7200"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneMinTTL"), u"300"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneComments"), u"main zone"_s);
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Zone [example.com] has been updated"_s}), Timeout);
    const QStringList soa = m_server->dig(u"example.com"_s, u"SOA"_s);
    QCOMPARE(soa.size(), 1);
    // Section -1 is the text after the last space, which in an SOA answer is the minimum TTL. The
    // fixture starts with 3600, so 300 can only come from this save.
    QCOMPARE(soa.first().section(u' ', -1), u"300"_s);

    // Blanks the settings on the window, so the values checked below come from the reload and not
    // from what was typed above.
    frm().showZoneSettings({});
    driver().openZone(u"example.com"_s, Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneDefTTL")->text(), u"7200"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneMinTTL")->text(), u"300"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneComments")->text(), u"main zone"_s);
}

void TestE2eMainWindow::removeZoneAsksFirst_data() {
    // Each row runs the test once with its own init() and cleanup(), so the removal under "Yes"
    // does not affect "No".
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestE2eMainWindow::removeZoneAsksFirst() {
    QFETCH(bool, confirm);
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.net"_s, Timeout);
    // Set up before the click, so that the answer is ready when the question appears.
    ModalAnswer answer(confirm ? QMessageBox::Yes : QMessageBox::No);
    driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen().shown, Timeout);
    QCOMPARE(answer.seen().text, u"Please confirm remove zone: example.net"_s);
    if (confirm) {
        QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 2, Timeout);
        QVERIFY(!driver().zoneNodes().contains(u"example.net"_s));
        // After a removal the count is shown without padding, unlike the "   3   " that follows a
        // connect.
        QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"2"_s);
        QCOMPARE(driver().recordCount(), 0);
        QCOMPARE(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"..."_s);
        QCOMPARE(m_server->dig(u"example.net"_s, u"SOA"_s), QStringList());
    } else {
        // Served requests are answered in order: once a refresh has answered, a removal would have been served.
        control<QAction>(frm(), "mnuFileRefresh")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Found zones: 3"_s}), Timeout);
        QCOMPARE(m_server->dig(u"example.net"_s, u"SOA"_s).size(), 1);
    }
    // Holds for both answers: neither a confirmed nor a declined removal may leave a message with
    // these words in the log.
    QVERIFY(!driver().logMessages().join(u'\n').contains(u"remove zone"_s));
}

void TestE2eMainWindow::createZoneThroughQueue() {
    driver().connectAndCount(*m_server, 3, Timeout);
    // Calls the worker's queue directly with a zone name and an IP address, without going through
    // a dialog.
    frm().dnsThread().QueueZoneCreate(u"new.example"_s, u"127.0.0.9"_s);
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 4, Timeout);
    QCOMPARE(driver().zoneNodes().last(), u"new.example"_s);
    // Nodes count from 0, so the fourth one, just added at the end, has index 3 and is expected to
    // be selected.
    QCOMPARE(frm().selectedZoneNode(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(u"new.example"_s, u"SOA"_s) >= 0, Timeout);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   4   "_s);
    QCOMPARE(m_server->dig(u"new.example"_s, u"SOA"_s).size(), 1);
    // The name server is derived from the zone name, and the IP address passed above becomes its A
    // record.
    QCOMPARE(m_server->dig(u"new.example"_s, u"NS"_s), QStringList({u"ns1.new.example."_s}));
    QCOMPARE(m_server->dig(u"ns1.new.example"_s, u"A"_s), QStringList({u"127.0.0.9"_s}));
    QVERIFY(driver().logMessages().isEmpty());
}

void TestE2eMainWindow::secondaryZoneRefusesChanges() {
    driver().connectAndCount(*m_server, 3, Timeout);
    // The wait for this zone uses the " YES " label and not its records, as openZone() is not used
    // here.
    frm().setRecordRows({});
    QVERIFY(driver().clickZone(u"secondary.example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);

    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 1, Timeout);
    // Only the start of the message is fixed; the reason that follows is left open. A failure
    // prints the full text.
    QVERIFY2(driver().logMessages().at(0).startsWith(u"Error update zone: secondary.example.com."_s),
             qPrintable(driver().logMessages().at(0)));

    TDataValues values;
    values[0] = u"192.0.2.50"_s;
    // No zone is passed, so the record goes to the selected one. The relative name "host" would
    // have become host.secondary.example.com, the name that the dig below must not find.
    frm().dnsThread().QueueRecordCreate(u"host"_s, u"A"_s, values);
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    QVERIFY2(driver().logMessages().at(1).contains(u"secondary zone secondary.example.com"_s),
             qPrintable(driver().logMessages().at(1)));
    QCOMPARE(m_server->dig(u"host.secondary.example.com"_s, u"A"_s), QStringList());
}

void TestE2eMainWindow::refusedSaveLosesNothing() {
    driver().connectAndCount(*m_server, 3, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    openRecord(u"example.com"_s, u"MX"_s);
    driver().setFieldValue(0, u"not-a-number"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 1, Timeout);
    // The wording of the refusal is left open. It must be a message with some text and must not
    // claim success.
    QVERIFY(driver().logMessages().at(0) != u"Record has been saved."_s);
    QVERIFY(!driver().logMessages().at(0).isEmpty());
    // The old preference is still served, so the refused save did not remove or damage the record
    // on the server.
    QCOMPARE(m_server->dig(u"example.com"_s, u"MX"_s), QStringList({u"10 mail.example.com."_s}));

    // Corrected, the same row saves; nothing of the earlier edit was lost on the way.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecComments"), u"mail relay"_s);
    driver().setFieldValue(0, u"15"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    // The refusal remains at index 0, so the success message of the second save is at index 1.
    QCOMPARE(driver().logMessages().at(1), u"Record has been saved."_s);
    QCOMPARE(m_server->dig(u"example.com"_s, u"MX"_s), QStringList({u"15 mail.example.com."_s}));
}

void TestE2eMainWindow::exitWhileWorkerWaitsForServer() {
    driver().connectAndCount(*m_server, 3, Timeout);
    m_server->suspend();  // accepts connections, never answers
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTest::qWait(1000);  // within a pass the worker is then inside its server call
    QElapsedTimer clock;
    clock.start();
    control<QAction>(frm(), "mnuFileExit")->trigger();
    // Exit hides the window right away, while the worker may still be waiting for the server.
    QVERIFY(!frm().isVisible());
    frm().stopWorker();  // the stop request ends the waiting server call
    // Checked while the server is still suspended, so the worker cannot have ended because an
    // answer arrived.
    QVERIFY(frm().dnsThread().Finished());
    // The time is only reported, not compared with a limit, and so cannot fail the test on a slow
    // machine.
    qInfo("worker ended %lld ms after Exit", static_cast<long long>(clock.elapsed()));
    // The server is shared with the tests that follow, and they need it to answer again.
    m_server->resume();
}

void TestE2eMainWindow::serverThatStopsGivesNotConnectedMessages() {
    // The connection is made while the server still runs; the test is about losing it, not about
    // failing to connect.
    driver().connectAndCount(*m_server, 3, Timeout);
    m_server->stop();
    // A zone load reports the failure alone; the zone-list query of a refresh finds the connection lost.
    QVERIFY(driver().clickZone(u"example.com"_s));
    // Each step adds exactly one message and is waited for before the next begins. That keeps the
    // order fixed, so each message can be read by its index.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 1, Timeout);
    QVERIFY2(driver().logMessages().at(0).startsWith(u"Unable to connect"_s), qPrintable(driver().logMessages().at(0)));
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    QVERIFY2(driver().logMessages().at(1).contains(u"Unable to connect"_s), qPrintable(driver().logMessages().at(1)));

    // From here on the connection is known to be lost, and each request is refused with this same
    // ending after its own "Try ..." text.
    const QString tail = u": Tool has been disconnected. Please try connect."_s;
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 3, Timeout);
    QCOMPARE(driver().logMessages().at(2), u"Try get zone"_s + tail);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 4, Timeout);
    QCOMPARE(driver().logMessages().at(3), u"Try refresh list zones"_s + tail);
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 5, Timeout);
    QCOMPARE(driver().logMessages().at(4), u"Try update zone"_s + tail);
    // A request queued directly is refused in the same way as one started from a widget.
    frm().dnsThread().QueueZoneCreate(u"late.example"_s, u"127.0.0.9"_s);
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 6, Timeout);
    QCOMPARE(driver().logMessages().at(5), u"Try create zone"_s + tail);
    // The window keeps its connected look until the user disconnects.
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u"   Connected   "_s);
}

// Supplies main(), which creates the application object and runs the test slots. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestE2eMainWindow)
#include "support/Controls.h"
#include "tst_e2e_mainwindow.moc"
