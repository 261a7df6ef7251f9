/*
 * Checks that the window and a real server agree after changes made on either side. One server and
 * one set of windows serve the whole run, and the zone is reloaded before each test and each data
 * row, so tests do not build on each other. A change goes in through the editors or, bypassing the
 * window, through the HTTP API. The outcome is read back three ways: from the API, which also
 * lists disabled records, from dig, which sees only what is served, and from the record list.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "component/ComponentTestSupport.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;

const QString Zone = u"state.test"_s;
const QString Www = u"www.state.test"_s;

// The tests rely on these contents: the two A records of www form one RRset with TTL 300, mail has
// a single A record, and the data of each A record is unique, so a row can be found by its data
// alone.
QString zoneFile() {
    return u"$ORIGIN state.test.\n"
           u"@ 3600 IN SOA ns1.state.test. hostmaster.state.test. 2026121501 10800 3600 604800 3600\n"
           u"@ 3600 IN NS ns1.state.test.\n"
           u"ns1 3600 IN A 192.0.2.1\n"
           u"www 300 IN A 192.0.2.10\n"
           u"www 300 IN A 192.0.2.11\n"
           u"mail 300 IN A 192.0.2.20\n"_s;
}

// What the server holds of an RRset, records out of service included: "ttl content[ off] ...", contents sorted.
QString heldRRset(const PdnsServer& server, const QString& name, const QString& type) {
    component::HttpRequest request;
    request.method = "GET";
    // The zone's name ends in a dot in the API, and so do the RRset names compared below.
    request.url = server.apiBaseUrl() + u"/zones/"_s + Zone + u'.';
    request.headers = {"X-API-Key: " + server.apiKey().toUtf8()};
    const QJsonDocument answer = QJsonDocument::fromJson(component::HttpClient::perform(request).body);
    for (const QJsonValue& rrset : answer[u"rrsets"_s].toArray()) {
        if (rrset[u"name"_s].toString() != name + u'.' || rrset[u"type"_s].toString() != type) {
            continue;
        }
        QStringList records;
        for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
            records << record[u"content"_s].toString() + (record[u"disabled"_s].toBool() ? u" off"_s : QString());
        }
        records.sort();
        return QString::number(rrset[u"ttl"_s].toInt()) + u' ' + records.join(u' ');
    }
    // Reached when no RRset matches, and also when the answer is not JSON or holds no "rrsets",
    // since Qt then yields an empty array.
    return {};
}

}  // namespace

// What the window shows of the server's state against a real pdns_server: records out of service, the SOA as the
// server raised it, and the TTL that the records of a name and type share.
class TestE2eServerState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void recordOutOfServiceIsMarkedAndFound();
    void recordOutOfServiceCanBeWorkedOn_data();
    void recordOutOfServiceCanBeWorkedOn();
    void soaShowsTheRaisedSerial_data();
    void soaShowsTheRaisedSerial();
    void ttlSharedByTheRRsetIsToldAndTaken();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    QCheckBox* disabledBox() const { return frm().findChild<QCheckBox*>(u"chkRecDisabled"_s); }
    // Opens the record whose "Data" cell is data; the editors then show it.
    void openRecordWithData(const QString& data);
    void takeOutOfService(const QString& content);
    QStringList markedRows() const;
    void saveShownRecord();

    // Declared before the windows, so it is destroyed after them should the explicit teardown not
    // run.
    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eServerState::initTestCase() {
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->loadZone(Zone, zoneFile(), {}, &error), qPrintable(error));
    component::registerPowerDnsComponent();
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    // Only ever the private server on the loopback address.
    driver().connectAndWait(*m_server, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList{Zone}, Timeout);
}

// Runs before every test function and every data row. Loading the file again restores the records
// and the serial, emptying the find box brings back rows hidden by an earlier test, and opening
// the zone makes the window read the fresh state. The log is cleared last, so a test counts only
// its own messages.
void TestE2eServerState::init() {
    QString error;
    QVERIFY2(m_server->loadZone(Zone, zoneFile(), {}, &error), qPrintable(error));
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecFilter"), QString());
    driver().openZone(Zone, Timeout);
    driver().clearLog();
}

void TestE2eServerState::cleanupTestCase() {
    // The windows are missing if the setup failed early. Otherwise the worker is stopped first,
    // then the windows go, and the server they were connected to goes last.
    if (m_windows) {
        frm().stopWorker();
    }
    m_windows.reset();
    m_server.reset();
}

// Searches only the rows the list currently holds, so the find box must let the wanted record
// through. By default a failed check in here returns from this helper alone: the test is marked as
// failed, but the caller carries on.
void TestE2eServerState::openRecordWithData(const QString& data) {
    for (int row = 0; row < driver().recordCount(); ++row) {
        if (driver().recordCell(row, RecordListModel::DataColumn) == data) {
            driver().clickRecordRow(row);
            QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(row), Timeout);
            return;
        }
    }
    QFAIL(qPrintable(u"no row shows "_s + data));
}

// As another tool does: through the API, behind the window's back; the zone is then opened again.
void TestE2eServerState::takeOutOfService(const QString& content) {
    const QByteArray body =
        uR"({"rrsets": [{"name": "www.state.test.", "type": "A", "ttl": 300,
        "changetype": "REPLACE", "records": [{"content": "192.0.2.10", "disabled": %1},
            {"content": "192.0.2.11", "disabled": %2}]}]})"_s
            .arg(content == u"192.0.2.10"_s ? u"true"_s : u"false"_s,
                 content == u"192.0.2.11"_s ? u"true"_s : u"false"_s)
            .toUtf8();
    QVERIFY(componenttest::patchZone(*m_server, Zone, body));
    driver().openZone(Zone, Timeout);
    // Waiting for the marks ensures that the list shows the new state before a test picks a row
    // from it.
    QTRY_COMPARE_WITH_TIMEOUT(markedRows(), content.isEmpty() ? QStringList() : QStringList{content}, Timeout);
}

// The "Data" cells of the rows marked out of service.
QStringList TestE2eServerState::markedRows() const {
    QStringList marked;
    for (int row = 0; row < driver().recordCount(); ++row) {
        // The icon in the name cell is the mark; a row in service has no decoration at all.
        if (driver().records()->index(row, RecordListModel::NameColumn).data(Qt::DecorationRole).isValid()) {
            marked << driver().recordCell(row, RecordListModel::DataColumn);
        }
    }
    return marked;
}

void TestE2eServerState::saveShownRecord() {
    // With the log emptied, the first message belongs to this save. The wait ends on whatever
    // message comes first, so a refusal fails the comparison with its own text instead of running
    // into the timeout. Later messages are left for the caller to check.
    driver().clearLog();
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().isEmpty(), Timeout);
    QCOMPARE(driver().logMessages().value(0), u"Record has been saved."_s);
}

void TestE2eServerState::recordOutOfServiceIsMarkedAndFound() {
    takeOutOfService(u"192.0.2.11"_s);
    QAbstractItemModel* records = driver().records();
    for (int row = 0; row < driver().recordCount(); ++row) {
        const bool off = driver().recordCell(row, RecordListModel::DataColumn) == u"192.0.2.11"_s;
        const QModelIndex name = records->index(row, RecordListModel::NameColumn);
        // Checked in both directions for every row: the disabled record has an icon and a text
        // colour of its own, and no other row, SOA and NS included, has either.
        QCOMPARE(name.data(Qt::DecorationRole).isValid(), off);
        QCOMPARE(name.data(Qt::ForegroundRole).isValid(), off);
    }
    // Find knows the mark: only the record out of service is left.
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"disabled"_s);
    QTRY_COMPARE(driver().recordCount(), 1);
    QCOMPARE(driver().recordCell(0, RecordListModel::DataColumn), u"192.0.2.11"_s);

    openRecordWithData(u"192.0.2.11"_s);
    QVERIFY(disabledBox()->isChecked());
    QVERIFY(disabledBox()->isEnabled());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecFilter"), QString());
    openRecordWithData(u"192.0.2.10"_s);
    QVERIFY(!disabledBox()->isChecked());
    driver().openRecord(Zone, u"SOA"_s, Timeout);
    QVERIFY(!disabledBox()->isEnabled());  // a zone is not served without its SOA
}

void TestE2eServerState::recordOutOfServiceCanBeWorkedOn_data() {
    QTest::addColumn<QString>("offOnServer");  // the record taken out of service through the API first
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("held");  // the RRset on the server afterwards
    QTest::addColumn<QStringList>("served");
    QTest::newRow("TTL changed") << u"192.0.2.11"_s << u"ttl"_s << u"600 192.0.2.10 192.0.2.11 off"_s
                                 << QStringList{u"192.0.2.10"_s};
    QTest::newRow("data changed") << u"192.0.2.11"_s << u"data"_s << u"300 192.0.2.10 192.0.2.12 off"_s
                                  << QStringList{u"192.0.2.10"_s};
    QTest::newRow("removed") << u"192.0.2.11"_s << u"remove"_s << u"300 192.0.2.10"_s << QStringList{u"192.0.2.10"_s};
    QTest::newRow("back into service") << u"192.0.2.11"_s << u"switch"_s << u"300 192.0.2.10 192.0.2.11"_s
                                       << QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s};
    // Starts with both records in service, so the same click that enables in the row above
    // disables here.
    QTest::newRow("taken out of service")
        << QString() << u"switch"_s << u"300 192.0.2.10 192.0.2.11 off"_s << QStringList{u"192.0.2.10"_s};
}

void TestE2eServerState::recordOutOfServiceCanBeWorkedOn() {
    QFETCH(QString, offOnServer);
    QFETCH(QString, action);
    QFETCH(QString, held);
    QFETCH(QStringList, served);
    takeOutOfService(offOnServer);
    openRecordWithData(u"192.0.2.11"_s);
    if (action == u"remove"_s) {
        driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
        QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(u"Record has been removed."_s), 1, Timeout);
    } else {
        if (action == u"ttl"_s) {
            MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"600"_s);
        } else if (action == u"data"_s) {
            driver().setFieldValue(0, u"192.0.2.12"_s);
        } else {
            QTest::mouseClick(disabledBox(), Qt::LeftButton);
        }
        saveShownRecord();
    }
    // Both views are needed: the API proves that a disabled record was kept rather than deleted,
    // and dig proves that it is not served.
    QCOMPARE(heldRRset(*m_server, Www, u"A"_s), held);
    QStringList answers = m_server->dig(Www, u"A"_s);
    answers.sort();
    QCOMPARE(answers, served);
    // The window shows what the server holds: the row marked as the record is.
    driver().openZone(Zone, Timeout);
    const QString offAfter = held.contains(u" off"_s) ? held.section(u' ', -2, -2) : QString();
    QTRY_COMPARE_WITH_TIMEOUT(markedRows(), offAfter.isEmpty() ? QStringList() : QStringList{offAfter}, Timeout);
}

void TestE2eServerState::soaShowsTheRaisedSerial_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("record saved") << u"record"_s;
    QTest::newRow("zone comment saved") << u"zone"_s;
    QTest::newRow("record removed") << u"remove"_s;
}

// Every save raises the serial on the server; the SOA row, and the SOA in the editors, show the raised one.
void TestE2eServerState::soaShowsTheRaisedSerial() {
    QFETCH(QString, change);
    const int soaRow = driver().findRecord(Zone, u"SOA"_s);
    // The SOA's cell joins its fields with commas, and the serial is the third, at index 2. The
    // check that follows confirms that the reload has put the serial back to the file's value.
    const QString serialBefore = driver().recordCell(soaRow, RecordListModel::DataColumn).section(u',', 2, 2);
    QCOMPARE(serialBefore, u"2026121501"_s);
    if (change == u"record"_s) {
        openRecordWithData(u"192.0.2.20"_s);
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"900"_s);
        saveShownRecord();
    } else if (change == u"remove"_s) {
        openRecordWithData(u"192.0.2.20"_s);
        driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
        QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(u"Record has been removed."_s), 1, Timeout);
    } else {
        driver().openRecord(Zone, u"SOA"_s, Timeout);  // open while the zone is saved
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneComments"), u"raised by a comment"_s);
        driver().click(control<QPushButton>(frm(), "btnZoneSave"));
        QTRY_COMPARE_WITH_TIMEOUT(driver().countLog(u"Zone ["_s + Zone + u"] has been updated"_s), 1, Timeout);
    }
    // dig separates the same fields with blanks. Only a rise is required, not a particular number,
    // because the server chooses the new serial.
    const QString served = m_server->dig(Zone, u"SOA"_s).value(0).section(u' ', 2, 2);
    QVERIFY(served.toUInt() > serialBefore.toUInt());
    // The row is looked up again because the list may have changed, but the zone is not reopened:
    // the new serial has to reach the list as a result of the save or removal itself.
    const int row = driver().findRecord(Zone, u"SOA"_s);
    QTRY_COMPARE(driver().recordCell(row, RecordListModel::DataColumn).section(u',', 2, 2), served);
    if (change == u"zone"_s) {
        // The SOA was left open during the save, so the serial field in the editors must have been
        // replaced along with the row.
        QCOMPARE(driver().fieldRows().value(2).second, served);
        // What the editors show is the server's: nothing is waiting to be saved.
        driver().openRecord(u"ns1.state.test"_s, u"A"_s, Timeout);
        QVERIFY(qApp->activeModalWidget() == nullptr);
    }
}

void TestE2eServerState::ttlSharedByTheRRsetIsToldAndTaken() {
    auto* note = frm().findChild<QLabel*>(u"lblRecTtlShared"_s);
    QVERIFY(note);
    openRecordWithData(u"192.0.2.20"_s);
    // mail has one A record, so there is nothing to share and the note stays hidden.
    QVERIFY(note->isHidden());
    openRecordWithData(u"192.0.2.10"_s);
    QVERIFY(note->isVisibleTo(&frm()));
    QCOMPARE(note->text(), u"shared by the 2 A records of www.state.test"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"900"_s);
    saveShownRecord();
    // This message comes in addition to "Record has been saved.", which saveShownRecord has
    // already required as the first one.
    QTRY_COMPARE(driver().countLog(u"The TTL 900 now holds for all 2 A records of www.state.test."_s), 1);
    QCOMPARE(heldRRset(*m_server, Www, u"A"_s), u"900 192.0.2.10 192.0.2.11"_s);
    // The sibling was not edited and the zone was not reopened, so the 900 shown here comes from
    // the window's own update of the whole RRset.
    openRecordWithData(u"192.0.2.11"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"900"_s);
}

QTEST_MAIN(TestE2eServerState)
#include "support/Controls.h"
#include "tst_e2e_serverstate.moc"
