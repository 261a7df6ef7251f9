/*
 * Drives the main window as a user would, against a fake DNS server component in the same process.
 * init() fills the fake with a small set of zones and then builds the application's windows, whose
 * worker thread serves the requests and reports to the log, the zone tree and the record list.
 * Since answers come from that thread, the tests poll for a result. To show that nothing was asked
 * of the server, they pass a barrier, two requests sent and answered in turn, and then look at the
 * log and at the calls the fake has counted. ModalAnswer and DialogAnswer objects are set up
 * before the action that opens a box, because such a box blocks until it is answered.
 */
#include "DialogAnswer.h"
#include "ModalAnswer.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/ApplicationErrorBox.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/startup/StartGeometry.h"
#include "app/startup/WindowSettings.h"
#include "dialogs/DataNameHints.h"
#include "dialogs/TFrmAddRec.h"
#include "fakes/FakeComponent.h"
#include "platform/LinkLauncher.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, the upper limit for the polling macros and for the driver's own waits. A check
// that passes early does not use it up.
constexpr int Timeout = 15000;

// The server box takes an IP address and no host name (connectRefused), so the tests connect to
// this one.
const QString Loopback = u"127.0.0.1"_s;
// The worker's line for a refresh without a connection. The group id test also looks for it as the
// trace of a request that should not have been made.
const QString NotConnectedRefresh = u"Try refresh list zones: Tool has been disconnected. Please try connect."_s;

}  // namespace

// Both members are made anew for each test and each data row, so no test depends on zones,
// settings or edits left by another.
class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startLooksAsDesigned();
    void startLayoutHasDesignedSizes();
    void bodyIgnoresClicksWhileDisconnected();
    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void connectRefused_data();
    void connectRefused();
    void refreshListsGroupAndLaterConnectsKeepIt();
    void refreshWhileDisconnected();
    void groupIdThatIsNoIntegerShowsErrorBox_data();
    void groupIdThatIsNoIntegerShowsErrorBox();
    void logLineStamp_data();
    void logLineStamp();
    void logMsgAppendsMessageUnchanged();
    void errorBoxTextEndsWithFullStop_data();
    void errorBoxTextEndsWithFullStop();
    void zoneClicksAndKeysLoadZone();
    void removeRecordIgnoresSoaRow();
    void deleteZoneAsksFirst_data();
    void deleteZoneAsksFirst();
    void deleteZoneWithoutSelectionAsksNothing();
    void fieldEditorKeysAreFixed();
    void rowsNeverOutliveTheirRecords_data();
    void rowsNeverOutliveTheirRecords();
    void digitsOnlyBoxes_data();
    void digitsOnlyBoxes();
    void largeRecordListKeepsColumns();
    void windowFitsAtEverySize_data();
    void windowFitsAtEverySize();
    void logPaneKeepsItsHeight();
    void newLogLinesScrollIntoView();
    void statusLinkOpensItsCaption();
    void aboutOpensModally();
    void exitClosesAndStopsWorker();
    void closeBoxStopsWorker();
    void addToSecondaryZoneIsRefusedInTheBar();
    void messageBarGoesAtTheNextAction_data();
    void messageBarGoesAtTheNextAction();
    void duplicateFillsTheAddDialog();
    void fieldEditorShowsStoredNamesAndAsksOnSave_data();
    void fieldEditorShowsStoredNamesAndAsksOnSave();

    void findBoxDownLoadsFirstRow();
    void enterTakesTheKeyboardIntoTheFields();
    void findHidingTheEditedRecord_data();
    void findHidingTheEditedRecord();
    void removeKeySaysWhyNothingIsRemoved_data();
    void removeKeySaysWhyNothingIsRemoved();
    void recordListMenuActsOnHighlightedRecord();
    void copyGivesMasterFileLine_data();
    void copyGivesMasterFileLine();
    void ctrlQQuitsThroughTheEditQuestion_data();
    void ctrlQQuitsThroughTheEditQuestion();
    void targetButtonsFollowTheHighlight();
    void ctrlClickOnTheHighlightEmptiesTheEditor_data();
    void ctrlClickOnTheHighlightEmptiesTheEditor();
    void zoneFilterHidesRowsAndDownEntersTree();
    void zoneFilterKeepsHighlightedZoneLoaded();
    void zoneFilterOnThousandsOfZonesHidesRows();
    void startSizeFitsTheScreen();
    void soaFieldsShowWithoutScrolling_data();
    void soaFieldsShowWithoutScrolling();

private:
    // Clicks example.com itself before it looks for the record, so it needs a connection but no
    // open zone. The openRecord() of the driver is used once the zone is open.
    void openRecord(const QString& name, const QString& type);
    // Looks the window up through m_windows on each call. A reference kept across a reset of
    // m_windows would dangle; soaFieldsShowWithoutScrolling() replaces the windows half-way.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // A new driver for each call. markZoneNodes() and zoneNodesRefilled() thus run on different
    // driver objects.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void connectToFake();
    void openExampleZone();
    // For keys that depend on focus and shortcuts. Where neither matters, the tests send the key
    // straight to the widget.
    void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void openContextMenuOnRow(int row) const;
    // Needs a connection, and the number of zones in the group listed last: 2 for the zones of
    // init() in group 0.
    void refreshBarrier(int expectedZones);
    void disconnectBarrier();

    // The test's own hold on the fake, for adding zones and reading its call counts from the test
    // thread.
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

void TestFrmMain::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    // The fake has to be in place before AppWindows is built, since the window brings the worker
    // that uses it.
    m_fake = FakeComponent::install();
    m_fake->addZone(u"example.com"_s);
    // With the A and MX records below, example.com has four records, the count that many tests
    // wait for.
    m_fake->addSoaAndNs(u"example.com"_s);
    m_fake->addRecord(u"example.com"_s, u"www.example.com"_s, u"A"_s, 3600, {}, {u"192.0.2.10"_s});
    m_fake->addRecord(u"example.com"_s, u"example.com"_s, u"MX"_s, 3600, {}, {u"10"_s, u"mail.example.com"_s});
    // A secondary zone without records and with the address of its primary server. The tests that
    // load it wait for the label " YES ", since its record count stays 0.
    m_fake->addZone(u"secondary.example.com"_s, 0, true, u"127.0.0.2"_s);
    // In group 5, so a list of group 0 shows two zones and not three.
    m_fake->addZone(u"five.example.org"_s, 5);
    PrivateSettings::clear();  // every test starts as on a first start
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
}

void TestFrmMain::cleanup() {
    // The windows go first: their worker may still be using the fake that is taken away next.
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
    // Drops the launcher of statusLinkOpensItsCaption(), which holds a reference to a local
    // variable. Done here, it also happens when that test stops at a failed check.
    platform::LinkLauncher::setLauncherForTests({});
}

// The Disconnect button is enabled once the connection stands. The log is then emptied of the
// connect and zone count lines, so that a test can compare the whole log with what it caused
// itself.
void TestFrmMain::connectToFake() {
    driver().connectTo(Loopback, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    driver().clearLog();
}

void TestFrmMain::openExampleZone() {
    connectToFake();
    driver().openZone(u"example.com"_s, Timeout);
    // The SOA, NS, A and MX records of init().
    QCOMPARE(driver().recordCount(), 4);
}

// A key as the user presses it: to the control that has the focus, shortcuts included.
void TestFrmMain::pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) const {
    frm().activateWindow();  // a message box that closed may have left no window active
    QTRY_VERIFY_WITH_TIMEOUT(frm().isActiveWindow(), Timeout);
    // Set after the window is active: in an inactive window the focus would merely be remembered
    // for later.
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// A right click on the row as a mouse gives it: the press highlights the row, the menu event follows.
void TestFrmMain::openContextMenuOnRow(int row) const {
    QWidget* viewport = control<RecordListView>(frm(), "lvRecords")->viewport();
    const QPoint position =
        control<RecordListView>(frm(), "lvRecords")->visualRect(driver().records()->index(row, 0)).center();
    QTest::mousePress(viewport, Qt::RightButton, {}, position);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
    // The mouse events of the test library bring no menu event with them, so it is sent by hand.
    // It has the place twice, in the viewport for finding the row and on the screen for the menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &menuEvent);
}

// Two refreshes, each waited for until its tree fill: whatever was raised before the first has been served by the
// time the second has answered, so its absence from the log means it was never raised.
void TestFrmMain::refreshBarrier(int expectedZones) {
    const QString found = u"Found zones: "_s + QString::number(expectedZones);
    for (int round = 1; round <= 2; ++round) {
        // The number of lines so far is the base, so the wait is for one new line and not for one
        // that an earlier refresh left.
        const int before = driver().countLog(found);
        // The count is logged before the tree is filled. Marking the present nodes lets the second
        // wait see that they have been replaced.
        driver().markZoneNodes();
        control<QAction>(frm(), "mnuFileRefresh")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(found), before + 1, Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodesRefilled(), Timeout);
    }
}

// The barrier for tests without a connection, where a refresh would add a line of its own. It
// works on two disconnect requests, each answered by one log line. Before a first connect the
// server name in that line is empty.
void TestFrmMain::disconnectBarrier() {
    // Taken from the worker, which has the server of the last connect, and not from the edit box,
    // which may hold another text by now.
    const QString line = u"Disconnected from "_s + frm().dnsThread().ConnServer;
    const int before = driver().countLog(line);
    control<QPushButton>(frm(), "btnConnDisconnect")
        ->setEnabled(true);  // the barrier needs the request even in the disconnected look
    control<QPushButton>(frm(), "btnConnDisconnect")->click();
    QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(line), before + 1, Timeout);
    // The answer to the first request has disabled the button again, and click() on a disabled
    // button does nothing.
    control<QPushButton>(frm(), "btnConnDisconnect")->setEnabled(true);
    control<QPushButton>(frm(), "btnConnDisconnect")->click();
    QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(line), before + 2, Timeout);
}

