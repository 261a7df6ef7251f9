/*
 * Drives the main window against an installed fake component to change several records at once.
 * init fills the zone and shows the windows; a test then calls openZone, selects rows with
 * highlight, and starts an action by key, button or QAction. Dialogs block the call that opens
 * them, so their answers are armed beforehand with ModalAnswer and DialogAnswer. Results are read
 * from three places: the window's log and editors, the fake's call log, and the records the fake
 * holds.
 */
#include "DialogAnswer.h"
#include "ModalAnswer.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "dialogs/FrmBatchPreview.h"
#include "fakes/FakeComponent.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and an upper bound only: the waiting macros go on as soon as their condition
// holds.
constexpr int Timeout = 15000;

// The rows of the preview's table, cells joined by " ; ".
QStringList tableLines(const QTableView& table) {
    // Reads the model rather than the view, so rows scrolled out of sight are included.
    QStringList lines;
    const QAbstractItemModel* model = table.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        lines << cells.join(u" ; "_s);
    }
    return lines;
}

}  // namespace

// Several records changed in one step in the main window, with the fake component: extended selection, the actions
// enabled only for more than one record, the question before a removal, the preview, Cancel that sends nothing,
// Apply, and unsaved edits that are asked about first.
class TestFrmBatch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneRowBehavesAsBefore();
    void removeQuestionNamesCountsAndTypes_data();
    void removeQuestionNamesCountsAndTypes();
    void previewListsTheRRsetsAndCancelSendsNothing();
    void removeByDelAfterQuestionAndPreview();
    void selectAllThenDisableByKey();
    void unsavedEditsAreAskedAboutFirst();

private:
    // Valid only between init and cleanup, while m_windows is set.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // A new driver is made for each use, so none outlives the window it refers to.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openZone();
    // Ctrl-clicks the rows of these records ("name type") after a plain click on the first.
    void highlight(const QStringList& records);
    void pressKey(int key, Qt::KeyboardModifiers modifiers) const;

    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

void TestFrmBatch::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    // Installed before the windows are built, so that they cannot reach for a component while
    // there is no fake.
    m_fake = FakeComponent::install();
    m_fake->addZone(u"example.com"_s);
    // Adds two records, SOA and NS. With the four below the zone has six, the number openZone
    // checks and the tests count from.
    m_fake->addSoaAndNs(u"example.com"_s);
    m_fake->addRecord(u"example.com"_s, u"www.example.com"_s, u"A"_s, 3600, {}, {u"192.0.2.10"_s});
    m_fake->addRecord(u"example.com"_s, u"ftp.example.com"_s, u"A"_s, 3600, {}, {u"192.0.2.11"_s});
    m_fake->addRecord(u"example.com"_s, u"www.example.com"_s, u"AAAA"_s, 3600, {}, {u"2001:db8::10"_s});
    m_fake->addRecord(u"example.com"_s, u"example.com"_s, u"MX"_s, 3600, {}, {u"10"_s, u"mail.example.com"_s});
    PrivateSettings::clear();
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
}

void TestFrmBatch::cleanup() {
    // The windows go first, while the fake they may still call is installed.
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

void TestFrmBatch::openZone() {
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    // The button becoming enabled is taken as the sign that the connection attempt is over; only
    // then is the zone opened.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    QCOMPARE(driver().recordCount(), 6);
    // Drops the messages about connecting and opening, so that tests can compare the log from its
    // first line.
    driver().clearLog();
}

void TestFrmBatch::highlight(const QStringList& records) {
    auto* list = control<RecordListView>(frm(), "lvRecords");
    for (qsizetype i = 0; i < records.size(); ++i) {
        const int row = driver().findRecord(records[i].section(u' ', 0, 0), records[i].section(u' ', 1, 1));
        QVERIFY2(row >= 0, qPrintable(records[i]));
        const QModelIndex index = driver().records()->index(row, 0);
        // The plain click drops any earlier selection and the Ctrl-clicks add to it. visualRect is
        // in viewport coordinates, so the click has to go to the viewport, not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(index).center());
    }
    // The counts match only if each record is listed once, as a second Ctrl-click on a row would
    // deselect it.
    QTRY_COMPARE_WITH_TIMEOUT(list->selectionModel()->selectedRows().size(), records.size(), Timeout);
}

void TestFrmBatch::pressKey(int key, Qt::KeyboardModifiers modifiers) const {
    // Keys and shortcuts depend on the active window and the focus, so both are settled before the
    // key is sent.
    frm().activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(frm().isActiveWindow(), Timeout);
    auto* list = control<RecordListView>(frm(), "lvRecords");
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key(key), modifiers);
}

