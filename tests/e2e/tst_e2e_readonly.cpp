#include "api/ReadOnlyConnection.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/FaultProxy.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"
#include "worker/DnssecRequest.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;
const QString Zone = u"ro.test"_s;
const QString OtherZone = u"other.test"_s;

QString zoneFile(const QString& zone) {
    return u"$ORIGIN %1.\n"
           u"@ 3600 IN SOA ns1.%1. hostmaster.%1. 1 10800 3600 604800 3600\n"
           u"@ 3600 IN NS ns1.%1.\n"
           u"ns1 3600 IN A 192.0.2.1\n"
           u"www 3600 IN A 192.0.2.80\n"_s.arg(zone);
}

// How a test tries a writing control: a click on it, or on its item in a menu of the window.
enum class Try { Click, MenuItem };

// One thing the window is asked past its controls, straight to the worker.
enum class Request { CreateZone, RemoveZone, SaveZone, SaveRecord, RemoveRecord, CreateRecord, Rectify };

// Whether the server holds the record, as pdnsutil lists the zone (names with or without their trailing dot).
bool holdsRecord(const PdnsServer& server, const QString& zone, const QString& name, int ttl, const QString& data) {
    const QString listed = server.pdnsutil({u"list-zone"_s, zone});
    for (const QString& line : listed.split(u'\n')) {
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

Q_DECLARE_METATYPE(Try)
Q_DECLARE_METATYPE(Request)

// A window opened read-only on a real server behind a proxy that logs every request: every write the window offers is
// disabled and, tried anyway, refused with the reason in the log and the message bar; a write asked of the worker
// directly is refused by the connection itself; the server sees reads only.
class TestE2eReadOnly : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void windowSaysItIsReadOnly();
    void writingControlIsDisabledAndRefusedWhenTried_data();
    void writingControlIsDisabledAndRefusedWhenTried();
    void writeAskedPastTheWindowIsRefusedByTheConnection_data();
    void writeAskedPastTheWindowIsRefusedByTheConnection();
    void readsGoOn();
    void writableAgainWritesAgain();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    QStringList writesSeen() const;
    void openRecord(const QString& name, const QString& type);
    void clickMenuItem(QMenu& menu, QAction& action);
    void expectRefused(bool inMessageBar = true);

    PdnsServer m_server;
    FaultProxy m_proxy;
    std::unique_ptr<AppWindows> m_windows;
};

QStringList TestE2eReadOnly::writesSeen() const {
    QStringList writes;
    for (const QByteArray& request : m_proxy.requests()) {
        if (!request.startsWith("GET ")) {
            writes.append(QString::fromLatin1(request));
        }
    }
    return writes;
}

void TestE2eReadOnly::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    for (const QString& zone : {Zone, OtherZone}) {
        QVERIFY2(m_server.loadZone(zone, zoneFile(zone), {}, &error), qPrintable(error));
    }
    QVERIFY(m_proxy.start(m_server.apiPort()));
    component::registerPowerDnsComponent();
    m_windows = std::make_unique<AppWindows>();
    frm().setProfile(u"audit"_s, true);
    driver().show();
    driver().connectTo(m_server.address(), QString::number(m_proxy.port()), m_server.apiKey());
    driver().waitConnected(Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList({OtherZone, Zone}));
    openRecord(u"www.ro.test"_s, u"A"_s);
    // The DNSSEC and History windows are reads: they open, their writing buttons are there to be tried.
    control<QAction>(frm(), "actZoneDnssec")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!control<QLabel>(frm(), "lblDnssecSituation")->text().isEmpty(), Timeout);
    control<QAction>(frm(), "actHistory")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(frm().findChild<QWidget*>(u"FrmHistory"_s) != nullptr, Timeout);
    QCOMPARE(writesSeen(), QStringList());
}

void TestE2eReadOnly::init() {
    driver().clearLog();
    control<MessageBar>(frm(), "frmMessageBar")->dismiss();
}

void TestE2eReadOnly::cleanupTestCase() {
    m_windows.reset();
    component::unregisterPowerDnsComponent();
}

// The record highlighted and shown in the editors. The zone is clicked only when it is not highlighted yet: a click
// on it loads it again, and a record highlighted meanwhile would not be the one the editors show.
void TestE2eReadOnly::openRecord(const QString& name, const QString& type) {
    const QTreeWidgetItem* zoneItem = control<QTreeWidget>(frm(), "tvZones")->currentItem();
    if (zoneItem == nullptr || !zoneItem->isSelected() || zoneItem->text(0) != Zone) {
        QVERIFY(driver().clickZone(Zone));
    }
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(name, type) >= 0, Timeout);
    const int row = driver().findRecord(name, type);
    // A click on the highlighted record asks for nothing: the editors show it already.
    if (!control<RecordListView>(frm(), "lvRecords")->selectionModel()->isRowSelected(row)) {
        control<QLineEdit>(frm(), "edtRecTTL")->clear();  // filled again once the worker shows the record
        driver().clickRecordRow(row);
    }
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"3600"_s, Timeout);
}