// Checks the window before a first connect: captions, colours, object names and menus. Captions
// are compared with their blanks and ampersands, so a change of padding or of an access key shows
// up here.
void TestFrmMain::startLooksAsDesigned() {
    QCOMPARE(frm().windowTitle(), u"Varnel Client"_s);
    QVERIFY(!control<QWidget>(frm(), "pnlBody")->isEnabled());
    QVERIFY(!control<QLineEdit>(frm(), "edtGroupId")->isEnabled());
    QVERIFY(control<QPushButton>(frm(), "btnConnConnect")->isEnabled());
    QVERIFY(!control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled());
    // One blank on each side at the start. After a connect or disconnect the worker's captions
    // have three, which tells the first look from a later one.
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u" Disconnected "_s);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u" 0 "_s);
    QCOMPARE(control<QLabel>(frm(), "lblConnServer")->text(), u"   Server:   "_s);
    QCOMPARE(control<QLabel>(frm(), "lblConnPort")->text(), u"  Port: "_s);
    QCOMPARE(control<QLabel>(frm(), "lblConnPass")->text(), u"   Password:   "_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), u"192.168.10.2"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), u"8053"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), QString());
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->echoMode(), QLineEdit::Password);
    // The character that hides the password is a matter of the style. The style is asked as the
    // box would ask it when painting, and has to answer with the code of an asterisk.
    QStyleOptionFrame option;
    option.initFrom(control<QLineEdit>(frm(), "edtConnPass"));
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")
                 ->style()
                 ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, control<QLineEdit>(frm(), "edtConnPass")),
             int(u'*'));
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"0"_s);
    QCOMPARE(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"..."_s);
    QVERIFY(control<QLabel>(frm(), "lblZoneSecondary")->font().bold());
    QVERIFY(control<QLineEdit>(frm(), "edtZonePrimaryIP")->isReadOnly());
    // Three groups of colours: the zone's boxes that can be edited, the read-only address of the
    // primary server, and the boxes of the record.
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneDefTTL")->palette().color(QPalette::Base), QColor(223, 223, 255));
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneMinTTL")->palette().color(QPalette::Base), QColor(223, 223, 255));
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneComments")->palette().color(QPalette::Base), QColor(223, 223, 255));
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->palette().color(QPalette::Base), QColor(221, 255, 238));
    QCOMPARE(control<QLineEdit>(frm(), "edtRecComments")->palette().color(QPalette::Base), QColor(221, 255, 238));
    QVERIFY(control<QPlainTextEdit>(frm(), "memLog")->isReadOnly());
    QCOMPARE(control<QPlainTextEdit>(frm(), "memLog")->toPlainText(), QString());
    QCOMPARE(control<QLabel>(frm(), "lblStatus")->font().underline(), true);
    QCOMPARE(control<QLabel>(frm(), "lblStatus")->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Object name and caption in one string, split at the equals sign: "btnZoneSave=&Save zone"
    // gives the name btnZoneSave and the caption "&Save zone".
    const QStringList buttons = {u"btnConnConnect=&Connect"_s, u"btnConnDisconnect=&Disconnect"_s,
                                 u"btnZoneCreate=&Create"_s,   u"btnZoneRemove=&Delete"_s,
                                 u"btnZoneSave=&Save zone"_s,  u"btnRecordAdd=&Add"_s,
                                 u"btnRecordSave=&Save"_s,     u"btnRecordRemove=&Remove"_s};
    for (const QString& entry : buttons) {
        const QString name = entry.section(u'=', 0, 0);
        auto* button = frm().findChild<QPushButton*>(name);
        QVERIFY2(button != nullptr, qPrintable(name));
        QCOMPARE(button->text(), entry.section(u'=', 1));
    }
    // Just the presence of these names is checked. Other tests and the driver find the widgets by
    // them, so a renamed one breaks more than this list.
    const QStringList named = {
        u"pnlConnection"_s,    u"pnlBody"_s,          u"pnlZones"_s,          u"tvZones"_s,
        u"pnlZonesControls"_s, u"splZones"_s,         u"pnlZone"_s,           u"pnlRecords"_s,
        u"pnlZoneInfo"_s,      u"lvRecords"_s,        u"splZone"_s,           u"pnlRecordData"_s,
        u"pnlRecordInfo"_s,    u"vleRecData"_s,       u"pnlControlRecords"_s, u"splLog"_s,
        u"pnlLog"_s,           u"memLog"_s,           u"pnlStatus"_s,         u"lblStatusConnect"_s,
        u"bevStatusConnect"_s, u"lblStatusZones"_s,   u"bevStatus"_s,         u"lblStatus"_s,
        u"mnuMain"_s,          u"edtZoneDefTTL"_s,    u"edtZoneMinTTL"_s,     u"edtZoneComments"_s,
        u"lblZoneSecondary"_s, u"edtZonePrimaryIP"_s, u"lblRecTTL"_s,         u"edtRecTTL"_s,
        u"lblRecComments"_s,   u"edtRecComments"_s,   u"edtGroupId"_s,        u"edtZoneFilter"_s,
        u"lblStatusMessage"_s};
    for (const QString& name : named) {
        QVERIFY2(frm().findChild<QWidget*>(name) != nullptr, qPrintable(name));
    }

    const QList<QAction*> menus = frm().menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus.at(0)->text(), u"&File"_s);
    QCOMPARE(menus.at(1)->text(), u"&Edit"_s);
    QCOMPARE(menus.at(2)->text(), u"&Help"_s);
    const QList<QAction*> fileItems = menus.at(0)->menu()->actions();
    // A new window first; Refresh and Exit as designed; zone export and import, the zone's DNSSEC, the search over
    // every zone, then the saved server profiles and the CA file items for secure connections, between them.
    QStringList fileLayout;
    // Separators become "-" and keep their place in the list, so the positions used below count
    // them too: Refresh is 2, the search 12 and Exit 18.
    for (const QAction* item : fileItems) {
        fileLayout << (item->isSeparator() ? u"-"_s : item->objectName());
    }
    QCOMPARE(fileLayout,
             (QStringList{u"actNewWindow"_s, u"-"_s, u"mnuFileRefresh"_s, u"-"_s, u"actZoneExport"_s,
                          u"actZoneImport"_s, u"-"_s, u"actZoneDnssec"_s, u"actZoneSign"_s, u"actZoneUnsign"_s,
                          u"actZoneRollover"_s, u"-"_s, u"actSearch"_s, u"-"_s, u"actServers"_s, u"mnuFileCaFile"_s,
                          u"mnuFileCaFileClear"_s, u"-"_s, u"mnuFileExit"_s}));
    QCOMPARE(fileItems.at(0)->text(), u"New Window"_s);
    QCOMPARE(fileItems.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(fileItems.at(2)->text(), u"&Refresh"_s);
    QCOMPARE(fileItems.at(4)->text(), u"&Export zone..."_s);
    QCOMPARE(fileItems.at(5)->text(), u"&Import zone file..."_s);
    QCOMPARE(fileItems.at(7)->text(), u"DNSSEC..."_s);
    QCOMPARE(fileItems.at(8)->text(), u"Sign zone..."_s);
    QCOMPARE(fileItems.at(9)->text(), u"Unsign zone..."_s);
    QCOMPARE(fileItems.at(10)->text(), u"Key rollover..."_s);
    QCOMPARE(fileItems.at(12)->text(), u"Search all zones..."_s);
    QCOMPARE(fileItems.at(14)->text(), u"Servers..."_s);
    QCOMPARE(fileItems.at(18)->text(), u"&Exit"_s);
    QCOMPARE(menus.at(2)->menu()->actions().size(), 1);
    QCOMPARE(menus.at(2)->menu()->actions().at(0)->text(), u"&About..."_s);
    // Edit: Undo and Redo of this window's changes (disabled while there is none), then the History window.
    QStringList editLayout;
    // Shortcuts are turned into text in the portable form, so the expected strings do not depend
    // on the platform or language.
    for (const QAction* item : menus.at(1)->menu()->actions()) {
        editLayout << (item->isSeparator() ? u"-"_s : item->objectName() + u'=' + item->shortcut().toString());
    }
    QCOMPARE(editLayout, (QStringList{u"actUndo=Ctrl+Z"_s, u"actRedo=Ctrl+Shift+Z"_s, u"-"_s, u"actHistory=Ctrl+H"_s}));
    QVERIFY(!menus.at(1)->menu()->actions().at(0)->isEnabled());
    QCOMPARE(fileItems.at(2)->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(fileItems.at(12)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QCOMPARE(fileItems.at(18)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Positions 3 to 11 and 13 to 17 of the File menu, and the Help menu. Left out are the new
    // window (0), Refresh (2), the search (12) and Exit (18), which have shortcuts, and the
    // separator at 1. An item added to the menu shifts these ranges.
    for (QAction* item : fileItems.mid(3, 9) + fileItems.mid(13, 5) + menus.at(2)->menu()->actions()) {
        QVERIFY(item->shortcut().isEmpty());
    }

    // One picture for primary zones and one for secondary zones, in this order:
    // connectAndDisconnect() expects 0 for the first and 1 for the second.
    QCOMPARE(frm().imgList().size(), 2);
    QCOMPARE(frm().imgList().at(0).pixmap(16, 16).size(), QSize(16, 16));
}

void TestFrmMain::startLayoutHasDesignedSizes() {
    // The start size depends on the screen (startSizeFitsTheScreen); the designed size is the smallest start size.
    frm().resize(772, 534 + frm().menuBar()->height());
    // The designed size is that of the central widget. The menu bar comes on top of it, which is
    // why its height was added to the window's.
    QTRY_COMPARE_WITH_TIMEOUT(frm().centralWidget()->size(), QSize(772, 534), Timeout);
    QCOMPARE(control<QWidget>(frm(), "pnlConnection")->height(), 32);
    QVERIFY(control<QLineEdit>(frm(), "edtConnServer")->height() <= 18);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->width(), 120);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->width(), 39);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->width(), 87);
    QCOMPARE(control<QWidget>(frm(), "pnlZones")->width(), 201);
    QCOMPARE(control<QSplitter>(frm(), "splZones")->handleWidth(), 4);
    QCOMPARE(control<QSplitter>(frm(), "splZone")->handleWidth(), 3);
    QCOMPARE(control<QSplitter>(frm(), "splLog")->handleWidth(), 3);
    // The panes change size when the handle is let go, not while it is dragged.
    QVERIFY(!control<QSplitter>(frm(), "splZone")->opaqueResize());
    QCOMPARE(control<QWidget>(frm(), "pnlZonesControls")->height(), 32);
    QCOMPARE(control<QWidget>(frm(), "pnlZoneInfo")->height(), 65);
    QCOMPARE(control<QWidget>(frm(), "pnlRecordInfo")->height(), 33);
    QCOMPARE(control<QWidget>(frm(), "pnlControlRecords")->height(), 32);
    QCOMPARE(control<QWidget>(frm(), "pnlLog")->height(), 41);
    QCOMPARE(control<QFrame>(frm(), "pnlStatus")->height(), 19);
    QCOMPARE(control<QTreeWidget>(frm(), "tvZones")->indentation(), 19);
    const QHeaderView* header = control<RecordListView>(frm(), "lvRecords")->header();
    // 250 for the name and 50 for the type make the 300 that is taken off the list's width for the
    // Data column, here and in the other column tests.
    QCOMPARE(header->sectionSize(0), 250);
    QCOMPARE(header->sectionSize(1), 50);
    // Data takes what the list's width leaves.
    QCOMPARE(header->sectionSize(2), control<RecordListView>(frm(), "lvRecords")->viewport()->width() - 300);
    QVERIFY(header->sectionSize(2) >= 250);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->headerData(1, Qt::Horizontal).toString(), u"Type"_s);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->headerData(2, Qt::Horizontal).toString(), u"Data"_s);
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->columnCount(), 2);
    QVERIFY(control<QTableWidget>(frm(), "vleRecData")->horizontalHeader()->isHidden());

    // Growing the window: only the tree, the record list, the field editor and the zone comments take up the
    // change.
    const int recordData = control<QWidget>(frm(), "pnlRecordData")->height();
    // The sizes before the growth. Both the list and the record pane must gain, and their gains
    // are added up below.
    const int list = control<RecordListView>(frm(), "lvRecords")->height();
    const int comments = control<QLineEdit>(frm(), "edtZoneComments")->width();
    frm().resize(frm().width() + 100, frm().height() + 80);
    // 100 more in width and 80 more in height than the designed size.
    QTRY_COMPARE_WITH_TIMEOUT(frm().centralWidget()->size(), QSize(872, 614), Timeout);
    QCOMPARE(control<QWidget>(frm(), "pnlConnection")->height(), 32);
    QCOMPARE(control<QWidget>(frm(), "pnlZones")->width(), 201);
    QCOMPARE(control<QWidget>(frm(), "pnlZoneInfo")->height(), 65);
    QCOMPARE(control<QWidget>(frm(), "pnlLog")->height(), 41);
    QCOMPARE(control<QFrame>(frm(), "pnlStatus")->height(), 19);
    QVERIFY(control<QWidget>(frm(), "pnlRecordData")->height() > recordData);
    QVERIFY(control<RecordListView>(frm(), "lvRecords")->height() > list);
    // How the two share the growth is left open, but together they must take the 80 pixels
    // exactly. A pane with a fixed height that grew would leave less for them.
    QCOMPARE(control<QWidget>(frm(), "pnlRecordData")->height() - recordData +
                 control<RecordListView>(frm(), "lvRecords")->height() - list,
             80);
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneComments")->width(), comments + 100);
}