void TestFrmBatch::oneRowBehavesAsBefore() {
    openZone();
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->selectionMode(), QAbstractItemView::ExtendedSelection);
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    // One selected record is not enough for these three actions.
    for (const char* name : {"actRecordsSetTtl", "actRecordsDisable", "actRecordsEnable"}) {
        QVERIFY2(!control<QAction>(frm(), name)->isEnabled(), name);
    }
    // Del removes the one record at once, as it always did: no question, no preview.
    pressKey(Qt::Key_Delete, Qt::NoModifier);
    // The whole log is compared, so any further message would fail the test too.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(m_fake->countCalls(u"PreviewBatch("_s), 0);

    // The ftp record comes first, so it gets the plain click and is the one the editors must show
    // below.
    highlight({u"ftp.example.com A"_s, u"example.com MX"_s});
    for (const char* name : {"actRecordsSetTtl", "actRecordsDisable", "actRecordsEnable"}) {
        QVERIFY2(control<QAction>(frm(), name)->isEnabled(), name);
    }
    QVERIFY(control<QPushButton>(frm(), "btnRecordRemove")->isEnabled());
    // The editors keep the record the plain click loaded.
    QTRY_VERIFY_WITH_TIMEOUT(control<QTableWidget>(frm(), "vleRecData")->item(0, 1) != nullptr &&
                                 control<QTableWidget>(frm(), "vleRecData")->item(0, 1)->text() == u"192.0.2.11"_s,
                             Timeout);
}

void TestFrmBatch::removeQuestionNamesCountsAndTypes_data() {
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("question");
    // Two A records and one AAAA make the "3 records (2 A, 1 AAAA)" of the question.
    QTest::newRow("two types") << QStringList{u"www.example.com A"_s, u"ftp.example.com A"_s, u"www.example.com AAAA"_s}
                               << u"Remove 3 records (2 A, 1 AAAA) from example.com?"_s;
    // Three rows are selected but only two are counted, because the SOA is left out. A is named
    // before MX although MX is clicked first, so the types do not follow the order of the clicks.
    QTest::newRow("the SOA among them")
        << QStringList{u"example.com SOA"_s, u"example.com MX"_s, u"www.example.com A"_s}
        << u"Remove 2 records (1 A, 1 MX) from example.com? The SOA record is left out: it belongs to the zone and "
           "is never removed."_s;
}

void TestFrmBatch::removeQuestionNamesCountsAndTypes() {
    QFETCH(QStringList, records);
    QFETCH(QString, question);
    openZone();
    highlight(records);
    // Answering No must end the matter: no preview is asked for and all six records stay.
    const ModalAnswer answer(QMessageBox::No);
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordRemove"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen().shown, Timeout);
    QCOMPARE(answer.seen().text, question);
    QCOMPARE(answer.seen().defaultButton, QMessageBox::No);
    QCOMPARE(m_fake->countCalls(u"PreviewBatch("_s), 0);
    QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(6));
}

