/*
 * Drives the search window through the real main window, with a fake component answering in place
 * of a server. Before each test function init() seeds the fake with zones and records and connects
 * a fresh set of windows; cleanup() takes both down again. A test opens the search window with
 * openSearch(), sends a query with searchFor() and finds its rows by name and type with
 * resultRow(). It then reads the outcome in the labels, the table, the log or the main window. The
 * expected counts follow from the records seeded in init(), so a record added there can change
 * several of them.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "app/search/FrmSearch.h"
#include "app/search/SearchCommands.h"
#include "app/search/SearchResultModel.h"
#include "fakes/FakeComponent.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the QTRY_ waits. They poll and go on as soon as the condition
// holds, so a large value costs time only when a test fails.
constexpr int Timeout = 15000;

}  // namespace

// The search window with the fake component: typing and Enter, the group and limit chosen, the count and the cut
// text, finding by address with the missing records shown as such, and opening a result in the main window.
class TestFrmSearch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionOpensOneWindow();
    void enterSearchesAndTheCountTells_data();
    void enterSearchesAndTheCountTells();
    void failedSearchSaysWhy();
    void addressShowsMissingRecords();
    void doubleClickOpensTheZoneAndHighlightsTheRecord();
    void enterOpensAResultOfAnotherZone();
    void resultOfAnotherGroupIsExplained();
    void selectedRecordsOfOneZone();
    void recordsOfOneZoneAreHighlightedTogether();

private:
    // Valid only between init() and cleanup(), while m_windows holds the windows.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    FrmSearch* openSearch();
    // Types the query, presses Enter and waits for the reply's count.
    void searchFor(FrmSearch& window, const QString& text);
    QTableView* results(FrmSearch& window) const { return control<QTableView>(window, "tblSearchResults"); }
    int resultRow(FrmSearch& window, const QString& name, const QString& type) const;
    void doubleClickResult(FrmSearch& window, int row) const;
    bool recordHighlighted(const QString& name, const QString& type) const;

    // Kept beside the installed fake so that a test can still steer it after the windows exist, as
    // failedSearchSaysWhy() does.
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

// Seeds the fake, then builds the windows and connects them, in that order, so that the records
// are in place by the time the client first asks. A check that fails here makes Qt Test skip the
// test function that would follow.
void TestFrmSearch::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 300, {}, {u"192.0.2.10"_s});
    m_fake->addRecord(u"a.test"_s, u"mail.a.test"_s, u"A"_s, 300, {}, {u"192.0.2.11"_s});
    // Holds mail.a.test in its data and not in its name, so a search for "*mail*" finds it only by
    // looking at the data too.
    m_fake->addRecord(u"a.test"_s, u"a.test"_s, u"MX"_s, 300, {}, {u"10"_s, u"mail.a.test"_s});
    m_fake->addZone(u"c.test"_s);
    m_fake->addSoaAndNs(u"c.test"_s);
    m_fake->addRecord(u"c.test"_s, u"mail.c.test"_s, u"A"_s, 300, {}, {u"192.0.2.30"_s});
    m_fake->addZone(u"b.test"_s, 2);
    m_fake->addSoaAndNs(u"b.test"_s);
    m_fake->addRecord(u"b.test"_s, u"www.b.test"_s, u"A"_s, 300, {}, {u"192.0.2.10"_s});
    m_fake->addZone(u"2.0.192.in-addr.arpa"_s);
    m_fake->addSoaAndNs(u"2.0.192.in-addr.arpa"_s);
    m_fake->addRecord(u"2.0.192.in-addr.arpa"_s, u"10.2.0.192.in-addr.arpa"_s, u"PTR"_s, 300, {}, {u"www.a.test"_s});
    // Comes before the windows are made, so that they cannot start with settings kept by an
    // earlier test.
    PrivateSettings::clear();
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    // Connecting may leave log lines of its own. Without this the tests that compare the whole log
    // with a single search line would fail.
    driver().clearLog();
}

void TestFrmSearch::cleanup() {
    // The windows go first, while the fake they talk to is still installed.
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// Opens the window by its shortcut and returns nullptr when it does not appear. Callers check the
// pointer with QVERIFY, which stops the test function itself; a QVERIFY in here could not return a
// value.
FrmSearch* TestFrmSearch::openSearch() {
    QTest::keyClick(&frm(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FrmSearch* window = frm().searchCommands().window();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    // Watches the result model for the rest of the test and reports broken model signals or
    // indexes as test failures. The window is its parent and deletes it.
    new QAbstractItemModelTester(results(*window)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 window);
    return window;
}

void TestFrmSearch::searchFor(FrmSearch& window, const QString& text) {
    auto* query = control<QLineEdit>(window, "edtSearch");
    MainWindowDriver::setText(query, text);
    // Empties the count of an earlier search, which would otherwise satisfy the wait below before
    // the new reply is there.
    control<QLabel>(window, "lblSearchCount")->clear();
    QTest::keyClick(query, Qt::Key_Return);
    // Either outcome ends the wait: a reply writes a count containing "results", even for none or
    // one ("0 results", "1 results"), while a failure shows the message label instead.
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(window, "lblSearchCount")->text().contains(u"results"_s) ||
                                 control<QLabel>(window, "lblSearchMessage")->isVisible(),
                             Timeout);
}

// Returns the first row whose name and type both match exactly, or -1. Tests look rows up this way
// so that they do not depend on the order of the results.
int TestFrmSearch::resultRow(FrmSearch& window, const QString& name, const QString& type) const {
    const QAbstractItemModel* model = results(window)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, SearchResultModel::NameColumn).data().toString() == name &&
            model->index(row, SearchResultModel::TypeColumn).data().toString() == type) {
            return row;
        }
    }
    return -1;
}

void TestFrmSearch::doubleClickResult(FrmSearch& window, int row) const {
    QTableView* table = results(window);
    const QModelIndex index = table->model()->index(row, SearchResultModel::NameColumn);
    // Brings the row into view first, because a row scrolled out of sight has no point in the
    // viewport that could be clicked.
    table->scrollTo(index);
    const QPoint where = table->visualRect(index).center();
    // An item view takes a double click as one only on the index that was pressed before, so a
    // plain click on the same spot goes first. Both go to the viewport, whose coordinates
    // visualRect() uses.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, where);
}

bool TestFrmSearch::recordHighlighted(const QString& name, const QString& type) const {
    // A row below zero means that nothing is highlighted; the test for it comes first so that
    // recordCell() is not asked for such a row.
    const int row = driver().highlightedRow();
    return row >= 0 && driver().recordCell(row, RecordListModel::NameColumn) == name &&
           driver().recordCell(row, RecordListModel::TypeColumn) == type && driver().recordShown(row);
}

void TestFrmSearch::actionOpensOneWindow() {
    auto* action = frm().findChild<QAction*>(u"actSearch"_s);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), u"Search all zones..."_s);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    QVERIFY(!window->isModal());
    // The window opens ready for typing, with the keyboard focus in the query box.
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*window, "edtSearch"));
    // A second trigger while the window is open must bring back the same object. Counting the
    // children as well catches a second window that searchCommands() would not report.
    action->trigger();
    QCOMPARE(frm().searchCommands().window(), window);
    QCOMPARE(frm().findChildren<FrmSearch*>().size(), 1);
}

void TestFrmSearch::enterSearchesAndTheCountTells_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("allGroups");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("logLine");

    // The PTR of 192.0.2.10 points to www.a.test: its data matches too.
    QTest::newRow("shown group") << u"www.*"_s << false << 100 << u"2 results"_s << 2
                                 << u"Search of \"www.*\": 2 results"_s;
    QTest::newRow("all groups") << u"www.*"_s << true << 100 << u"3 results"_s << 3
                                << u"Search of \"www.*\": 3 results"_s;
    // Three records of the shown group match: mail.a.test A, the MX of a.test through its data,
    // and mail.c.test A. The limit of 2 cuts them, which the label tells with "first", while the
    // log line just counts the rows received.
    QTest::newRow("cut") << u"*mail*"_s << false << 2 << u"first 2 results; narrow the search"_s << 2
                         << u"Search of \"*mail*\": 2 results"_s;
    // Finding nothing is a normal reply: it gives a count of zero and a log line, not an error
    // message.
    QTest::newRow("nothing") << u"nowhere"_s << true << 100 << u"0 results"_s << 0
                             << u"Search of \"nowhere\": 0 results"_s;
}

void TestFrmSearch::enterSearchesAndTheCountTells() {
    QFETCH(QString, query);
    QFETCH(bool, allGroups);
    QFETCH(int, limit);
    QFETCH(QString, count);
    QFETCH(int, rows);
    QFETCH(QString, logLine);
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    // Checks the limit the window starts with, before the row's own limit replaces it.
    QCOMPARE(control<QSpinBox>(*window, "spnSearchLimit")->value(), 100);
    // Entry 0 of the chooser searches the group shown in the main window, entry 1 all groups.
    control<QComboBox>(*window, "cboSearchGroups")->setCurrentIndex(allGroups ? 1 : 0);
    control<QSpinBox>(*window, "spnSearchLimit")->setValue(limit);
    searchFor(*window, query);
    QCOMPARE(control<QLabel>(*window, "lblSearchCount")->text(), count);
    QCOMPARE(results(*window)->model()->rowCount(), rows);
    // Compares the whole log, so a second line for the same search would fail here.
    QCOMPARE(driver().logMessages(), QStringList{logLine});
}

void TestFrmSearch::failedSearchSaysWhy() {
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    // Makes the next Search call of the fake fail with this text. It must be set before the query
    // is sent, and the window is expected to show the text unchanged.
    m_fake->failNext(u"Search"_s, u"The server failed to carry out the request (HTTP 500): busy"_s);
    searchFor(*window, u"www.*"_s);
    QCOMPARE(control<QLabel>(*window, "lblSearchMessage")->text(),
             u"The server failed to carry out the request (HTTP 500): busy"_s);
    QCOMPARE(results(*window)->model()->rowCount(), 0);
    // searchFor() emptied this label before sending, so the check proves that a failed search
    // writes no count.
    QVERIFY(control<QLabel>(*window, "lblSearchCount")->text().isEmpty());
}

void TestFrmSearch::addressShowsMissingRecords() {
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    MainWindowDriver::setText(control<QLineEdit>(*window, "edtSearch"), u"192.0.2.11"_s);
    // The button starts the address search; Enter in the query box, as searchFor() sends it,
    // starts the ordinary one.
    QTest::mouseClick(control<QPushButton>(*window, "btnSearchAddress"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*window, "lblSearchCount")->text(), u"2 results"_s, Timeout);
    const QAbstractItemModel* model = results(*window)->model();
    const int missing = resultRow(*window, u"11.2.0.192.in-addr.arpa"_s, u"PTR"_s);
    QVERIFY(missing >= 0);
    QCOMPARE(model->index(missing, SearchResultModel::StateColumn).data().toString(), u"missing"_s);
    // A missing record shows the data it would need: the name of the A record with that address,
    // here with a closing dot.
    QCOMPARE(model->index(missing, SearchResultModel::DataColumn).data().toString(), u"mail.a.test."_s);
    // A valid foreground means that the row has a text colour of its own, which sets it apart from
    // records that exist.
    QVERIFY(model->index(missing, SearchResultModel::NameColumn).data(Qt::ForegroundRole).isValid());
    const int present = resultRow(*window, u"mail.a.test"_s, u"A"_s);
    QVERIFY(present >= 0);
    // The state stays empty for a record that exists; only missing ones are marked.
    QCOMPARE(model->index(present, SearchResultModel::StateColumn).data().toString(), QString());
    QCOMPARE(driver().logMessages(), QStringList{u"Search of address \"192.0.2.11\": 2 results"_s});
}

void TestFrmSearch::doubleClickOpensTheZoneAndHighlightsTheRecord() {
    driver().openZone(u"a.test"_s, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecFilter"), u"www"_s);
    QTRY_COMPARE_WITH_TIMEOUT(driver().recordCount(), 1, Timeout);
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    searchFor(*window, u"mail.*"_s);
    const int row = resultRow(*window, u"mail.a.test"_s, u"A"_s);
    QVERIFY(row >= 0);
    doubleClickResult(*window, row);
    QTRY_VERIFY_WITH_TIMEOUT(recordHighlighted(u"mail.a.test"_s, u"A"_s), Timeout);
    QVERIFY(control<QLineEdit>(frm(), "edtRecFilter")->text().isEmpty());
    QCOMPARE(driver().highlightedZone(), u"a.test"_s);
}

void TestFrmSearch::enterOpensAResultOfAnotherZone() {
    // A different zone is open first, so that Enter has to switch zones before it can highlight
    // the record.
    driver().openZone(u"a.test"_s, Timeout);
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    // An address typed as an ordinary query is matched against the record data, and only
    // mail.c.test holds 192.0.2.30.
    searchFor(*window, u"192.0.2.30"_s);
    QCOMPARE(control<QLabel>(*window, "lblSearchCount")->text(), u"1 results"_s);
    results(*window)->setFocus();
    // The test selects no row itself: Enter on the table has to open the single result as the
    // search left it.
    QTest::keyClick(results(*window), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(u"c.test"_s), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(recordHighlighted(u"mail.c.test"_s, u"A"_s), Timeout);
    QVERIFY(control<QLabel>(*window, "lblSearchMessage")->isHidden());
    QVERIFY(window->isVisible());  // Enter opened the result, it did not close the window
}

void TestFrmSearch::resultOfAnotherGroupIsExplained() {
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    // All groups, since b.test is not in the shown group and would not be found otherwise.
    control<QComboBox>(*window, "cboSearchGroups")->setCurrentIndex(1);
    searchFor(*window, u"www.b.test"_s);
    QCOMPARE(control<QLabel>(*window, "lblSearchCount")->text(), u"1 results"_s);
    doubleClickResult(*window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(*window, "lblSearchMessage")->isVisible(), Timeout);
    QVERIFY(control<QLabel>(*window, "lblSearchMessage")->text().startsWith(u"The zone b.test is not in the group"_s));
    // The test opened no zone before, so the empty name shows that the refused result left the
    // main window as it was.
    QCOMPARE(driver().highlightedZone(), QString());
}

void TestFrmSearch::selectedRecordsOfOneZone() {
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    searchFor(*window, u"*mail*"_s);  // mail.a.test A, a.test MX, mail.c.test A
    QCOMPARE(results(*window)->model()->rowCount(), 3);
    QTableView* table = results(*window);
    // Drops whatever the search left selected, so that just the rows chosen below count. The
    // Select flag without Clear adds each row to those before it.
    table->clearSelection();
    table->selectionModel()->select(table->model()->index(resultRow(*window, u"mail.a.test"_s, u"A"_s), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(resultRow(*window, u"a.test"_s, u"MX"_s), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Gives the zone and its selected records, or nothing when the selection does not belong to a
    // single zone.
    const auto selected = window->selectedRecordsOfOneZone();
    QVERIFY(selected.has_value());
    QCOMPARE(selected->first, u"a.test"_s);
    QCOMPARE(selected->second.size(), size_t(2));
    std::vector<api::RecordRef> sorted = selected->second;
    // The order of the selected records is not part of the check. Sorting by type puts "A" before
    // "MX", which fixes the indexes used below.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.type < b.type; });
    QCOMPARE(sorted[0].name, u"mail.a.test"_s);
    QCOMPARE(sorted[0].values[0], u"192.0.2.11"_s);
    QCOMPARE(sorted[1].type, u"MX"_s);
    // The MX data arrives as two values, preference and host, just as init() added them.
    QCOMPARE(sorted[1].values[0], u"10"_s);
    QCOMPARE(sorted[1].values[1], u"mail.a.test"_s);
    // A record of another zone makes it no longer one zone's.
    table->selectionModel()->select(table->model()->index(resultRow(*window, u"mail.c.test"_s, u"A"_s), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(!window->selectedRecordsOfOneZone().has_value());
}

// Records of one zone go to the record list highlighted together, where the actions on many records take them; a
// selection that is not one zone's records cannot go.
void TestFrmSearch::recordsOfOneZoneAreHighlightedTogether() {
    driver().openZone(u"c.test"_s, Timeout);
    // Hides the records of a.test that are to be highlighted later, so the button has to clear the
    // filter as well as change the zone.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecFilter"), u"zzz"_s);
    FrmSearch* window = openSearch();
    QVERIFY(window != nullptr);
    searchFor(*window, u"*mail*"_s);  // mail.a.test A, a.test MX, mail.c.test A
    QTableView* table = results(*window);
    auto* selectInList = control<QPushButton>(*window, "btnSearchSelectInList");
    // Adds one row to the selection and keeps the others; call table->clearSelection() to start
    // afresh.
    const auto highlight = [&](const QString& name, const QString& type) {
        table->selectionModel()->select(table->model()->index(resultRow(*window, name, type), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    table->clearSelection();
    QVERIFY(!selectInList->isEnabled());
    highlight(u"mail.a.test"_s, u"A"_s);
    highlight(u"mail.c.test"_s, u"A"_s);
    QVERIFY(!selectInList->isEnabled());  // two zones
    table->clearSelection();
    highlight(u"mail.a.test"_s, u"A"_s);
    highlight(u"a.test"_s, u"MX"_s);
    QVERIFY(selectInList->isEnabled());

    QTest::mouseClick(selectInList, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(u"a.test"_s), Timeout);
    auto* list = control<QTableView>(frm(), "lvRecords");
    // Reads the main window's selection as "name type" strings. It is called again at each retry
    // of the wait below, because the highlight comes only after the zone has loaded, and it sorts
    // them since the order of selected rows is not fixed.
    const auto highlighted = [&] {
        QStringList shown;
        for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
            shown << driver().recordCell(index.row(), RecordListModel::NameColumn) + u' ' +
                         driver().recordCell(index.row(), RecordListModel::TypeColumn);
        }
        shown.sort();
        return shown;
    };
    // The inner parentheses keep the commas of the list from splitting the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(highlighted(), (QStringList{u"a.test MX"_s, u"mail.a.test A"_s}), Timeout);
    QVERIFY(control<QLineEdit>(frm(), "edtRecFilter")->text().isEmpty());
    // An action on many records becoming available shows that the main window takes the
    // highlighted rows as its own selection.
    QTRY_VERIFY_WITH_TIMEOUT(control<QAction>(frm(), "actRecordsSetTtl")->isEnabled(), Timeout);
}

// Supplies main() with a QApplication. The .moc include after it is needed because a class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFrmSearch)
#include "tst_frmsearch.moc"