// pnlBody is disabled without a connection, and its children with it, so these clicks must not get
// as far as a request.
void TestFrmMain::bodyIgnoresClicksWhileDisconnected() {
    QTest::mouseClick(control<QTreeWidget>(frm(), "tvZones")->viewport(), Qt::LeftButton);
    QTest::mouseClick(control<RecordListView>(frm(), "lvRecords")->viewport(), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(frm(), "btnZoneSave"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordSave"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordRemove"), Qt::LeftButton);
    disconnectBarrier();
    // Just the two lines of the barrier itself, without a server name because nothing was
    // connected. A request from one of the clicks would have been served before them.
    QCOMPARE(driver().logMessages(), QStringList({u"Disconnected from "_s, u"Disconnected from "_s}));
}

// An empty password has to connect as well, and reach the component as an empty one.
void TestFrmMain::connectAndDisconnect_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("with password") << u"s3cret key"_s;
    QTest::newRow("empty password") << QString();
}

void TestFrmMain::connectAndDisconnect() {
    QFETCH(QString, password);
    driver().connectTo(Loopback, u"8053"_s, password);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);

    // The whole log of a connect. With the exact comparison, a worker that logged anything more
    // would fail here.
    QCOMPARE(driver().logMessages(), QStringList({u"Try connect to 127.0.0.1:8053"_s, u"Found zones: 2"_s}));
    QVERIFY(control<QWidget>(frm(), "pnlBody")->isEnabled());
    QVERIFY(!control<QPushButton>(frm(), "btnConnConnect")->isEnabled());
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u"   Connected   "_s);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   2   "_s);
    // The zone of group 5 is missing, since the first connect lists group 0.
    QCOMPARE(driver().zoneNodes(), QStringList({u"example.com"_s, u"secondary.example.com"_s}));
    QCOMPARE(driver().zoneImage(u"example.com"_s), 0);
    QCOMPARE(driver().zoneImage(u"secondary.example.com"_s), 1);
    QCOMPARE(m_fake->initPassword(), password);
    QCOMPARE(m_fake->initPort(), 8053);
    // contains() is true for an empty text, so the check makes sense just for a password that has
    // characters.
    if (!password.isEmpty()) {
        QVERIFY(!control<QPlainTextEdit>(frm(), "memLog")->toPlainText().contains(password));
    }

    // A real mouse click and not a call of click(), so the button must also be visible and enabled
    // to react.
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnDisconnect"), Qt::LeftButton);
    // The line comes after the disconnected look.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().last(), u"Disconnected from 127.0.0.1"_s, Timeout);
    QVERIFY(control<QPushButton>(frm(), "btnConnConnect")->isEnabled());
    QVERIFY(!control<QWidget>(frm(), "pnlBody")->isEnabled());
    QVERIFY(!control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled());
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u"   Disconnected   "_s);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   0   "_s);
    // The tree is emptied together with the caption that counts the zones.
    QCOMPARE(control<QTreeWidget>(frm(), "tvZones")->topLevelItemCount(), 0);
}

// Three messages: for an address that is none, for a port that is no number, and for a number that
// is not allowed.
void TestFrmMain::connectRefused_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    const QString wrongIp = u"Wrong IP for connect to DNS server!"_s;
    const QString wrongPort = u"Wrong PORT for connect to DNS server! Please use only numbers."_s;
    const QString wrongValue = u"Wrong value PORT for connect to DNS server!"_s;
    QTest::newRow("host name") << u"dns.example.com"_s << u"8053"_s << wrongIp;
    // Both boxes are wrong here, and just the message about the address may come: the address is
    // checked first.
    QTest::newRow("bad address before bad port") << u"localhost"_s << u"abc"_s << wrongIp;
    QTest::newRow("port not a number") << Loopback << u"abc"_s << wrongPort;
    QTest::newRow("empty port") << Loopback << QString() << wrongPort;
    QTest::newRow("port 1") << Loopback << u"1"_s << wrongValue;
    QTest::newRow("port 0") << Loopback << u"0"_s << wrongValue;
    // Both ends of the port range are refused along with 0: 1 and 65535 get the same message.
    QTest::newRow("port 65535") << Loopback << u"65535"_s << wrongValue;
}

void TestFrmMain::connectRefused() {
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, message);
    driver().connectTo(server, port, u"key"_s);
    // Two lines are the end of the attempt: the line that announces it, then the reason for the
    // refusal.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    QCOMPARE(driver().logMessages(), QStringList({u"Try connect to "_s + server + u':' + port, message}));
    QVERIFY(!control<QWidget>(frm(), "pnlBody")->isEnabled());
    QVERIFY(control<QPushButton>(frm(), "btnConnConnect")->isEnabled());
    QVERIFY(!control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled());
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u"   Disconnected   "_s);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   0   "_s);
    // The refusal comes before the component is set up, so no server was contacted.
    QCOMPARE(m_fake->initCount(), 0);
}

void TestFrmMain::refreshListsGroupAndLaterConnectsKeepIt() {
    connectToFake();
    // Group 5 has a single zone, so the count and the name both tell which group was listed.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"5"_s);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Found zones: 1"_s}), Timeout);
    // The worker fills the tree after it has logged the count.
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList({u"five.example.org"_s}), Timeout);
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"   1   "_s);  // the count follows the tree

    // Typing alone changes nothing: the next connect lists the group of the last refresh.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"0"_s);
    // Disconnects and connects again with "0" in the box. The group of the last refresh has to
    // win, not the text.
    control<QPushButton>(frm(), "btnConnDisconnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);
    control<QPushButton>(frm(), "btnConnConnect")->click();
    // The first of the two lines is from the refresh, the second from the new connect.
    QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(u"Found zones: 1"_s), 2, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblStatusZones")->text(), u"   1   "_s, Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList({u"five.example.org"_s}));
}

void TestFrmMain::refreshWhileDisconnected() {
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    // Polled for the exact log: the refresh is refused by the worker, not by the window, so the
    // line comes later.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({NotConnectedRefresh}), Timeout);
    QVERIFY(!control<QWidget>(frm(), "pnlBody")->isEnabled());
    // Still the caption with one blank on each side, so the refused refresh has not set the
    // disconnected look anew.
    QCOMPARE(control<QLabel>(frm(), "lblStatusConnect")->text(), u" Disconnected "_s);
}

void TestFrmMain::groupIdThatIsNoIntegerShowsErrorBox_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << u"abc"_s;
    // 2147483648 is 2 to the power of 31; the largest signed 32-bit integer is one less.
    QTest::newRow("one above the largest") << u"2147483648"_s;
    QTest::newRow("digits then text") << u"12x"_s;
}

void TestFrmMain::groupIdThatIsNoIntegerShowsErrorBox() {
    QFETCH(QString, text);
    control<QLineEdit>(frm(), "edtGroupId")
        ->setText(text);  // pasted or set text: the digit filter applies to typing only
    // Has to exist before the refresh is triggered, because the error box blocks until it is
    // answered.
    ModalAnswer answer(QMessageBox::Ok);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen().shown, Timeout);
    QCOMPARE(answer.seen().title, u"Varnel Client"_s);
    QCOMPARE(answer.seen().text, u"'"_s + text + u"' is not a valid integer value."_s);
    QCOMPARE(answer.seen().icon, QMessageBox::Critical);
    // The worker keeps the group it had.
    QCOMPARE(frm().dnsThread().GroupId, 0);
    disconnectBarrier();
    // Without a connection, a refresh that reached the worker would have left this line before the
    // barrier's lines. So the text was refused in the window.
    QVERIFY(!driver().logMessages().contains(NotConnectedRefresh));
}