void TestFrmBatch::previewListsTheRRsetsAndCancelSendsNothing() {
    openZone();
    highlight({u"www.example.com A"_s, u"www.example.com AAAA"_s, u"example.com MX"_s});
    // Armed together with the preview answer below. Each waits for its own type of dialog, so the
    // two are answered in the order they open.
    DialogAnswer<QInputDialog> ttl([](QInputDialog& dialog) {
        QCOMPARE(dialog.objectName(), u"dlgRecordsTtl"_s);
        dialog.setIntValue(300);
        dialog.accept();
    });
    // These two are declared before preview, whose callback writes to them by reference, so they
    // outlive it.
    QStringList shown;
    QString summary;
    DialogAnswer<FrmBatchPreview> preview([&](FrmBatchPreview& dialog) {
        shown = tableLines(*dialog.tblBatchChanges);
        summary = dialog.lblBatchSummary->text();
        QTest::mouseClick(dialog.btnBatchCancel, Qt::LeftButton);
    });
    control<QAction>(frm(), "actRecordsSetTtl")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(preview.appeared(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        driver().countLog(u"Change of 3 records in zone [example.com] cancelled: nothing was changed"_s) == 1, Timeout);
    // Three records make three RRsets here, since the two www records differ in type and so belong
    // to different sets.
    QCOMPARE(summary, u"Set TTL to 300: 3 records of zone example.com, 3 RRsets to change."_s);
    // In the list's order.
    QCOMPARE(shown, (QStringList{u"change ; example.com ; MX ; 3600: 10 mail.example.com ; 300: 10 mail.example.com"_s,
                                 u"change ; www.example.com ; A ; 3600: 192.0.2.10 ; 300: 192.0.2.10"_s,
                                 u"change ; www.example.com ; AAAA ; 3600: 2001:db8::10 ; 300: 2001:db8::10"_s}));
    // The preview was shown, but Cancel must stop before ApplyBatch, so the TTLs in the fake are
    // still 3600.
    QCOMPARE(m_fake->countCalls(u"ApplyBatch("_s), 0);
    for (const FakeRecordContent& record : m_fake->records(u"example.com"_s)) {
        QCOMPARE(record.ttl, 3600);
    }
}

void TestFrmBatch::removeByDelAfterQuestionAndPreview() {
    openZone();
    highlight({u"www.example.com A"_s, u"www.example.com AAAA"_s});
    // Two steps stand between the key and the removal: Yes to this question, then Apply in the
    // preview.
    const ModalAnswer question(QMessageBox::Yes);
    DialogAnswer<FrmBatchPreview> preview(
        [](FrmBatchPreview& dialog) { QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton); });
    pressKey(Qt::Key_Delete, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(driver().countLog(u"2 records removed from zone [example.com]"_s) == 1, Timeout);
    QCOMPARE(question.seen().text, u"Remove 2 records (1 A, 1 AAAA) from example.com?"_s);
    QVERIFY(preview.appeared());
    // Six records less two leaves four, checked in the window's list here and in the fake below.
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 4, Timeout);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"A"_s), -1);
    QCOMPARE(driver().findRecord(u"www.example.com"_s, u"AAAA"_s), -1);
    QCOMPARE(m_fake->records(u"example.com"_s).size(), size_t(4));
    // The attempt is logged ahead of its result, so it is the first line since openZone cleared
    // the log.
    QCOMPARE(driver().logMessages().first(), u"Try remove records: 2 records in zone [example.com]"_s);
}

void TestFrmBatch::selectAllThenDisableByKey() {
    openZone();
    // Loads this record into the editors, so that the last check can see them follow the change.
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    // Takes in all six rows, the SOA included; leaving it out is up to the action.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(control<RecordListView>(frm(), "lvRecords")->selectionModel()->selectedRows().size(), 6,
                              Timeout);
    DialogAnswer<FrmBatchPreview> preview(
        [](FrmBatchPreview& dialog) { QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton); });
    pressKey(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    // Every record but the SOA: NS, A, A, AAAA, MX.
    QTRY_VERIFY_WITH_TIMEOUT(driver().countLog(u"5 records in zone [example.com] disabled"_s) == 1, Timeout);
    for (const FakeRecordContent& record : m_fake->records(u"example.com"_s)) {
        // Expects true for the five other records and false for the SOA.
        QCOMPARE(record.disabled, record.type != u"SOA"_s);
    }
    const int www = driver().findRecord(u"www.example.com"_s, u"A"_s);
    // The row's accessible text is the bare name only while the record is enabled, so a different
    // text shows that the list has caught up with the change.
    QTRY_VERIFY_WITH_TIMEOUT(
        driver().records()->index(www, 0).data(Qt::AccessibleTextRole).toString() != u"www.example.com"_s, Timeout);
    QVERIFY(control<QCheckBox>(frm(), "chkRecDisabled")->isChecked());
}

void TestFrmBatch::unsavedEditsAreAskedAboutFirst() {
    openZone();
    driver().openRecord(u"www.example.com"_s, u"A"_s, Timeout);
    // Changes the TTL from 3600 to 120 in the editor without saving it.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"120"_s);
    // The plain click lands on the record that is already open, so it does not replace the edit;
    // the next line makes sure of that.
    highlight({u"www.example.com A"_s, u"ftp.example.com A"_s});
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"120"_s);  // the edit is still there
    // No check asks whether this dialog came. The answer is there so that, if it opens, it is
    // closed and trigger can return.
    DialogAnswer<QInputDialog> ttl([](QInputDialog& dialog) {
        dialog.setIntValue(60);
        dialog.accept();
    });
    const ModalAnswer question(QMessageBox::Cancel);
    control<QAction>(frm(), "actRecordsSetTtl")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(question.seen().shown, Timeout);
    QCOMPARE(question.seen().text, u"Save the changes to www.example.com A?"_s);
    // Cancel gives up the whole action: no preview is requested, and the unsaved 120 stays in the
    // editor.
    QCOMPARE(m_fake->countCalls(u"PreviewBatch("_s), 0);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"120"_s);
}

// Widgets need a QApplication, which this macro sets up, unlike the guiless variant.
QTEST_MAIN(TestFrmBatch)
#include "tst_frmbatch.moc"