void TestE2eReadOnly::clickMenuItem(QMenu& menu, QAction& action) {
    menu.popup(frm().mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(menu.isVisible());
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&action).center());
    menu.hide();
}

// The reason, in the log and (unless a window of its own answers) in the message bar, and nothing sent.
void TestE2eReadOnly::expectRefused(bool inMessageBar) {
    const QString reason = api::ReadOnlyConnection::refusalText();
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().filter(reason).size() == 1, Timeout);
    if (inMessageBar) {
        QTRY_VERIFY_WITH_TIMEOUT(control<MessageBar>(frm(), "frmMessageBar")->text().contains(reason), Timeout);
    }
    QCOMPARE(writesSeen(), QStringList());
}

void TestE2eReadOnly::windowSaysItIsReadOnly() {
    QCOMPARE(frm().windowTitle(), u"Varnel Client - audit (read-only)"_s);
    QVERIFY(frm().readOnly());
    QVERIFY(control<QLabel>(frm(), "lblStatusReadOnly")->isVisible());
    QCOMPARE(control<QLabel>(frm(), "lblStatusReadOnly")->text(), u"read-only"_s);
    // The edit boxes of what a save writes take no typing.
    for (const char* name : {"edtRecTTL", "edtRecComments", "edtZoneDefTTL", "edtZoneMinTTL", "edtZoneComments"}) {
        QVERIFY2(control<QLineEdit>(frm(), name)->isReadOnly(), name);
    }
}

void TestE2eReadOnly::writingControlIsDisabledAndRefusedWhenTried_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Try>("how");
    QTest::addColumn<QString>("menu");
    QTest::newRow("save record") << u"btnRecordSave"_s << Try::Click << QString();
    QTest::newRow("add record") << u"btnRecordAdd"_s << Try::Click << QString();
    QTest::newRow("remove record") << u"btnRecordRemove"_s << Try::Click << QString();
    QTest::newRow("out of service") << u"chkRecDisabled"_s << Try::Click << QString();
    QTest::newRow("create zone") << u"btnZoneCreate"_s << Try::Click << QString();
    QTest::newRow("delete zone") << u"btnZoneRemove"_s << Try::Click << QString();
    QTest::newRow("zone settings") << u"btnZoneSave"_s << Try::Click << QString();
    QTest::newRow("import") << u"actZoneImport"_s << Try::MenuItem << u"mnuFile"_s;
    QTest::newRow("sign") << u"actZoneSign"_s << Try::MenuItem << u"mnuFile"_s;
    QTest::newRow("unsign") << u"actZoneUnsign"_s << Try::MenuItem << u"mnuFile"_s;
    QTest::newRow("key rollover") << u"actZoneRollover"_s << Try::MenuItem << u"mnuFile"_s;
    QTest::newRow("batch TTL") << u"actRecordsSetTtl"_s << Try::MenuItem << u"mnuRecordList"_s;
    QTest::newRow("batch disable") << u"actRecordsDisable"_s << Try::MenuItem << u"mnuRecordList"_s;
    QTest::newRow("record menu save") << u"actRecordSave"_s << Try::MenuItem << u"mnuRecordList"_s;
    QTest::newRow("duplicate") << u"actRecordDuplicate"_s << Try::MenuItem << u"mnuRecordList"_s;
    QTest::newRow("undo") << u"actUndo"_s << Try::MenuItem << u"mnuEdit"_s;
    QTest::newRow("redo") << u"actRedo"_s << Try::MenuItem << u"mnuEdit"_s;
    QTest::newRow("DNSSEC add key") << u"btnDnssecAddKey"_s << Try::Click << QString();
    QTest::newRow("DNSSEC import key") << u"btnDnssecImportKey"_s << Try::Click << QString();
    QTest::newRow("DNSSEC NSEC3") << u"btnDnssecSwitchNsec"_s << Try::Click << QString();
    QTest::newRow("DNSSEC rectify") << u"btnDnssecRectify"_s << Try::Click << QString();
    QTest::newRow("history revert") << u"btnHistoryRevert"_s << Try::Click << QString();
    QTest::newRow("history apply again") << u"btnHistoryReapply"_s << Try::Click << QString();
}

void TestE2eReadOnly::writingControlIsDisabledAndRefusedWhenTried() {
    QFETCH(QString, name);
    QFETCH(Try, how);
    QFETCH(QString, menu);
    if (how == Try::Click) {
        auto* widget = frm().findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        QVERIFY(!widget->isEnabled());
        // Whatever enables it again (a selection, a reply), it stays disabled.
        widget->setEnabled(true);
        QVERIFY(!widget->isEnabled());
        widget->window()->show();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    } else {
        auto* action = frm().findChild<QAction*>(name);
        QVERIFY2(action != nullptr, qPrintable(name));
        QVERIFY(!action->isEnabled());
        action->setEnabled(true);
        QVERIFY(!action->isEnabled());
        action->trigger();  // a disabled action does nothing
        clickMenuItem(*frm().findChild<QMenu*>(menu), *action);
    }
    expectRefused();
}