// Day, month and year with two digits each, then the time in 24 hours and a tab. The rows cover
// leading zeros, the end of a year and a year that ends in 00.
void TestFrmMain::logLineStamp_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << QDateTime(QDate(2009, 4, 7), QTime(8, 5, 9)) << u"07.04.09 08:05:09\tHello"_s;
    QTest::newRow("last second of a year")
        << QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59)) << u"31.12.10 23:59:59\tHello"_s;
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << u"01.01.00 00:00:00\tHello"_s;
}

void TestFrmMain::logLineStamp() {
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    // Called on the class with a fixed time, so the stamp can be compared exactly.
    QCOMPARE(TFrmMain::logLine(when, u"Hello"_s), expected);
}

void TestFrmMain::logMsgAppendsMessageUnchanged() {
    frm().LogMsg(u"first"_s);
    // The message has a tab of its own, the character that also ends the stamp. Blanks and tab
    // must come through as they are.
    frm().LogMsg(u"  blanks and\ttab  "_s);
    QCOMPARE(driver().logMessages(), QStringList({u"first"_s, u"  blanks and\ttab  "_s}));
}

void TestFrmMain::errorBoxTextEndsWithFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without") << u"Something failed"_s << u"Something failed."_s;
    QTest::newRow("with") << u"Something failed."_s << u"Something failed."_s;
    // An empty message still gets its full stop, so the box has a text.
    QTest::newRow("empty") << QString() << u"."_s;
}

void TestFrmMain::errorBoxTextEndsWithFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ApplicationErrorBox::textFor(message), expected);
}

// Counts the GetZone calls of the fake from step to step: 0 after a click beside the nodes, 1 and
// 2 for two clicks on the same zone, 3 and 4 for the Down and Up keys, still 4 while the mouse
// button is held, 5 after its release. A step that loads twice or not at all breaks the number
// after it.
void TestFrmMain::zoneClicksAndKeysLoadZone() {
    connectToFake();
    // A click on the empty tree area with no node selected raises a select that does nothing.
    QTest::mouseClick(control<QTreeWidget>(frm(), "tvZones")->viewport(), Qt::LeftButton, {},
                      QPoint(5, control<QTreeWidget>(frm(), "tvZones")->viewport()->height() - 5));
    // A click that does nothing leaves nothing to wait for. After the barrier, a load it had
    // caused would have been counted.
    refreshBarrier(2);
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 0);
    driver().clearLog();

    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 1);
    QVERIFY(driver().clickZone(u"example.com"_s));  // the selected zone again: loaded again
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->countCalls(u"GetZone("_s), 2, Timeout);

    // Moving the highlight by keyboard loads the zone it lands on, as a click would.
    QTest::keyClick(control<QTreeWidget>(frm(), "tvZones"), Qt::Key_Down);
    QCOMPARE(frm().selectedZoneNode(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), u"127.0.0.2"_s);
    // The secondary zone has no records, and those of the zone before must be gone.
    QCOMPARE(driver().recordCount(), 0);
    QTest::keyClick(control<QTreeWidget>(frm(), "tvZones"), Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"no"_s, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);

    // One load per click, also when the worker has served a pass between press and release: the press that
    // moves the highlight leaves the request to the click.
    QTreeWidgetItem* secondary = control<QTreeWidget>(frm(), "tvZones")->topLevelItem(1);
    const QPoint onSecondary = control<QTreeWidget>(frm(), "tvZones")->visualItemRect(secondary).center();
    QTest::mousePress(control<QTreeWidget>(frm(), "tvZones")->viewport(), Qt::LeftButton, {}, onSecondary);
    // Read after the press. Two more passes mean that at least one began and ended after it, so a
    // request made by the press would have been served by now.
    const quint64 passes = frm().dnsThread().passCount();
    QTRY_VERIFY_WITH_TIMEOUT(frm().dnsThread().passCount() >= passes + 2, Timeout);
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 4);
    QTest::mouseRelease(control<QTreeWidget>(frm(), "tvZones")->viewport(), Qt::LeftButton, {}, onSecondary);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    refreshBarrier(2);
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 5);
    // The log was emptied after the first barrier, so these are the two lines of the second one.
    // Loading a zone logs nothing.
    QCOMPARE(driver().logMessages(), QStringList({u"Found zones: 2"_s, u"Found zones: 2"_s}));
}

// Remove on the SOA row must do nothing, neither ask nor log. The test goes on to remove a record
// that may go, which shows that the same button works and serves as the wait for the first click.
void TestFrmMain::removeRecordIgnoresSoaRow() {
    connectToFake();
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
    const int soaRow = driver().findRecord(u"example.com"_s, u"SOA"_s);
    QVERIFY(soaRow >= 0);
    driver().clickRecordRow(soaRow);
    QTRY_VERIFY_WITH_TIMEOUT(!driver().fieldRows().isEmpty(), Timeout);
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));

    const int wwwRow = driver().findRecord(u"www.example.com"_s, u"A"_s);
    driver().clickRecordRow(wwwRow);
    // Once the worker shows this record, it is past anything the click on the SOA row could have
    // asked for. value() gives an empty pair while there are no rows yet.
    QTRY_COMPARE_WITH_TIMEOUT(driver().fieldRows().value(0).second, u"192.0.2.10"_s, Timeout);
    QCOMPARE(driver().logMessages(), QStringList());                 // nothing about the SOA row in the meantime
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));  // no confirmation box: the test would hang on one
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(driver().recordCount(), 3);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"A"_s), -1);
    QVERIFY(driver().findRecord(u"example.com"_s, u"SOA"_s) >= 0);
    // The list and the server must agree: the record is gone from the fake too.
    QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(3));
}

void TestFrmMain::deleteZoneAsksFirst_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestFrmMain::deleteZoneAsksFirst() {
    QFETCH(bool, confirm);
    connectToFake();
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);

    // Set up before the click, since the question blocks until it is answered.
    ModalAnswer answer(confirm ? QMessageBox::Yes : QMessageBox::No);
    driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen().shown, Timeout);
    QCOMPARE(answer.seen().title, u"Confirm"_s);
    QCOMPARE(answer.seen().text, u"Please confirm remove zone: example.com"_s);
    QCOMPARE(answer.seen().icon, QMessageBox::Question);
    QCOMPARE(answer.seen().defaultButton, QMessageBox::Yes);

    if (confirm) {
        // The node goes when the server has deleted the zone, so the fake can be read right after
        // this wait.
        QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList({u"secondary.example.com"_s}), Timeout);
        QCOMPARE(m_fake->zoneNames().contains(u"example.com"_s), false);
        // No blanks here, unlike the caption that a refresh sets.
        QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text(), u"1"_s);
        QCOMPARE(driver().recordCount(), 0);
        QCOMPARE(driver().logMessages(), QStringList());
    } else {
        // Answered No, nothing happens that could be waited for. The barrier shows that no request
        // was made.
        refreshBarrier(2);
        QVERIFY(m_fake->zoneNames().contains(u"example.com"_s));
        QCOMPARE(m_fake->countCalls(u"DeleteZone("_s), 0);
        QCOMPARE(driver().logMessages(), QStringList({u"Found zones: 2"_s, u"Found zones: 2"_s}));
    }
}

// With no zone highlighted, Delete, Save zone and Add have no target. None may open a box or reach
// the server.
void TestFrmMain::deleteZoneWithoutSelectionAsksNothing() {
    connectToFake();
    ModalAnswer answer(QMessageBox::Yes);
    driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    driver().click(control<QPushButton>(frm(), "btnRecordAdd"));
    // The barrier also runs the event loop, which would give a late box time to open.
    refreshBarrier(2);
    QVERIFY(!answer.seen().shown);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(m_fake->countCalls(u"DeleteZone("_s), 0);
    QCOMPARE(driver().logMessages(), QStringList({u"Found zones: 2"_s, u"Found zones: 2"_s}));
}

