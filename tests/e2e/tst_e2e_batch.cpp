/*
 * Drives the batch actions of the main window on several highlighted records and reads the outcome
 * back from the PowerDNS API and from DNS answers. One server runs for the whole class, while the
 * zone is loaded afresh before each test and the window is torn down after it. A test calls
 * openZone() first, then highlight(), and puts its dialog answers in place before it triggers the
 * action. DNS answers show what is served; the API also shows disabled records and TTLs.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "component/transport/HttpClient.h"
#include "dialogs/FrmBatchPreview.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "gui/ModalAnswer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The longest that a single wait may take, in milliseconds.
constexpr int Timeout = 30000;
const QString Zone = u"batch.test"_s;

// Seven records, a count openZone() checks. www has two addresses in one RRset, so a test can
// touch one and look at what happens to the other. The serial starts at 1, so a larger one proves
// a write.
const QString ZoneText =
    uR"($TTL 3600
@      IN SOA ns1.batch.test. hostmaster.batch.test. 1 10800 3600 604800 3600
@      IN NS  ns1.batch.test.
ns1    IN A   192.0.2.1
www    IN A   192.0.2.10
www    IN A   192.0.2.11
mail   IN MX  10 mx.batch.test.
txt    IN TXT "kept"
)"_s;

}  // namespace

// Several records changed in one step from the window, against a private PowerDNS server on 127.0.0.1: the records
// highlighted in the list, the action, the preview, Apply; the server's API and its DNS answers show the change.
class TestE2eBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void setTtlOfHighlightedRecords();
    void removeHighlightedRecords();
    void disableThenEnable();
    void changeBySecondClientBeforeApplyIsAConflict();

private:
    // Dereferences m_windows, so it and driver() may be used only between openZone() and
    // cleanup().
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openZone();
    void highlight(const QStringList& records);
    // TTL of the RRset as the server's API holds it; 0 when it holds none.
    int ttlOnServer(const QString& name, const QString& type) const;
    // The server's records of the RRset as "content disabled", sorted.
    QStringList recordsOnServer(const QString& name, const QString& type) const;
    QJsonArray rrsetsOnServer() const;
    // A change through the API, as a second client makes it.
    void patchOnServer(const QJsonObject& rrset) const;

    PdnsServer m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eBatch::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

// Clears the settings and reloads the zone, so that nothing a test changed reaches the next one.
// The window is not made here but in openZone().
void TestE2eBatch::init() {
    PrivateSettings::clear();
    QString error;
    QVERIFY2(m_server.loadZone(Zone, ZoneText, {}, &error), qPrintable(error));
}

// Runs after a failed test too, so a window left in the middle of a batch does not live on into
// the next test.
void TestE2eBatch::cleanup() {
    m_windows.reset();
}

void TestE2eBatch::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

// Builds the window, connects and opens the zone. The wait for the zone count comes before the
// click because there is no zone to open until the listing is in. The log is cleared last, so that
// a test sees only lines of its own batch and can rely on the first one.
void TestE2eBatch::openZone() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    driver().connectAndWait(m_server, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Found zones: 1"_s), Timeout);
    driver().openZone(Zone, Timeout);
    QCOMPARE(driver().recordCount(), 7);
    driver().clearLog();
}

// Finds each record by its "name type data" text, because name and type alone do not tell the two
// www addresses apart. The first click is plain and replaces an earlier selection; the later ones
// hold Ctrl and add to it.
void TestE2eBatch::highlight(const QStringList& records) {
    auto* list = control<RecordListView>(frm(), "lvRecords");
    for (qsizetype i = 0; i < records.size(); ++i) {
        int row = -1;
        for (int r = 0; r < driver().recordCount(); ++r) {
            // The data is compared as the list shows it, with commas between its fields:
            // "mail.batch.test MX 10,mx.batch.test".
            if (driver().recordCell(r, 0) + u' ' + driver().recordCell(r, 1) + u' ' + driver().recordCell(r, 2) ==
                records[i]) {
                row = r;
            }
        }
        // The text that was looked for is the failure message, so a record missing from the list
        // is named.
        QVERIFY2(row >= 0, qPrintable(records[i]));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(driver().records()->index(row, 0)).center());
    }
    QTRY_COMPARE_WITH_TIMEOUT(list->selectionModel()->selectedRows().size(), records.size(), Timeout);
}

// Asks the server afresh on each call, so callers may poll it. A reply that is not JSON gives an
// empty array, which the callers see as an RRset without records.
QJsonArray TestE2eBatch::rrsetsOnServer() const {
    component::HttpRequest request;
    request.method = "GET";
    // The zone is addressed by its fully qualified name, hence the dot at the end; names in the
    // reply carry one too.
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + Zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    return QJsonDocument::fromJson(component::HttpClient::perform(request).body)[u"rrsets"_s].toArray();
}

QStringList TestE2eBatch::recordsOnServer(const QString& name, const QString& type) const {
    QStringList records;
    for (const QJsonValue& rrset : rrsetsOnServer()) {
        if (rrset[u"name"_s].toString() == name + u'.' && rrset[u"type"_s].toString() == type) {
            for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
                // A disabled record is still held by the server and listed here, though DNS does
                // not answer with it. The suffix keeps the two states apart.
                records << record[u"content"_s].toString() +
                               (record[u"disabled"_s].toBool() ? u" disabled"_s : u" served"_s);
            }
        }
    }
    records.sort();
    return records;
}

void TestE2eBatch::patchOnServer(const QJsonObject& rrset) const {
    component::HttpRequest request;
    request.method = "PATCH";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + Zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = QJsonDocument(QJsonObject{{u"rrsets"_s, QJsonArray{rrset}}}).toJson(QJsonDocument::Compact);
    const component::HttpResponse answer = component::HttpClient::perform(request);
    // 204 is the API's answer to a change that went through; for another status the reply's body
    // becomes the failure message.
    QVERIFY2(answer.status == 204, answer.body.constData());
}

int TestE2eBatch::ttlOnServer(const QString& name, const QString& type) const {
    for (const QJsonValue& rrset : rrsetsOnServer()) {
        if (rrset[u"name"_s].toString() == name + u'.' && rrset[u"type"_s].toString() == type) {
            return rrset[u"ttl"_s].toInt();
        }
    }
    return 0;
}

// One of the two www addresses is highlighted together with the MX record. A TTL belongs to the
// whole RRset, so the address that was not highlighted gets the new one too and must still be
// served.
void TestE2eBatch::setTtlOfHighlightedRecords() {
    openZone();
    highlight({u"www.batch.test A 192.0.2.10"_s, u"mail.batch.test MX 10,mx.batch.test"_s});
    // Both answers are in place before the action is triggered, because it is the action that
    // brings up the dialogs: first the TTL, then the preview.
    DialogAnswer<QInputDialog> ttl([](QInputDialog& dialog) {
        dialog.setIntValue(120);
        dialog.accept();
    });
    // Filled in while the preview is open and compared afterwards; it stays 0 if no preview came
    // up.
    int previewRows = 0;
    DialogAnswer<FrmBatchPreview> preview([&previewRows](FrmBatchPreview& dialog) {
        previewRows = dialog.tblBatchChanges->model()->rowCount();
        QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton);
    });
    control<QAction>(frm(), "actRecordsSetTtl")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"TTL of 2 records in zone [batch.test] set to 120"_s),
                             Timeout);
    QCOMPARE(previewRows, 2);
    QCOMPARE(driver().logMessages().first(), u"Try set TTL: 2 records in zone [batch.test]"_s);

    QCOMPARE(ttlOnServer(u"www.batch.test"_s, u"A"_s), 120);
    QCOMPARE(ttlOnServer(u"mail.batch.test"_s, u"MX"_s), 120);
    // txt was not highlighted and keeps the TTL of the zone text.
    QCOMPARE(ttlOnServer(u"txt.batch.test"_s, u"TXT"_s), 3600);
    // The order of addresses in a DNS answer is not fixed, so the answer is sorted before it is
    // compared.
    QStringList www = m_server.dig(u"www.batch.test"_s, u"A"_s);
    www.sort();
    QCOMPARE(www, (QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s}));
    // The serial rose, and the list shows it without a reload of the zone.
    const int soa = driver().findRecord(Zone, u"SOA"_s);
    // The serial is the third field of the SOA data, index 2 between commas. It was loaded as 1,
    // and text that is no number converts to 0, so neither a stale nor an empty cell passes.
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordCell(soa, 2).section(u',', 2, 2).toUInt() > 1U, Timeout);
    // In dig's answer the same field stands between spaces.
    QCOMPARE(m_server.dig(Zone, u"SOA"_s).value(0).section(u' ', 2, 2),
             driver().recordCell(soa, 2).section(u',', 2, 2));
}

void TestE2eBatch::removeHighlightedRecords() {
    openZone();
    // Both www addresses go, so that RRset disappears as a whole, while mail must be left as it
    // was.
    highlight({u"www.batch.test A 192.0.2.10"_s, u"www.batch.test A 192.0.2.11"_s, u"txt.batch.test TXT kept"_s});
    // Remove asks a question as well as showing the preview, so both answers are needed.
    const ModalAnswer question(QMessageBox::Yes);
    DialogAnswer<FrmBatchPreview> preview(
        [](FrmBatchPreview& dialog) { QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton); });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordRemove"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"3 records removed from zone [batch.test]"_s), Timeout);
    QCOMPARE(question.seen().text, u"Remove 3 records (2 A, 1 TXT) from batch.test?"_s);
    QCOMPARE(m_server.dig(u"www.batch.test"_s, u"A"_s), QStringList());
    QCOMPARE(m_server.dig(u"txt.batch.test"_s, u"TXT"_s), QStringList());
    QCOMPARE(m_server.dig(u"mail.batch.test"_s, u"MX"_s), QStringList{u"10 mx.batch.test."_s});
    // 7 records less the 3 removed; the wait is for the list to catch up with the server.
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
}

void TestE2eBatch::disableThenEnable() {
    openZone();
    // Makes a fresh answer for each round. Held in a block of its own, the first is gone before
    // the second preview is asked for.
    const auto applyPreview = [] {
        return std::make_unique<DialogAnswer<FrmBatchPreview>>(
            [](FrmBatchPreview& dialog) { QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton); });
    };
    highlight({u"www.batch.test A 192.0.2.10"_s, u"txt.batch.test TXT kept"_s});
    {
        const auto preview = applyPreview();
        control<QAction>(frm(), "actRecordsDisable")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(preview->appeared(), Timeout);
    }
    // The preview having appeared does not mean that the change has arrived, so the API is polled
    // until it shows both states.
    QTRY_COMPARE_WITH_TIMEOUT(recordsOnServer(u"www.batch.test"_s, u"A"_s),
                              (QStringList{u"192.0.2.10 disabled"_s, u"192.0.2.11 served"_s}), Timeout);
    // A disabled record drops out of the DNS answers; its neighbour in the same RRset is still
    // served.
    QCOMPARE(m_server.dig(u"www.batch.test"_s, u"A"_s), QStringList{u"192.0.2.11"_s});
    QCOMPARE(m_server.dig(u"txt.batch.test"_s, u"TXT"_s), QStringList());

    // The rows are looked up again by their text, wherever they stand after the first change.
    highlight({u"www.batch.test A 192.0.2.10"_s, u"txt.batch.test TXT kept"_s});
    {
        const auto preview = applyPreview();
        control<QAction>(frm(), "actRecordsEnable")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(preview->appeared(), Timeout);
    }
    QTRY_COMPARE_WITH_TIMEOUT(recordsOnServer(u"www.batch.test"_s, u"A"_s),
                              (QStringList{u"192.0.2.10 served"_s, u"192.0.2.11 served"_s}), Timeout);
    QStringList www = m_server.dig(u"www.batch.test"_s, u"A"_s);
    www.sort();
    QCOMPARE(www, (QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s}));
    // dig prints TXT data in quotes, whereas the list shows the same record as plain kept.
    QCOMPARE(m_server.dig(u"txt.batch.test"_s, u"TXT"_s), QStringList{u"\"kept\""_s});
}

// A second client changes one of the batch's RRsets while the preview is shown: Apply names it and changes nothing.
void TestE2eBatch::changeBySecondClientBeforeApplyIsAConflict() {
    openZone();
    highlight({u"www.batch.test A 192.0.2.10"_s, u"mail.batch.test MX 10,mx.batch.test"_s});
    DialogAnswer<QInputDialog> ttl([](QInputDialog& dialog) {
        dialog.setIntValue(120);
        dialog.accept();
    });
    // The second client's change is made from inside the preview, so it lands after the preview
    // was built and before Apply is clicked.
    DialogAnswer<FrmBatchPreview> preview([this](FrmBatchPreview& dialog) {
        patchOnServer(QJsonObject{
            {u"name"_s, u"mail.batch.test."_s},
            {u"type"_s, u"MX"_s},
            {u"ttl"_s, 999},
            {u"changetype"_s, u"REPLACE"_s},
            {u"records"_s, QJsonArray{QJsonObject{{u"content"_s, u"20 mx2.batch.test."_s}, {u"disabled"_s, false}}}}});
        QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton);
    });
    control<QAction>(frm(), "actRecordsSetTtl")->trigger();
    // Looks for an error line that names the RRset in conflict; the wait below calls it until one
    // turns up.
    const auto conflictLogged = [this] {
        for (const QString& line : driver().logMessages()) {
            if (line.startsWith(u"Error "_s) && line.contains(u"mail.batch.test"_s)) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(conflictLogged(), Timeout);
    // Nothing of the batch: the other RRset keeps its TTL, the second client's change stands.
    QCOMPARE(ttlOnServer(u"www.batch.test"_s, u"A"_s), 3600);
    // 999 is neither the loaded 3600 nor the batch's 120, so the number itself tells whose change
    // stands.
    QCOMPARE(ttlOnServer(u"mail.batch.test"_s, u"MX"_s), 999);
    QCOMPARE(m_server.dig(u"mail.batch.test"_s, u"MX"_s), QStringList{u"20 mx2.batch.test."_s});
    QVERIFY(!driver().logMessages().contains(u"TTL of 2 records in zone [batch.test] set to 120"_s));
}

QTEST_MAIN(TestE2eBatch)
#include "tst_e2e_batch.moc"
