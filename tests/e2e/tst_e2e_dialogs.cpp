/*
 * Drives the main window and its zone and record dialogs against a private PowerDNS server and
 * checks the outcome in the window's log and lists as well as in what dig gets from the server.
 * One server and one set of windows, built in initTestCase, serve the whole class, so zones and
 * records added by one test are still there for the next; tests that expect no change compare with
 * a snapshot taken first. Each dialog is answered by a DialogAnswer armed before the click that
 * opens it. The worker reports back asynchronously, which is why results are polled with a time
 * limit.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "dialogs/TFrmAddRec.h"
#include "dialogs/TFrmCreateZone.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "support/MainWindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait; the polling macros go on as soon as their condition
// holds.
constexpr int Timeout = 30000;

const QString Zone = u"e2e.test"_s;

// The ns1 address is more than filler: the refused alias test needs a name that already has a
// record, and looks for this one afterwards.
const QString ZoneFile =
    uR"($ORIGIN e2e.test.
@ 3600 IN SOA ns1.e2e.test. hostmaster.e2e.test. 1 10800 3600 604800 3600
@ 3600 IN NS ns1.e2e.test.
ns1 3600 IN A 192.0.2.1
)"_s;

// Chooses type with the arrow keys on the closed list, one entry at a time, as a user does.
void chooseType(TFrmAddRec& dialog, const QString& type) {
    const int target = dialog.cmdRecordType->findText(type);
    // findText gives -1 for a type that is not in the list. Without this check the loop below
    // would press Up at the first entry without end, as the index never becomes -1.
    QVERIFY(target >= 0);
    // The direction is worked out anew after each key press: from index 2 to target 5 it takes
    // three times Down, from 5 to 2 three times Up.
    while (dialog.cmdRecordType->currentIndex() != target) {
        QTest::keyClick(dialog.cmdRecordType,
                        dialog.cmdRecordType->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
}

// The type has to be chosen before the values are written, because the number of rows in vleData
// goes with the type: one for A, six for LOC. Values must therefore hold one entry for each row,
// with an empty string for a field left blank.
void fillAddRecord(TFrmAddRec& dialog, const QString& name, const QString& type, const QStringList& values) {
    MainWindowDriver::setText(dialog.edtRecordName, name);
    chooseType(dialog, type);
    QCOMPARE(dialog.vleData->rowCount(), values.size());
    for (int row = 0; row < values.size(); ++row) {
        dialog.vleData->item(row, 1)->setText(values.at(row));
    }
}

}  // namespace

class TstE2eDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createZoneThroughDialog();
    void cancelledCreateZoneAsksNothing();
    void addEveryAddableType_data();
    void addEveryAddableType();
    void refusedValueIsLoggedAndNothingAdded_data();
    void refusedValueIsLoggedAndNothingAdded();
    void noAddDialogWithoutSelectedZone();

private:
    // Valid only while m_windows is set, from the middle of initTestCase until cleanupTestCase
    // resets it.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // A new driver is made for each call, so nothing may be kept in it between calls; what lasts
    // is in the window itself.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    int logIndex(const QString& message) const { return static_cast<int>(driver().logMessages().indexOf(message)); }

    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TstE2eDialogs::initTestCase() {
    // The zone is loaded before the window connects, so the first zone list the window gets can be
    // compared exactly with this one name.
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->loadZone(Zone, ZoneFile, {}, &error), qPrintable(error));
    component::registerPowerDnsComponent();
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    // Only ever the private server on the loopback address.
    driver().connectAndWait(*m_server, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList{Zone}, Timeout);
}

void TstE2eDialogs::cleanupTestCase() {
    // Null when initTestCase failed before it built the windows, for example because the server
    // did not start; frm() must not be used then.
    if (m_windows) {
        frm().stopWorker();
    }
    // Taken down in the reverse order of setup: the windows go while the component is still
    // registered, and the server goes last.
    m_windows.reset();
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

void TstE2eDialogs::createZoneThroughDialog() {
    const QString zone = u"made.test"_s;
    driver().clearLog();
    // Runs when the dialog appears, during the click below. Only the name and the address are
    // entered; the SOA, NS and ns1 records checked later are derived from them.
    DialogAnswer<TFrmCreateZone> answer([zone](TFrmCreateZone& dialog) {
        MainWindowDriver::setText(dialog.edtZone, zone);
        MainWindowDriver::setText(dialog.edtIP, u"192.0.2.53"_s);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnZoneCreate"), Qt::LeftButton);
    QVERIFY(answer.appeared());
    // Logged by the window at once, before anything the worker says about the zone.
    QCOMPARE(driver().logMessages().value(0), u"Try create new zone: "_s + zone);

    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodes().contains(zone), Timeout);
    // The status label has to agree with the tree. When the tests run in their declared order this
    // is 2, the loaded zone and the new one.
    QCOMPARE(control<QLabel>(frm(), "lblStatusZones")->text().trimmed(), QString::number(driver().zoneNodes().size()));
    // The new zone is selected without a click by the test, and its records are then loaded, with
    // the SOA in the first row.
    const QList<QTreeWidgetItem*> selected = control<QTreeWidget>(frm(), "tvZones")->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(0), zone);
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(zone, u"SOA"_s) >= 0, Timeout);
    QCOMPARE(driver().findRecord(zone, u"SOA"_s), 0);
    QVERIFY(driver().findRecord(zone, u"NS"_s) >= 0);
    QVERIFY(driver().findRecord(u"ns1."_s + zone, u"A"_s) >= 0);

    const QStringList soa = m_server->dig(zone, u"SOA"_s);
    QCOMPARE(soa.size(), 1);
    // Only the name server and the mailbox are compared; the serial and the timers after them are
    // left open.
    QVERIFY2(soa.first().startsWith(u"ns1.made.test. hostmaster.made.test. "_s), qPrintable(soa.first()));
    QCOMPARE(m_server->dig(zone, u"NS"_s), QStringList{u"ns1.made.test."_s});
    QCOMPARE(m_server->dig(u"ns1."_s + zone, u"A"_s), QStringList{u"192.0.2.53"_s});
}

void TstE2eDialogs::cancelledCreateZoneAsksNothing() {
    driver().clearLog();
    // Taken now and not written out as a list, since zones made by earlier tests are still on the
    // server.
    const QStringList zonesBefore = driver().zoneNodes();
    DialogAnswer<TFrmCreateZone> answer([](TFrmCreateZone& dialog) {
        MainWindowDriver::setText(dialog.edtZone, u"never.test"_s);
        QTest::keyClick(dialog.edtZone, Qt::Key_Escape);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnZoneCreate"), Qt::LeftButton);
    QVERIFY(answer.appeared());
    // A refresh answered proves that the worker has passed the slots since.
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    // The log was cleared at the start, so exactly one such line means that the refresh triggered
    // above has been answered.
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().filter(u"Found zones: "_s).size() == 1, Timeout);
    QVERIFY(driver().logMessages().filter(u"never.test"_s).isEmpty());
    QCOMPARE(driver().zoneNodes(), zonesBefore);
    QVERIFY(m_server->dig(u"never.test"_s, u"SOA"_s).isEmpty());
}

// One row for each record type: what is typed into the dialog, field by field, and what dig must
// then print. The two differ where names gain a trailing dot, texts gain quotes or mailboxes are
// rewritten.
void TstE2eDialogs::addEveryAddableType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("served");  // dig's short answer

    auto row = [](const QString& type, const QStringList& values, const QStringList& served) {
        QTest::newRow(qPrintable(type)) << type << values << served;
    };
    row(u"A"_s, {u"192.0.2.10"_s}, {u"192.0.2.10"_s});
    // With prefix length 0 the third field stays empty, and the answer has only the first two.
    row(u"A6"_s, {u"0"_s, u"2001:db8::6"_s, u""_s}, {u"0 2001:db8::6"_s});
    row(u"AAAA"_s, {u"2001:db8::10"_s}, {u"2001:db8::10"_s});
    row(u"AFSDB"_s, {u"1"_s, u"afs.e2e.test"_s}, {u"1 afs.e2e.test."_s});
    // The two fields come back as one: the leading 1 is not printed, and the digits follow a plus
    // sign.
    row(u"ATMA"_s, {u"1"_s, u"3584002345"_s}, {u"+3584002345"_s});
    row(u"CNAME"_s, {u"target.e2e.test"_s}, {u"target.e2e.test."_s});
    row(u"DNAME"_s, {u"other.example"_s}, {u"other.example."_s});
    row(u"HINFO"_s, {u"INTEL-386"_s, u"Linux"_s}, {u"\"INTEL-386\" \"Linux\""_s});
    row(u"ISDN"_s, {u"150862028003217"_s, u"004"_s}, {u"\"150862028003217\" \"004\""_s});
    row(u"LOC"_s, {u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s, u"1m"_s, u"10000m"_s, u"10m"_s},
        {u"52 22 23.000 N 4 53 32.000 E -2.00m 1m 10000m 10m"_s});
    row(u"MB"_s, {u"mailhost.e2e.test"_s}, {u"mailhost.e2e.test."_s});
    row(u"MG"_s, {u"member@e2e.test"_s}, {u"member.e2e.test."_s});
    row(u"MINFO"_s, {u"admin@e2e.test"_s, u"errors@e2e.test"_s}, {u"admin.e2e.test. errors.e2e.test."_s});
    row(u"MR"_s, {u"renamed@e2e.test"_s}, {u"renamed.e2e.test."_s});
    row(u"MX"_s, {u"10"_s, u"mx.e2e.test"_s}, {u"10 mx.e2e.test."_s});
    // The empty fifth field is served as a pair of quotes, not dropped as in the A6 row.
    row(u"NAPTR"_s, {u"100"_s, u"10"_s, u"s"_s, u"SIP+D2U"_s, u""_s, u"sip-udp.e2e.test"_s},
        {u"100 10 \"s\" \"SIP+D2U\" \"\" sip-udp.e2e.test."_s});
    row(u"NS"_s, {u"ns2.e2e.test"_s}, {u"ns2.e2e.test."_s});
    row(u"NSAP"_s, {u"0x47000580005a0000000001e133ffffff00016100"_s},
        {u"0x47000580005a0000000001e133ffffff00016100"_s});
    row(u"PTR"_s, {u"host.e2e.test"_s}, {u"host.e2e.test."_s});
    row(u"RP"_s, {u"admin@e2e.test"_s, u"t-txt.e2e.test"_s}, {u"admin.e2e.test. t-txt.e2e.test."_s});
    row(u"RT"_s, {u"10"_s, u"relay.e2e.test"_s}, {u"10 relay.e2e.test."_s});
    row(u"SRV"_s, {u"10"_s, u"20"_s, u"5060"_s, u"sip.e2e.test"_s}, {u"10 20 5060 sip.e2e.test."_s});
    row(u"SPF"_s, {u"v=spf1 -all"_s}, {u"\"v=spf1 -all\""_s});
    row(u"TXT"_s, {u"hello world"_s}, {u"\"hello world\""_s});
    row(u"X25"_s, {u"311061700956"_s}, {u"\"311061700956\""_s});
}

void TstE2eDialogs::addEveryAddableType() {
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QStringList, served);
    // Each type gets a name of its own, such as t-aaaa.e2e.test for AAAA. A CNAME may not share
    // its name with other data, and the exact comparison with dig's answer needs a name without
    // older records.
    const QString host = u"t-"_s + type.toLower();
    const QString fullName = host + u'.' + Zone;
    QVERIFY(driver().openZoneRetrying(Zone, Timeout));
    // Cleared after the zone is open, so that the lines searched below come from the addition
    // alone.
    driver().clearLog();

    // Capturing the locals by reference works because the dialog runs and closes within the click
    // below.
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        fillAddRecord(dialog, host, type, values);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(answer.appeared());

    // For MX this gives "Record [t-mx(MX)] in zone e2e.test has been created".
    const QString created = u"Record ["_s + host + u'(' + type + u")] in zone "_s + Zone + u" has been created"_s;
    QTRY_VERIFY2_WITH_TIMEOUT(driver().logMessages().contains(created), qPrintable(driver().logMessages().join(u'\n')),
                              Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(fullName, type) >= 0, Timeout);

    if (type == u"NS"_s) {
        // A name server below the apex is a delegation: the server hands it out as a referral, so look at the zone
        // transfer instead of an answer.
        const QStringList zone = m_server->digAxfrOrList(Zone).filter(fullName + u'.');
        // For the NS row exactly one line may name t-ns.e2e.test., and it must end in " IN NS
        // ns2.e2e.test.".
        QVERIFY2(zone.size() == 1 && zone.first().endsWith(u" IN NS "_s + served.first()),
                 qPrintable(zone.join(u'\n')));
        return;
    }
    QCOMPARE(m_server->dig(fullName, type), served);
}

// The first row is refused because ns1 already has an address from the zone file. In the second
// the reason looked for is the bad value itself, which the logged line must quote.
void TstE2eDialogs::refusedValueIsLoggedAndNothingAdded_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("reason");  // part of the logged line
    QTest::newRow("alias beside an address")
        << u"ns1"_s << u"CNAME"_s << QStringList{u"target.e2e.test"_s} << u"Conflicts with pre-existing RRset"_s;
    QTest::newRow("address the client refuses")
        << u"t-bad"_s << u"A"_s << QStringList{u"300.1.2.3"_s} << u"300.1.2.3"_s;
}

void TstE2eDialogs::refusedValueIsLoggedAndNothingAdded() {
    QFETCH(QString, host);
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QString, reason);
    const QString fullName = host + u'.' + Zone;
    QVERIFY(driver().openZoneRetrying(Zone, Timeout));
    const int rowsBefore = driver().recordCount();
    // Both the row count and the server's full record list are kept, since the records added by
    // earlier tests make fixed numbers useless.
    const QStringList servedBefore = m_server->digAxfrOrList(Zone);
    driver().clearLog();
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        fillAddRecord(dialog, host, type, values);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(answer.appeared());

    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().isEmpty(), Timeout);
    const QStringList log = driver().logMessages();
    QVERIFY2(log.filter(u"has been created"_s).isEmpty(), qPrintable(log.join(u'\n')));
    // Exactly one line may carry the reason, so a refusal logged twice fails as well.
    QVERIFY2(log.filter(reason).size() == 1, qPrintable(log.join(u'\n')));
    QCOMPARE(m_server->digAxfrOrList(Zone), servedBefore);
    // The list keeps showing the records the server holds, without a new click on the zone.
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), rowsBefore, Timeout);
    QVERIFY(driver().findRecord(u"ns1."_s + Zone, u"A"_s) >= 0);
    // Opening the zone again loads the list anew, which shows that the count above was not just an
    // old list left standing.
    QVERIFY(driver().openZoneRetrying(Zone, Timeout));
    QCOMPARE(driver().recordCount(), rowsBefore);
    QCOMPARE(driver().findRecord(fullName, type), -1);
}

void TstE2eDialogs::noAddDialogWithoutSelectedZone() {
    control<QTreeWidget>(frm(), "tvZones")->clearSelection();
    // A tree widget keeps its current item apart from its selection, so both are cleared to leave
    // no zone that the button could fall back on.
    control<QTreeWidget>(frm(), "tvZones")->setCurrentItem(nullptr);
    // Should the dialog open after all, it is closed at once, so that the test fails at the check
    // below and does not hang in the modal loop.
    DialogAnswer<TFrmAddRec> answer([](TFrmAddRec& dialog) { dialog.reject(); });
    // The click would run the dialog's modal loop to its end, so the answer is known when it returns.
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(!answer.appeared());
}

// The moc file has to be included here, after the class, because a class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_MAIN(TstE2eDialogs)
#include "support/Controls.h"
#include "tst_e2e_dialogs.moc"