void TestFrmMain::fieldEditorKeysAreFixed() {
    connectToFake();
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
    driver().clickRecordRow(driver().findRecord(u"example.com"_s, u"MX"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().fieldRows().size(), 2, Timeout);
    QCOMPARE(driver().fieldRows().at(1).second, u"mail.example.com"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"3600"_s);
    // Column 0 has the names of the fields, which the user may not change; column 1 has their
    // values.
    for (int row = 0; row < 2; ++row) {
        QVERIFY(!(control<QTableWidget>(frm(), "vleRecData")->item(row, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(control<QTableWidget>(frm(), "vleRecData")->item(row, 1)->flags() & Qt::ItemIsEditable);
    }
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->rowCount(), 2);
}

void TestFrmMain::rowsNeverOutliveTheirRecords_data() {
    QTest::addColumn<bool>("failedReload");
    QTest::newRow("zone list queried again") << false;
    QTest::newRow("zone load failing half-way") << true;
}

// Both frees the records that the rows stood for; a save or removal afterwards must not reach them (run under
// ASan this fails on a use after free when the window kept the rows).
void TestFrmMain::rowsNeverOutliveTheirRecords() {
    QFETCH(bool, failedReload);
    connectToFake();
    QVERIFY(driver().clickZone(u"example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
    driver().clickRecordRow(driver().findRecord(u"example.com"_s, u"MX"_s));
    QTRY_COMPARE_WITH_TIMEOUT(driver().fieldRows().size(), 2, Timeout);

    // Two ways to lose the records while a row is highlighted and shown in the editor. In the
    // first, the zone has four records and the fake is told to fail on the call that fetches one,
    // so the reload breaks off after it has begun.
    if (failedReload) {
        m_fake->failAfter(u"RecordList.get_Item"_s, 2, u"Server went away"_s);
        QVERIFY(driver().clickZone(u"example.com"_s));
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Server went away"_s}), Timeout);
    } else {
        control<QAction>(frm(), "mnuFileRefresh")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Found zones: 2"_s}), Timeout);
    }
    // The log line comes before the list is emptied, so the rows need a wait of their own.
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 0, Timeout);
    QVERIFY(driver().fieldRows().isEmpty());
    // The list, the editor and the window's selected record have to let go together. A record
    // still held in one of them could be used by the next save.
    QVERIFY(frm().selectedRecord().isNull());

    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
    refreshBarrier(2);
    // With no record chosen, Save and Remove must not reach the server, not even after both
    // requests of the barrier.
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
    QVERIFY(!driver().logMessages().contains(u"Record has been saved."_s));
    QVERIFY(!driver().logMessages().contains(u"Record has been removed."_s));
}

// The typed text is "1a-2 x". A box for digits keeps "12", after the "0" that the group box starts
// with. The port box keeps everything after its "8053", because a wrong port is reported by the
// connect.
void TestFrmMain::digitsOnlyBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("group id") << u"edtGroupId"_s << u"012"_s;
    QTest::newRow("default TTL") << u"edtZoneDefTTL"_s << u"12"_s;
    QTest::newRow("minimum TTL") << u"edtZoneMinTTL"_s << u"12"_s;
    QTest::newRow("record TTL") << u"edtRecTTL"_s << u"12"_s;
    QTest::newRow("port takes anything") << u"edtConnPort"_s << u"80531a-2 x"_s;
}

void TestFrmMain::digitsOnlyBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, expected);
    control<QWidget>(frm(), "pnlBody")->setEnabled(true);  // the boxes' own behaviour, apart from the connection look
    auto* edit = frm().findChild<QLineEdit*>(box);
    QVERIFY(edit != nullptr);
    edit->setFocus();
    // Puts the cursor behind the present text without selecting it; typing over a selection would
    // replace the "0" or the port.
    edit->end(false);
    QTest::keyClicks(edit, u"1a-2 x"_s);
    QCOMPARE(edit->text(), expected);
    // The filter for digits must let editing keys through: "012" becomes "01".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), expected.chopped(1));
}

// Gives the rows straight to the window, without the worker. The columns must keep their widths,
// so they may not be fitted to the contents of 100000 rows.
void TestFrmMain::largeRecordListKeepsColumns() {
    QList<IMainView::RecordRow> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        rows.append({RecordId(), u"host"_s + QString::number(i) + u".example.com"_s, u"A"_s, u"192.0.2.1"_s});
    }
    frm().setRecordRows(rows);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->rowCount(), 100000);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->header()->sectionSize(0), 250);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->header()->sectionSize(1), 50);
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->header()->sectionSize(2),
             control<RecordListView>(frm(), "lvRecords")->viewport()->width() - 300);
    control<RecordListView>(frm(), "lvRecords")->scrollToBottom();
    // Reads the last row after the scroll, so that a list which takes its rows in portions would
    // show up.
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->index(99999, 0).data().toString(),
             u"host99999.example.com"_s);
    frm().setRecordRows({});
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->model()->rowCount(), 0);
}

void TestFrmMain::windowFitsAtEverySize_data() {
    QTest::addColumn<QSize>("asked");
    QTest::newRow("smaller than the minimum") << QSize(600, 400);
    QTest::newRow("designed") << QSize(772, 534);
    QTest::newRow("wide") << QSize(1600, 1000);
}

// Whatever size is asked for, no caption, box or button is cut off or pushed out of its pane, and the Data column
// takes what the list's width leaves.
void TestFrmMain::windowFitsAtEverySize() {
    QFETCH(QSize, asked);
    frm().resize(asked);
    // A size below the minimum is raised to it, in width and height separately; a larger one is
    // taken as it is.
    QTRY_COMPARE(frm().size(), asked.expandedTo(frm().minimumSize()));
    QVERIFY(frm().minimumWidth() <= 772);
    const QList<QWidget*> controls = frm().centralWidget()->findChildren<QWidget*>();
    // Inside this loop the name control is the widget and hides the control<> template, which is
    // used again after the loop.
    for (QWidget* control : controls) {
        const bool shown =
            qobject_cast<QLabel*>(control) || qobject_cast<QPushButton*>(control) || qobject_cast<QLineEdit*>(control);
        // Left out are widgets that are not shown and those that belong to an item view, such as
        // the parts of a header: a view may cut these off and scroll.
        if (!shown || !control->isVisibleTo(&frm()) || control->parentWidget()->inherits("QAbstractItemView") ||
            control->parentWidget()->parentWidget()->inherits("QAbstractItemView")) {
            continue;
        }
        const QString name = control->objectName();
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(name));
        if (const auto* button = qobject_cast<QPushButton*>(control)) {
            const QString caption = QString(button->text()).remove(u'&');
            // The ampersand marks the access key and is not drawn, so it is not measured. 8 pixels
            // are left for the frame and the space beside the text.
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(caption) + 8, qPrintable(name));
        } else if (qobject_cast<QLabel*>(control)) {
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(name));
        }
        // Some boxes are limited to less than their style would like, such as the server box with
        // its 18 pixels. For these the limit counts, otherwise the smallest height the widget asks
        // for.
        const int designedHeight = std::min(control->minimumSizeHint().height(), control->maximumHeight());
        QVERIFY2(control->height() >= designedHeight, qPrintable(name));
    }
    const QHeaderView* header = control<RecordListView>(frm(), "lvRecords")->header();
    QCOMPARE(header->sectionSize(2), control<RecordListView>(frm(), "lvRecords")->viewport()->width() - 300);
    QVERIFY(control<QWidget>(frm(), "pnlLog")->height() >= 41);
    // Two rows of the field editor stay in reach even at the smallest size.
    QVERIFY(control<QTableWidget>(frm(), "vleRecData")->height() >=
            2 * control<QTableWidget>(frm(), "vleRecData")->verticalHeader()->defaultSectionSize());
}

// The log pane keeps the height the user dragged it to when the window grows; the record list and the field editor
// take the growth.
void TestFrmMain::logPaneKeepsItsHeight() {
    const QList<int> sizes = control<QSplitter>(frm(), "splLog")->sizes();
    // Stands for dragging the handle up by 100 pixels: what the lower pane gains, the upper one
    // gives.
    control<QSplitter>(frm(), "splLog")->setSizes({sizes.at(0) - 100, sizes.at(1) + 100});
    const int logHeight = control<QWidget>(frm(), "pnlLog")->height();
    // 41 is the height at the designed size, so a drag of 100 gives at least 141. This makes sure
    // that the drag took effect before it is compared below.
    QVERIFY(logHeight >= 141);
    // The list and the editor are measured together, since the splitter between them may share the
    // growth as it likes.
    const int zoneHeight =
        control<RecordListView>(frm(), "lvRecords")->height() + control<QTableWidget>(frm(), "vleRecData")->height();
    frm().resize(frm().width(), frm().height() + 200);
    QTRY_COMPARE(
        control<RecordListView>(frm(), "lvRecords")->height() + control<QTableWidget>(frm(), "vleRecData")->height(),
        zoneHeight + 200);
    QCOMPARE(control<QWidget>(frm(), "pnlLog")->height(), logHeight);
}

void TestFrmMain::newLogLinesScrollIntoView() {
    const QScrollBar* scroll = control<QPlainTextEdit>(frm(), "memLog")->verticalScrollBar();
    for (int line = 1; line <= 200; ++line) {
        frm().LogMsg(u"line "_s + QString::number(line));
        if (line == 100) {
            // A new line goes to the end even when the user has scrolled back, so the 100 lines
            // after this one must bring the end into view again.
            control<QPlainTextEdit>(frm(), "memLog")->verticalScrollBar()->setValue(0);  // the user scrolls back
        }
    }
    // If nothing could be scrolled, value and maximum would both be 0 and the next check would say
    // nothing.
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
    const QTextBlock last = control<QPlainTextEdit>(frm(), "memLog")->document()->lastBlock();
    QVERIFY(last.text().endsWith(u"\tline 200"_s));
}

void TestFrmMain::statusLinkOpensItsCaption() {
    QStringList launched;
    // Takes the place of the real launcher, so no browser is started. Program and arguments go
    // into one list, with the address as the last entry.
    platform::LinkLauncher::setLauncherForTests(
        [&launched](const QString& program, const QStringList& args) { launched << program << args; });
    QTest::mouseClick(control<QLabel>(frm(), "lblStatus"), Qt::LeftButton);
    QVERIFY(!launched.isEmpty());
    QCOMPARE(launched.last(), control<QLabel>(frm(), "lblStatus")->text().trimmed());
    QVERIFY(driver().logMessages().isEmpty());
}

void TestFrmMain::aboutOpensModally() {
    bool wasModal = false;
    // Queued before the dialog opens, because the trigger below does not return until the dialog
    // has closed. The dialog's own event loop runs this function.
    QTimer::singleShot(0, this, [&wasModal] {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = modal != nullptr && modal->objectName() == u"FrmAbout"_s;
        // Closes whatever dialog is up, even one with another name, so that a wrong dialog fails
        // the check and does not block the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    control<QAction>(frm(), "mnuHelpAbout")->trigger();
    QVERIFY(wasModal);
    QVERIFY(frm().isVisible());
    QVERIFY(driver().logMessages().isEmpty());
}

void TestFrmMain::exitClosesAndStopsWorker() {
    control<QAction>(frm(), "mnuFileExit")->trigger();
    QVERIFY(!frm().isVisible());
    // Closing asks the worker to end but does not wait for it. After stopWorker() the thread must
    // have finished.
    QVERIFY(frm().dnsThread().Terminated());
    frm().stopWorker();
    QVERIFY(frm().dnsThread().Finished());
}

void TestFrmMain::closeBoxStopsWorker() {
    // The way through the title bar has to end the worker just as the Exit item does.
    QVERIFY(frm().close());
    QVERIFY(frm().dnsThread().Terminated());
    frm().stopWorker();
    QVERIFY(frm().dnsThread().Finished());
}

// ---- the keyboard's way through the list ----

void TestFrmMain::findBoxDownLoadsFirstRow() {
    openExampleZone();
    control<QLineEdit>(frm(), "edtRecFilter")->setFocus();
    // Just the MX record has "mail" in its data. Typing narrows the list at once but highlights
    // nothing.
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"mail"_s);
    QCOMPARE(driver().recordCount(), 1);
    QCOMPARE(driver().highlightedRow(), -1);
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Down);
    // Asks the window and not the application, so the answer does not depend on the window being
    // active.
    QCOMPARE(frm().focusWidget(), control<RecordListView>(frm(), "lvRecords"));
    QCOMPARE(driver().highlightedRow(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(0), Timeout);
    QCOMPARE(driver().fieldRows().value(1).second, u"mail.example.com"_s);

    // Another text: Down goes to its first row, whatever was highlighted before.
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Escape);
    QCOMPARE(driver().recordCount(), 4);
    // With the filter gone, the MX record keeps its highlight but is no longer the first row. So
    // the next Down must really move.
    QVERIFY(driver().highlightedRow() > 0);
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Down);
    QCOMPARE(driver().highlightedRow(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(0), Timeout);
}