void TestE2eReadOnly::writeAskedPastTheWindowIsRefusedByTheConnection_data() {
    QTest::addColumn<Request>("request");
    QTest::newRow("create zone") << Request::CreateZone;
    QTest::newRow("delete zone") << Request::RemoveZone;
    QTest::newRow("zone settings") << Request::SaveZone;
    QTest::newRow("save record") << Request::SaveRecord;
    QTest::newRow("remove record") << Request::RemoveRecord;
    QTest::newRow("add record") << Request::CreateRecord;
    QTest::newRow("DNSSEC rectify") << Request::Rectify;
}

void TestE2eReadOnly::writeAskedPastTheWindowIsRefusedByTheConnection() {
    QFETCH(Request, request);
    TDnsThread& worker = frm().dnsThread();
    QLineEdit* recordTtl = control<QLineEdit>(frm(), "edtRecTTL");
    QLineEdit* zoneComments = control<QLineEdit>(frm(), "edtZoneComments");
    const QString ttlShown = u"3600"_s;
    const QString commentsShown = zoneComments->text();
    switch (request) {
        case Request::CreateZone:
            worker.QueueZoneCreate(u"new.test"_s, QString());
            break;
        case Request::RemoveZone:
            worker.QueueZoneRemove(OtherZone);
            break;
        case Request::SaveZone:
            zoneComments->setText(u"changed in a read-only window"_s);  // the box takes no typing, but a program
            worker.QueueZoneSave(Zone);
            break;
        case Request::SaveRecord:
            openRecord(u"www.ro.test"_s, u"A"_s);
            recordTtl->setText(u"600"_s);
            worker.RequestSaveRecord();
            break;
        case Request::RemoveRecord:
            openRecord(u"www.ro.test"_s, u"A"_s);
            worker.RequestRemoveRecord();
            break;
        case Request::CreateRecord:
            worker.QueueRecordCreate(u"added"_s, u"A"_s, TDataValues{u"192.0.2.99"_s});
            break;
        case Request::Rectify: {
            DnssecRequest rectify;
            rectify.action = DnssecRequest::Action::Rectify;
            rectify.zone = Zone;
            worker.QueueDnssec(rectify);
            break;
        }
    }
    // The DNSSEC window answers its own requests.
    expectRefused(request != Request::Rectify);
    // What the boxes showed before is shown again, so that nothing waits to be saved.
    recordTtl->setText(ttlShown);
    zoneComments->setText(commentsShown);
    QCOMPARE(driver().zoneNodes(), QStringList({OtherZone, Zone}));
    QVERIFY(holdsRecord(m_server, Zone, u"www.ro.test"_s, 3600, u"192.0.2.80"_s));
    QVERIFY(!holdsRecord(m_server, Zone, u"added.ro.test"_s, 3600, u"192.0.2.99"_s));
}

void TestE2eReadOnly::readsGoOn() {
    openRecord(u"ns1.ro.test"_s, u"A"_s);
    driver().markZoneNodes();
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodesRefilled(), Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList({OtherZone, Zone}));
    QVERIFY(driver().logMessages().filter(api::ReadOnlyConnection::refusalText()).isEmpty());
    QCOMPARE(writesSeen(), QStringList());
}

// The same window given a writable profile writes again: the guard follows the profile, not the connection made.
void TestE2eReadOnly::writableAgainWritesAgain() {
    frm().setProfile(u"admin"_s, false);
    QCOMPARE(frm().windowTitle(), u"Varnel Client - admin"_s);
    QVERIFY(!control<QLabel>(frm(), "lblStatusReadOnly")->isVisible());
    QVERIFY(!control<QLineEdit>(frm(), "edtRecTTL")->isReadOnly());
    // Controls that nothing else enables come back as they were before the window was read-only.
    QVERIFY(control<QPushButton>(frm(), "btnZoneCreate")->isEnabled());
    QVERIFY(control<QAction>(frm(), "actZoneImport")->isEnabled());
    openRecord(u"www.ro.test"_s, u"A"_s);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnRecordSave")->isEnabled(), Timeout);
    driver().clearLog();
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"600"_s);
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordSave"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(holdsRecord(m_server, Zone, u"www.ro.test"_s, 600, u"192.0.2.80"_s), Timeout);
    QVERIFY(!writesSeen().isEmpty());
}

QTEST_MAIN(TestE2eReadOnly)
#include "support/Controls.h"
#include "tst_e2e_readonly.moc"
