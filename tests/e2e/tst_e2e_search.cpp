/*
 * Runs one search through the client's windows and follows a result back to the record it stands
 * for. The server and its two zones are set up before any window exists; the test then builds the
 * windows, connects, types a query as a user would and waits for the results to arrive. Opening a
 * result hands control back to the main window, where the zone, the highlighted row and the find
 * box are checked.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "app/search/FrmSearch.h"
#include "app/search/SearchCommands.h"
#include "app/search/SearchResultModel.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;

// The records are written with relative names, so the server completes them with the zone they are
// loaded into: "mail" becomes mail.two.test in two.test. The leading $TTL covers every line, as
// none carries a TTL of its own.
QString zoneText(const QString& records) {
    return u"$TTL 3600\n@ IN SOA ns1.example. hostmaster.example. 2024010101 10800 3600 604800 300\n"
           "@ IN NS ns1.example.\n"_s +
           records;
}

}  // namespace

// The search window against a real server, through the whole client: a query over every zone finds the records of
// two zones; opening one highlights its record in the record list, with the list's find box cleared.
class TestE2eSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void searchAndOpenAResult();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }

    PdnsServer m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eSearch::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(u"one.test"_s,
                               zoneText(u"www IN A 192.0.2.10\nmail IN A 192.0.2.25\n@ IN MX 10 mail.one.test.\n"_s),
                               {}, &error),
             qPrintable(error));
    QVERIFY2(m_server.loadZone(u"two.test"_s, zoneText(u"mail IN A 192.0.2.26\nftp IN A 192.0.2.27\n"_s), {}, &error),
             qPrintable(error));
    component::registerPowerDnsComponent();
    PrivateSettings::clear();
}

void TestE2eSearch::cleanupTestCase() {
    // The windows go first, so that none is left when the component is unregistered.
    m_windows.reset();
    component::unregisterPowerDnsComponent();
}

void TestE2eSearch::searchAndOpenAResult() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    driver().connectAndList(m_server, QStringList({u"one.test"_s, u"two.test"_s}), Timeout);
    driver().openZone(u"one.test"_s, Timeout);
    // The find box is filled on purpose: two.test has no www record, so a filter left in place
    // would hide the row the search has to highlight.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecFilter"), u"www"_s);

    QTest::keyClick(&frm(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FrmSearch* window = frm().searchCommands().window();
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* query = control<QLineEdit>(*window, "edtSearch");
    QTest::keyClicks(query, u"mail.*"_s);
    QTest::keyClick(query, Qt::Key_Return);
    // Three matches: the A records of mail.one.test and mail.two.test, and the MX of one.test,
    // whose data names mail.one.test. The query therefore has to look into data as well as names,
    // and neither www nor ftp may match.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*window, "lblSearchCount")->text(), u"3 results"_s, Timeout);
    QVERIFY(driver().logMessages().contains(u"Search of \"mail.*\": 3 results"_s));

    auto* table = control<QTableView>(*window, "tblSearchResults");
    // The order of the results is not assumed. The row is found by name, which is unambiguous
    // because mail.two.test has a single record.
    int row = -1;
    for (int i = 0; i < table->model()->rowCount(); ++i) {
        if (table->model()->index(i, SearchResultModel::NameColumn).data().toString() == u"mail.two.test"_s) {
            row = i;
        }
    }
    QVERIFY(row >= 0);
    table->setFocus();
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(u"two.test"_s), Timeout);
    // The zone appears before its record is highlighted, so this is a second wait. The row is
    // tested for -1 first, and only a real row is asked whether the editors show it.
    QTRY_VERIFY_WITH_TIMEOUT(driver().highlightedRow() >= 0 && driver().recordShown(driver().highlightedRow()),
                             Timeout);
    const int highlighted = driver().highlightedRow();
    QCOMPARE(driver().recordCell(highlighted, RecordListModel::NameColumn), u"mail.two.test"_s);
    QCOMPARE(driver().recordCell(highlighted, RecordListModel::TypeColumn), u"A"_s);
    QCOMPARE(driver().recordCell(highlighted, RecordListModel::DataColumn), u"192.0.2.26"_s);
    QVERIFY(control<QLineEdit>(frm(), "edtRecFilter")->text().isEmpty());
}

QTEST_MAIN(TestE2eSearch)
#include "tst_e2e_search.moc"