// Enter opens the highlighted record in the field editor, at its first value; a record still loading gets the
// keyboard once it is shown.
void TestFrmMain::enterTakesTheKeyboardIntoTheFields() {
    openExampleZone();
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    const int row = driver().highlightedRow();
    // The record is loaded already, so the keyboard must be in the editor as soon as the key is
    // handled. Column 1 is the column of values.
    pressKey(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Return);
    QCOMPARE(frm().focusWidget(), control<QTableWidget>(frm(), "vleRecData"));
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->currentRow(), 0);
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->currentColumn(), 1);

    // The order of the records is not assumed: from the last of four rows the test goes up to row
    // 2, from any other one down.
    const bool down = row + 1 < driver().recordCount();
    const int next = down ? row + 1 : row - 1;
    pressKey(control<RecordListView>(frm(), "lvRecords"), down ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"),
                    Qt::Key_Enter);  // at once, before the worker has loaded the record
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(next), Timeout);
    // The Enter was pressed for a record that was still loading, so the focus follows later and is
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(frm().focusWidget(), control<QTableWidget>(frm(), "vleRecData"), Timeout);
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->currentRow(), 0);
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->currentColumn(), 1);
}

void TestFrmMain::findHidingTheEditedRecord_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("nothing typed: the editor empties") << false;
    QTest::newRow("unsaved edits: the record stays") << true;
}

void TestFrmMain::findHidingTheEditedRecord() {
    QFETCH(bool, edited);
    openExampleZone();
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    if (edited) {
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"7200"_s);
    }
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"mail"_s);
    if (edited) {
        // The MX record matches "mail"; the www record stays in the list beside it for the sake of
        // its unsaved TTL.
        QCOMPARE(driver().recordCount(), 2);
        QCOMPARE(driver().highlightedRow(), driver().findRecord(u"www.example.com"_s, u"A"_s));
        QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"7200"_s);
        QCOMPARE(driver().fieldRows().value(0).second, u"192.0.2.10"_s);
        return;
    }
    // Without edits the hidden record leaves the editor as well, and Save and Remove lose their
    // target.
    QCOMPARE(driver().recordCount(), 1);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"A"_s), -1);
    QVERIFY(driver().fieldRows().isEmpty());
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), QString());
    QVERIFY(frm().selectedRecord().isNull());
    QVERIFY(!control<QPushButton>(frm(), "btnRecordSave")->isEnabled());
    QVERIFY(!control<QPushButton>(frm(), "btnRecordRemove")->isEnabled());
    // Shown again, the record is not in the editor until it is chosen again.
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Escape);
    QCOMPARE(driver().recordCount(), 4);
    // The filter does not bring back a record it has hidden: the highlight was given up and not
    // just covered.
    QVERIFY(driver().fieldRows().isEmpty());
}

// The Delete key in the list acts where the Remove button would be disabled, so the user has to be
// told why nothing happens.
void TestFrmMain::removeKeySaysWhyNothingIsRemoved_data() {
    QTest::addColumn<QString>("name");  // the record highlighted; none when empty
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("note");  // what the status bar says; empty: the record goes
    QTest::newRow("nothing highlighted") << QString() << QString()
                                         << u"Nothing to remove: highlight a record in the list first."_s;
    QTest::newRow("SOA") << u"example.com"_s << u"SOA"_s
                         << u"The SOA record belongs to the zone and cannot be removed."_s;
    QTest::newRow("a record that may go") << u"www.example.com"_s << u"A"_s << QString();
}

void TestFrmMain::removeKeySaysWhyNothingIsRemoved() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, note);
    openExampleZone();
    if (!name.isEmpty()) {
        driver().openRecord(name, type, Timeout);
    }
    pressKey(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Delete);
    // The note is set while the key is handled, so there is no wait. For a record that may go, it
    // must be empty.
    QCOMPARE(control<QLabel>(frm(), "lblStatusMessage")->text(), note);
    if (note.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
        QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(3));
        return;
    }
    QVERIFY(control<QLabel>(frm(), "lblStatusMessage")->isVisible());
    // The refusal takes place in the window. The barrier shows that no request followed the note.
    refreshBarrier(2);
    QCOMPARE(driver().logMessages(), QStringList({u"Found zones: 2"_s, u"Found zones: 2"_s}));
    QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(4));
}

// A right click highlights and loads the row under it; the menu acts on that record.
void TestFrmMain::recordListMenuActsOnHighlightedRecord() {
    openExampleZone();
    driver().openRecord(u"example.com"_s, u"SOA"_s, Timeout);
    auto* menu = frm().findChild<QMenu*>(u"mnuRecordList"_s);
    QVERIFY(menu != nullptr);
    QStringList layout;
    for (const QAction* item : menu->actions()) {
        layout << (item->isSeparator() ? u"-"_s : item->objectName());
    }
    // Room for more actions on a record: the menu is built in one place.
    QCOMPARE(layout,
             (QStringList{u"actRecordSave"_s, u"actRecordRemove"_s, u"-"_s, u"actRecordCopy"_s, u"actRecordDuplicate"_s,
                          u"-"_s, u"actRecordsSetTtl"_s, u"actRecordsDisable"_s, u"actRecordsEnable"_s}));

    // The SOA record can be saved and copied but not removed, so the menu shows the same limits as
    // the buttons.
    openContextMenuOnRow(driver().findRecord(u"example.com"_s, u"SOA"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), Timeout);
    QVERIFY(control<QAction>(frm(), "actRecordSave")->isEnabled());
    QVERIFY(!control<QAction>(frm(), "actRecordRemove")->isEnabled());
    QVERIFY(control<QAction>(frm(), "actRecordCopy")->isEnabled());
    menu->hide();

    const int www = driver().findRecord(u"www.example.com"_s, u"A"_s);
    openContextMenuOnRow(www);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), Timeout);
    // Remove acts on the record that is loaded, so the test waits for the www record before it
    // triggers the item. Otherwise the SOA row could still be the current one.
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(www), Timeout);
    QVERIFY(control<QAction>(frm(), "actRecordRemove")->isEnabled());
    control<QAction>(frm(), "actRecordRemove")->trigger();
    menu->hide();
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"A"_s), -1);
    QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(3));
    QVERIFY(driver().findRecord(u"example.com"_s, u"MX"_s) >= 0);
}

// Master file form: the owner name with its closing dot, the TTL, the class, the type and the
// values. A host name among the values gets its dot too.
void TestFrmMain::copyGivesMasterFileLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("byKey");        // Ctrl+C in the list, else the menu item
    QTest::addColumn<QString>("typedTtl");  // typed into the TTL box and not saved
    QTest::addColumn<QString>("line");
    QTest::newRow("address, menu") << u"www.example.com"_s << u"A"_s << false << QString()
                                   << u"www.example.com. 3600 IN A 192.0.2.10"_s;
    QTest::newRow("mail exchanger, Ctrl+C")
        << u"example.com"_s << u"MX"_s << true << QString() << u"example.com. 3600 IN MX 10 mail.example.com."_s;
    // 60 is in the box, but 3600 is what the server has, and that is what gets copied.
    QTest::newRow("edits not saved are not copied")
        << u"www.example.com"_s << u"A"_s << true << u"60"_s << u"www.example.com. 3600 IN A 192.0.2.10"_s;
}

void TestFrmMain::copyGivesMasterFileLine() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, byKey);
    QFETCH(QString, typedTtl);
    QFETCH(QString, line);
    openExampleZone();
    driver().openRecord(name, type, Timeout);
    if (!typedTtl.isEmpty()) {
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), typedTtl);
    }
    // A text of its own for each row, so that a line left in the clipboard by the row before
    // cannot pass for a new copy.
    QGuiApplication::clipboard()->setText(u"before"_s);
    if (byKey) {
        pressKey(control<RecordListView>(frm(), "lvRecords"), Qt::Key_C, Qt::ControlModifier);
    } else {
        control<QAction>(frm(), "actRecordCopy")->trigger();
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    QVERIFY(control<QLabel>(frm(), "lblStatusMessage")->text().contains(line));
}

void TestFrmMain::ctrlQQuitsThroughTheEditQuestion_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("nothing to save") << false;
    QTest::newRow("unsaved record edits") << true;
}

void TestFrmMain::ctrlQQuitsThroughTheEditQuestion() {
    QFETCH(bool, edited);
    if (edited) {
        openExampleZone();
        driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"7200"_s);
        {
            // Lives just inside these braces: it must be gone before the next answer is set up, or
            // two of them would wait for the same question.
            ModalAnswer stay(QMessageBox::Cancel);
            pressKey(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(stay.seen().shown, Timeout);
        }
        QVERIFY(frm().isVisible());
        // After Cancel the window has to be as before, with the worker running and the edit in its
        // box.
        QVERIFY(!frm().dnsThread().Terminated());
        QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"7200"_s);
    }
    ModalAnswer discard(QMessageBox::Discard);
    // The second try comes from another box, so the shortcut has to work wherever the focus is.
    pressKey(control<QLineEdit>(frm(), "edtConnServer"), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!frm().isVisible(), Timeout);
    // The question may come just when there is something to lose. Without edits the window closes
    // with no box at all.
    QCOMPARE(discard.seen().shown, edited);
    QVERIFY(frm().dnsThread().Terminated());
}

// The editor never shows a record that is not highlighted; edits are asked about as for a move to another row.
void TestFrmMain::ctrlClickOnTheHighlightEmptiesTheEditor_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    // Without edits no question may come, so the Cancel given here is not used and the editor
    // empties all the same.
    QTest::newRow("no edits") << false << int(QMessageBox::Cancel) << true;
    QTest::newRow("edits, Discard") << true << int(QMessageBox::Discard) << true;
    QTest::newRow("edits, Cancel") << true << int(QMessageBox::Cancel) << false;
}

void TestFrmMain::ctrlClickOnTheHighlightEmptiesTheEditor() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    openExampleZone();
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    const int row = driver().highlightedRow();
    auto* ttl = control<QLineEdit>(frm(), "edtRecTTL");
    if (edited) {
        MainWindowDriver::setText(ttl, u"7200"_s);
    }
    ModalAnswer reply(static_cast<QMessageBox::StandardButton>(answer));
    auto* list = control<RecordListView>(frm(), "lvRecords");
    // A click with Ctrl on a highlighted row takes the highlight away.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(driver().records()->index(row, 0)).center());
    if (edited) {
        QTRY_VERIFY_WITH_TIMEOUT(reply.seen().shown, Timeout);
    }
    if (cleared) {
        QTRY_VERIFY_WITH_TIMEOUT(driver().fieldRows().isEmpty(), Timeout);
        QCOMPARE(driver().highlightedRow(), -1);
        QCOMPARE(ttl->text(), QString());
        QVERIFY(!control<QPushButton>(frm(), "btnRecordSave")->isEnabled());
    } else {
        // After Cancel the row is highlighted again, so the list and the editor still show the
        // same record.
        QCOMPARE(driver().highlightedRow(), row);
        QCOMPARE(ttl->text(), u"7200"_s);
        QCOMPARE(driver().fieldRows().size(), 1);
    }
    // Also covers the row without edits, for which the wait above is left out.
    QCOMPARE(reply.seen().shown, edited);
}

// ---- controls that cannot act look so ----

// Add, Save zone and Delete need a zone, Save and Remove a record (Remove not the SOA), also while connected.
void TestFrmMain::targetButtonsFollowTheHighlight() {
    // One digit for each button in the order Add, Save zone, Delete, Save, Remove, so a failed
    // comparison shows the whole state at once.
    const auto enabled = [this] {
        QString state;
        for (const QPushButton* button :
             {control<QPushButton>(frm(), "btnRecordAdd"), control<QPushButton>(frm(), "btnZoneSave"),
              control<QPushButton>(frm(), "btnZoneRemove"), control<QPushButton>(frm(), "btnRecordSave"),
              control<QPushButton>(frm(), "btnRecordRemove")}) {
            state += button->isEnabled() ? u'1' : u'0';
        }
        return state;
    };
    connectToFake();
    QVERIFY(control<QWidget>(frm(), "pnlBody")->isEnabled());
    QCOMPARE(enabled(), u"00000"_s);
    driver().openZone(u"example.com"_s, Timeout);
    QCOMPARE(enabled(), u"11100"_s);
    driver().openRecord(u"example.com"_s, u"SOA"_s, Timeout);
    // On the SOA record Save is enabled and Remove is not: 11110.
    QCOMPARE(enabled(), u"11110"_s);
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    QCOMPARE(enabled(), u"11111"_s);
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"mail"_s);  // hides the highlighted record
    // The zone is still highlighted, so its three buttons stay enabled while those of the record
    // go.
    QCOMPARE(enabled(), u"11100"_s);
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Escape);

    driver().click(control<QPushButton>(frm(), "btnConnDisconnect"));
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);
    driver().click(control<QPushButton>(frm(), "btnConnConnect"));
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    QCOMPARE(driver().zoneNodes().size(), 2);
    // The tree is filled again after the new connect, but no zone is highlighted, so no button has
    // a target.
    QCOMPARE(enabled(), u"00000"_s);
}

void TestFrmMain::zoneFilterHidesRowsAndDownEntersTree() {
    connectToFake();
    driver().markZoneNodes();
    control<QLineEdit>(frm(), "edtZoneFilter")->setFocus();
    // Capitals again, since the filter does not mind the case. Row 0 is example.com and row 1 the
    // secondary zone.
    QTest::keyClicks(control<QLineEdit>(frm(), "edtZoneFilter"), u"SECOND"_s);
    QVERIFY(control<QTreeWidget>(frm(), "tvZones")->isRowHidden(0, {}));
    QVERIFY(!control<QTreeWidget>(frm(), "tvZones")->isRowHidden(1, {}));
    QVERIFY(!driver().zoneNodesRefilled());  // hidden, not rebuilt
    // Filtering alone must not load a zone.
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 0);

    // Down goes to the first row that is not hidden, here row 1, and loads it as a move of the
    // highlight does.
    QTest::keyClick(control<QLineEdit>(frm(), "edtZoneFilter"), Qt::Key_Down);
    QCOMPARE(frm().focusWidget(), control<QTreeWidget>(frm(), "tvZones"));
    QCOMPARE(driver().highlightedZone(), u"secondary.example.com"_s);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);

    control<QLineEdit>(frm(), "edtZoneFilter")->setFocus();
    QTest::keyClick(control<QLineEdit>(frm(), "edtZoneFilter"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneFilter")->text(), QString());
    QVERIFY(!control<QTreeWidget>(frm(), "tvZones")->isRowHidden(0, {}));
    // Taking the filter away shows the rows again but leaves the highlight where it was.
    QCOMPARE(driver().highlightedZone(), u"secondary.example.com"_s);
}

// The zone on screen stays loaded when the filter hides it; moving off it still asks about unsaved edits.
void TestFrmMain::zoneFilterKeepsHighlightedZoneLoaded() {
    openExampleZone();
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    QTest::keyClicks(control<QLineEdit>(frm(), "edtZoneFilter"), u"secondary"_s);
    QVERIFY(control<QTreeWidget>(frm(), "tvZones")->isRowHidden(0, {}));
    QCOMPARE(driver().highlightedZone(), u"example.com"_s);
    // Hidden in the tree but still loaded: the records stay and Save zone keeps its target.
    QCOMPARE(driver().recordCount(), 4);
    QVERIFY(control<QPushButton>(frm(), "btnZoneSave")->isEnabled());

    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"7200"_s);
    ModalAnswer stay(QMessageBox::Cancel);
    // Down would leave the hidden zone for the secondary one. With an unsaved TTL that asks first,
    // and Cancel has to leave zone and edit as they are.
    QTest::keyClick(control<QLineEdit>(frm(), "edtZoneFilter"), Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(stay.seen().shown, Timeout);
    QCOMPARE(driver().highlightedZone(), u"example.com"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"7200"_s);
    // The one call comes from opening the zone; the move that was cancelled loaded nothing.
    QCOMPARE(m_fake->countCalls(u"GetZone("_s), 1);
}

// Fills the tree straight from a list, without a connection. With this many zones the filter has
// to hide rows and not build the tree again.
void TestFrmMain::zoneFilterOnThousandsOfZonesHidesRows() {
    QList<IMainView::ZoneNode> nodes;
    for (int i = 0; i < 10000; ++i) {
        nodes.append({u"zone-"_s + QString::number(i) + u".example"_s, false});
    }
    frm().setZoneNodes(nodes);
    driver().markZoneNodes();
    // The names of the rows that the filter leaves, in the order of the tree.
    const auto shown = [this] {
        QStringList names;
        for (int row = 0; row < control<QTreeWidget>(frm(), "tvZones")->topLevelItemCount(); ++row) {
            if (!control<QTreeWidget>(frm(), "tvZones")->isRowHidden(row, {})) {
                names << control<QTreeWidget>(frm(), "tvZones")->topLevelItem(row)->text(0);
            }
        }
        return names;
    };
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneFilter"), u"ZONE-4242."_s);
    QCOMPARE(shown(), QStringList{u"zone-4242.example"_s});
    QVERIFY(!driver().zoneNodesRefilled());
    frm().appendZoneNode({u"zone-4242.example.net"_s, false});  // a zone created meanwhile
    frm().appendZoneNode({u"other.example"_s, false});
    // The filter also applies to zones that are added while it is set: the first new name matches
    // and shows, the second is hidden.
    QCOMPARE(shown(), (QStringList{u"zone-4242.example"_s, u"zone-4242.example.net"_s}));
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneFilter"), QString());
    // 10000 zones and the two that were added.
    QCOMPARE(shown().size(), 10002);
    frm().setZoneNodes({});
}

// ---- a window that uses the screen ----

void TestFrmMain::startSizeFitsTheScreen() {
    // The size hint of the menu bar stands in for its height, which can still change with the
    // layout.
    const QSize designed(772, 534 + frm().menuBar()->sizeHint().height());
    // From small to large, because the last check in the loop compares each start size with the
    // one before.
    const QList<QSize> screens{QSize(800, 600), QSize(1366, 740), QSize(1920, 1053), QSize(2560, 1400)};
    QSize previous;
    for (const QSize& screen : screens) {
        const QSize start = StartGeometry::windowSize(screen, designed);
        const QString row = u"%1x%2"_s.arg(screen.width()).arg(screen.height());
        QVERIFY2(start.width() + StartGeometry::FrameAllowance.width() <= screen.width(), qPrintable(row));
        QVERIFY2(start.height() + StartGeometry::FrameAllowance.height() <= screen.height(), qPrintable(row));
        // Not smaller than designed, unless the screen is too small for that. On 800 by 600 the
        // width may not go below 772, since 784 would fit; for the height, 552 is the most that
        // can be asked.
        QVERIFY2(start.width() >= std::min(designed.width(), screen.width() - 16), qPrintable(row));
        QVERIFY2(start.height() >= std::min(designed.height(), screen.height() - 48), qPrintable(row));
        // A size made without values is not valid, so the first screen is compared with nothing.
        if (previous.isValid()) {
            QVERIFY2(start.width() > previous.width() && start.height() > previous.height(), qPrintable(row));
        }
        previous = start;
    }
}

void TestFrmMain::soaFieldsShowWithoutScrolling_data() {
    QTest::addColumn<QSize>("screen");  // the start size on this screen; none: on the test's own screen
    QTest::newRow("start size on the test screen") << QSize();
    QTest::newRow("laptop start size") << QSize(1366, 740);
    QTest::newRow("full HD start size") << QSize(1920, 1053);
}

void TestFrmMain::soaFieldsShowWithoutScrolling() {
    QFETCH(QSize, screen);
    if (screen.isValid()) {
        // A window that starts at this size: the panes are laid out for it when it first shows.
        const QSize designed(772, 534 + frm().menuBar()->sizeHint().height());
        const QSize size = StartGeometry::windowSize(screen, designed);
        // The window from init() goes first. The new one then reads the layout that is saved below
        // and opens with it.
        m_windows.reset();
        // A plain widget that just carries the size to be saved. It is not shown.
        QWidget sized;
        sized.resize(size);
        WindowSettings::saveLayout(sized, {});
        m_windows = std::make_unique<AppWindows>();
        frm().show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm()));
        // Makes sure the saved size was taken before the fields are checked at that size.
        QCOMPARE(frm().size(), size);
    }
    openExampleZone();
    driver().openRecord(u"example.com"_s, u"SOA"_s, Timeout);
    // The SOA record has the most fields of the records used here, seven, so it decides how much
    // room the editor needs.
    QCOMPARE(driver().fieldRows().size(), 7);
    // A maximum of 0 means that there is nothing to scroll. It is polled, because the layout may
    // settle after the fields are filled.
    QTRY_COMPARE_WITH_TIMEOUT(control<QTableWidget>(frm(), "vleRecData")->verticalScrollBar()->maximum(), 0, Timeout);
    const QRect last = control<QTableWidget>(frm(), "vleRecData")
                           ->visualItemRect(control<QTableWidget>(frm(), "vleRecData")->item(6, 1));
    QVERIFY(control<QTableWidget>(frm(), "vleRecData")->viewport()->rect().contains(last));
}

void TestFrmMain::openRecord(const QString& name, const QString& type) {
    QVERIFY(driver().clickZone(u"example.com"_s));
    // The list fills when the worker has loaded the zone, so the row is looked up again after this
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(name, type) >= 0, Timeout);
    driver().clickRecordRow(driver().findRecord(name, type));
    QTRY_VERIFY_WITH_TIMEOUT(!driver().fieldRows().isEmpty(), Timeout);
}

void TestFrmMain::addToSecondaryZoneIsRefusedInTheBar() {
    connectToFake();
    QVERIFY(!control<MessageBar>(frm(), "frmMessageBar")->isVisible());
    QVERIFY(driver().clickZone(u"secondary.example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    // Expected not to be used. Should the dialog open after all, it is closed at once, and the
    // test fails at the check below instead of hanging.
    DialogAnswer<TFrmAddRec> answer([](TFrmAddRec& dialog) { dialog.reject(); });
    driver().click(control<QPushButton>(frm(), "btnRecordAdd"));
    QVERIFY(control<MessageBar>(frm(), "frmMessageBar")->isVisible());
    QCOMPARE(control<MessageBar>(frm(), "frmMessageBar")->text(),
             u"Records can not be added to the secondary zone secondary.example.com: it "
             u"takes its records from its primary server."_s);
    // There is nothing to offer for this refusal, so the bar comes without its action button.
    QVERIFY(!control<MessageBar>(frm(), "frmMessageBar")->btnMessageAction->isVisible());
    // A dialog that is opened later would not be seen at once, so it gets a moment to appear.
    QTest::qWait(100);
    QVERIFY(!answer.appeared());
    QCOMPARE(driver().logMessages(), QStringList());
    // Above the record list, in the records pane.
    QVERIFY(control<QWidget>(frm(), "pnlRecords")->isAncestorOf(control<MessageBar>(frm(), "frmMessageBar")));
    QVERIFY(control<MessageBar>(frm(), "frmMessageBar")->geometry().bottom() <=
            control<RecordListView>(frm(), "lvRecords")->geometry().top());
}

// One row for each way the user can go on. The bar must be gone with the action itself, without
// waiting for an answer from the server.
void TestFrmMain::messageBarGoesAtTheNextAction_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("close button") << u"close"_s;
    QTest::newRow("a button") << u"button"_s;
    QTest::newRow("a menu item") << u"menu"_s;
    QTest::newRow("a click in the zone tree") << u"tree"_s;
    QTest::newRow("a key that saves") << u"key"_s;
}

void TestFrmMain::messageBarGoesAtTheNextAction() {
    QFETCH(QString, action);
    connectToFake();
    QVERIFY(driver().clickZone(u"secondary.example.com"_s));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    // The refused Add on a secondary zone is the way to bring up the bar.
    driver().click(control<QPushButton>(frm(), "btnRecordAdd"));
    QVERIFY(control<MessageBar>(frm(), "frmMessageBar")->isVisible());
    if (action == u"close"_s) {
        QTest::mouseClick(control<MessageBar>(frm(), "frmMessageBar")->btnMessageClose, Qt::LeftButton);
    } else if (action == u"button"_s) {
        ModalAnswer keep(QMessageBox::No);  // Delete, answered No: asks nothing of the worker
        driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
        QTRY_VERIFY_WITH_TIMEOUT(keep.seen().shown, Timeout);
    } else if (action == u"menu"_s) {
        control<QAction>(frm(), "mnuFileRefresh")->trigger();
    } else if (action == u"key"_s) {
        QTest::keyClick(control<QTreeWidget>(frm(), "tvZones"), Qt::Key_S, Qt::ControlModifier);
    } else {
        QVERIFY(driver().clickZone(u"example.com"_s));
    }
    QVERIFY(!control<MessageBar>(frm(), "frmMessageBar")->isVisible());
    // The text goes with the bar, so an old message cannot show when the bar opens again.
    QCOMPARE(control<MessageBar>(frm(), "frmMessageBar")->text(), QString());
}

void TestFrmMain::duplicateFillsTheAddDialog() {
    connectToFake();
    QCOMPARE(control<QAction>(frm(), "actRecordDuplicate")->objectName(), u"actRecordDuplicate"_s);
    QCOMPARE(control<QAction>(frm(), "actRecordDuplicate")->text(), u"&Duplicate..."_s);
    // The action belongs to the window and not just to the menu, so its shortcut works while the
    // menu is closed.
    QVERIFY(frm().actions().contains(control<QAction>(frm(), "actRecordDuplicate")));
    openRecord(u"example.com"_s, u"MX"_s);
    QString name;
    QString type;
    TDataValues values;
    // Reads the boxes while the dialog exists, since it is gone once it has been closed. The
    // variables outlive the answer object that refers to them.
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        name = dialog.recordName();
        type = dialog.recordType();
        values = dialog.values();
        dialog.reject();
    });
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(answer.appeared(), Timeout);
    // The MX record has the name of the zone itself, which the dialog writes as "@".
    QCOMPARE(name, u"@"_s);
    QCOMPARE(type, u"MX"_s);
    // There are seven places for values; an MX record fills the first two and the rest must be
    // empty.
    const TDataValues expected{u"10"_s, u"mail.example.com"_s, {}, {}, {}, {}, {}};
    QCOMPARE(values, expected);
    QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);  // cancelled: nothing asked of the server
}

void TestFrmMain::fieldEditorShowsStoredNamesAndAsksOnSave_data() {
    // The three ways out of the question and what the server must have afterwards: the name
    // completed with the zone, the name as typed, or no change.
    QTest::addColumn<QString>("answer");  // button objectName, or "cancel"
    QTest::addColumn<QString>("saved");   // the value the save took; empty: no save
    QTest::newRow("name in the zone") << u"btnUseNameInZone"_s << u"mail3.example.com."_s;
    QTest::newRow("keep top-level") << u"btnKeepTopLevelName"_s << u"mail3"_s;
    QTest::newRow("cancel") << u"cancel"_s << QString();
}

void TestFrmMain::fieldEditorShowsStoredNamesAndAsksOnSave() {
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    connectToFake();
    openRecord(u"example.com"_s, u"MX"_s);
    QTableWidgetItem* host = control<QTableWidget>(frm(), "vleRecData")->item(1, 1);
    // The hint is the name as it is stored, with its closing dot. The preference in row 0 is not a
    // name and has no hint.
    QCOMPARE(host->data(DataNameHints::StoredNameRole).toString(), u"mail.example.com."_s);
    QCOMPARE(control<QTableWidget>(frm(), "vleRecData")->item(0, 1)->data(DataNameHints::StoredNameRole).toString(),
             QString());
    driver().setFieldValue(1, u"mail3"_s);
    // The hint follows the typed text before any save, and shows that "mail3" would be stored as a
    // name at the top level.
    QCOMPARE(host->data(DataNameHints::StoredNameRole).toString(), u"mail3."_s);

    QStringList asked;
    // The question has buttons with captions of its own, so they are found by object name; just
    // Cancel is a standard button. The text is noted first, because the click closes the box.
    DialogAnswer<QMessageBox> box([&](QMessageBox& question) {
        asked << question.text();
        if (answer == u"cancel"_s) {
            question.button(QMessageBox::Cancel)->click();
        } else {
            question.findChild<QPushButton*>(answer)->click();
        }
    });
    // Forgets the calls made while the zone was loaded, so that the count below starts at 0.
    m_fake->clearCalls();
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_VERIFY_WITH_TIMEOUT(box.appeared(), Timeout);
    QCOMPARE(asked, QStringList{u"mail3. is a top-level name. Did you mean mail3.example.com.?"_s});
    if (saved.isEmpty()) {
        QCOMPARE(driver().fieldRows().at(1).second, u"mail3"_s);
        // A save made in spite of the Cancel would come from the worker a little later, so it gets
        // time to show up.
        QTest::qWait(300);
        QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Record has been saved."_s), Timeout);
    bool found = false;
    // Looks at what the fake has stored and not at the editor. values.value(1) is the host of the
    // MX record, and is empty for records with a single value.
    for (const FakeRecordContent& record : m_fake->records(u"example.com"_s)) {
        found = found || (record.type == u"MX"_s && record.values.value(1) == saved);
    }
    QVERIFY(found);
}

QTEST_MAIN(TestFrmMain)
#include "app/recordlist/RecordListView.h"
#include "support/Controls.h"
#include "tst_frmmain.moc"
