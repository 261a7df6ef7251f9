/*
 * Works the main window by keys and clicks and compares what it shows with what the server then
 * serves. The server is shared by the whole class, while each test gets reloaded zones, cleared
 * settings and a new window. Tests connect and open a zone, note the zone's lines, act, then wait
 * for a log line or a change on screen before they read the server again. Where nothing should
 * happen there is no such sign, so they let the worker finish some passes instead.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "gui/ModalAnswer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;

const QString Zone = u"daily.example"_s;
const QString OtherZone = u"other.example"_s;

const QString DailyZone =
    uR"($TTL 3600
@        IN SOA  ns1.daily.example. hostmaster.daily.example. 2024010101 10800 3600 604800 3600
@        IN NS   ns1.daily.example.
@        IN MX   10 mail10.daily.example.
@        IN MX   20 mail2.daily.example.
ns1      IN A    192.0.2.1
h10      IN A    192.0.2.10
h2       IN A    192.0.2.2
H3       IN A    192.0.2.3
a.h2     IN A    192.0.2.22
www      IN CNAME h2.daily.example.
txt      IN TXT  "Hello World"
_sip._tcp IN SRV 10 60 5060 sip.daily.example.
)"_s;

// A zone of three records, SOA, NS and one address; the count matters where a test checks that the
// whole zone is shown.
QString smallZone(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s;
}

QString lineType(const QString& line) {
    return line.section(u' ', 3, 3);
}

// The SOA carries the serial, which moves with a change to the zone. Without this, a before and
// after comparison would differ in more than the record under test.
QStringList withoutSoa(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        if (lineType(line) != u"SOA"_s) {
            kept.append(line);
        }
    }
    return kept;
}

// How the user leaves the record whose edits are on screen.
enum class Leave { DownKey, ClickRow, ClickZone, RefreshKey };

}  // namespace

// Lets a Leave be stored in a test data column and fetched from it. The macro has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Leave)

// What an administrator uses every day: keys that do what the buttons do, and edits that are never thrown away
// unasked. The window, its worker and the real component against a private PowerDNS server on 127.0.0.1; what the
// server serves is read back with dig.
class TestE2eDailyTool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterInConnectionBarConnects_data();
    void enterInConnectionBarConnects();
    void refreshKeys_data();
    void refreshKeys();
    void deleteKeyRemovesHighlightedRecord_data();
    void deleteKeyRemovesHighlightedRecord();
    void saveKeySavesWhatIsTyped_data();
    void saveKeySavesWhatIsTyped();
    void keysFollowTheirButtonsRules();
    void leavingUnsavedEditsAsks_data();
    void leavingUnsavedEditsAsks();
    void leavingWithoutEditsAsksNothing();
    void findShowsMatchingRecords_data();
    void findShowsMatchingRecords();
    void findHoldsForTheSameZoneOnly();
    void saveAndRemoveOnFoundRows_data();
    void saveAndRemoveOnFoundRows();
    void headerClicksSort_data();
    void headerClicksSort();
    void sortKeepsTheHighlightOnItsRecord();

private:
    // Valid from init() to cleanup(), while m_windows holds a window; driver() depends on it.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    bool resetZones();
    void waitPasses(int passes) const;
    QStringList shownRows() const;
    QStringList shownColumn(int column) const;
    void clickHeader(int column) const;

    // Created in initTestCase() and kept until cleanupTestCase(), so the tests share one server
    // process and only its zones are renewed.
    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eDailyTool::initTestCase() {
    qRegisterMetaType<Leave>();
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eDailyTool::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

// Zones are reloaded before the window exists, so it starts from a known state. The window must be
// active before the test begins: shortcuts such as F5 and Ctrl+S, and the keyboard focus, work
// only in an active window.
void TestE2eDailyTool::init() {
    PrivateSettings::clear();  // every test starts as on a first start
    QVERIFY(resetZones());
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    frm().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm()));
}

void TestE2eDailyTool::cleanup() {
    m_windows.reset();
}

// Loading stops at the first zone that fails, so the error printed belongs to that zone.
// five.example is loaded with "5", which is the group that refreshKeys() asks for; the lists
// without a group do not show it.
bool TestE2eDailyTool::resetZones() {
    QString error;
    const bool loaded = m_server->loadZone(Zone, DailyZone, {}, &error) &&
                        m_server->loadZone(OtherZone, smallZone(OtherZone), {}, &error) &&
                        m_server->loadZone(u"five.example"_s, smallZone(u"five.example"_s), u"5"_s, &error);
    if (!loaded) {
        qWarning() << error;
    }
    return loaded;
}

// Whatever was raised before has been served once the worker has finished this many more passes.
void TestE2eDailyTool::waitPasses(int passes) const {
    // A pass already under way at the call counts as the first, so at least two are needed to be
    // sure that one whole pass has run since. The tests that expect nothing to happen ask for two.
    const quint64 target = frm().dnsThread().passCount() + static_cast<quint64>(passes);
    QTRY_VERIFY_WITH_TIMEOUT(frm().dnsThread().passCount() >= target, Timeout);
}

// "name type" of every row, in the list's order.
QStringList TestE2eDailyTool::shownRows() const {
    QStringList rows;
    for (int row = 0; row < driver().recordCount(); ++row) {
        rows.append(driver().recordCell(row, RecordListModel::NameColumn) + u' ' +
                    driver().recordCell(row, RecordListModel::TypeColumn));
    }
    return rows;
}

// Covers the rows that the list shows at the moment, in their present order, so it follows both
// the find text and the sorting.
QStringList TestE2eDailyTool::shownColumn(int column) const {
    QStringList cells;
    for (int row = 0; row < driver().recordCount(); ++row) {
        cells.append(driver().recordCell(row, column));
    }
    return cells;
}

void TestE2eDailyTool::clickHeader(int column) const {
    QHeaderView* header = control<RecordListView>(frm(), "lvRecords")->header();
    // The middle of the section, in viewport coordinates so that a scrolled header is allowed for.
    // A press near the edge would start a resize instead of a sort.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void TestE2eDailyTool::enterInConnectionBarConnects_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("server") << u"edtConnServer"_s;
    QTest::newRow("port") << u"edtConnPort"_s;
    QTest::newRow("password") << u"edtConnPass"_s;
}

// All three boxes are filled whichever one gets the key, so the rows differ only in where Enter is
// pressed.
void TestE2eDailyTool::enterInConnectionBarConnects() {
    QFETCH(QString, box);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), m_server->address());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPort"), QString::number(m_server->apiPort()));
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), m_server->apiKey());
    // The name comes from the test data, so a box that is not there must fail here and not at the
    // key press.
    auto* edit = frm().findChild<QLineEdit*>(box);
    QVERIFY(edit != nullptr);
    QTest::keyClick(edit, Qt::Key_Return);
    // The Disconnect button becoming enabled is the sign that the connection stands.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList({Zone, OtherZone}));
}

void TestE2eDailyTool::refreshKeys_data() {
    QTest::addColumn<bool>("enterInGroupBox");
    QTest::newRow("F5") << false;
    QTest::newRow("Enter in Group ID") << true;
}

// F5 and Enter in the Group ID box refresh as the menu item does: the group typed is listed.
void TestE2eDailyTool::refreshKeys() {
    QFETCH(bool, enterInGroupBox);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    QCOMPARE(control<QAction>(frm(), "mnuFileRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"5"_s);
    if (enterInGroupBox) {
        QTest::keyClick(control<QLineEdit>(frm(), "edtGroupId"), Qt::Key_Enter);
    } else {
        // The key goes to the record list, not to the menu, so the shortcut has to work from where
        // the user is likely to be.
        QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_F5);
    }
    // The two zones listed before give way to five.example alone, which proves both that a refresh
    // took place and that it used the group typed.
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList({u"five.example"_s}), Timeout);
    QCOMPARE(frm().dnsThread().GroupId, 5);
}

void TestE2eDailyTool::deleteKeyRemovesHighlightedRecord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("removed");
    QTest::newRow("address") << u"h10.daily.example"_s << u"A"_s << true;
    // Two records share this name and type, so removing by name and type alone would take both.
    QTest::newRow("one of two mail exchangers") << u"daily.example"_s << u"MX"_s << true;
    QTest::newRow("SOA") << u"daily.example"_s << u"SOA"_s << false;
}

void TestE2eDailyTool::deleteKeyRemovesHighlightedRecord() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, removed);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    // Both readings have to be taken before the key is pressed; the checks below count against
    // them.
    const QStringList before = m_server->digAxfrOrList(Zone);
    const QStringList served = m_server->dig(name, type);
    driver().openRecord(name, type, Timeout);
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Delete);
    if (!removed) {
        // The SOA must not go, and a key that does nothing leaves no line to wait for. Two passes
        // give a removal time to show before the log and the zone are compared.
        waitPasses(2);
        QCOMPARE(driver().logMessages(), QStringList());
        QCOMPARE(m_server->digAxfrOrList(Zone), before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    // One fewer under this name and type: the mail exchangers go from 2 to 1, the address from 1
    // to 0.
    QCOMPARE(m_server->dig(name, type).size(), served.size() - 1);
    // The zone as a whole also lost just one record, 11 without the SOA becoming 10, so nothing
    // else went with it.
    QCOMPARE(withoutSoa(m_server->digAxfrOrList(Zone)).size(), withoutSoa(before).size() - 1);
}

void TestE2eDailyTool::saveKeySavesWhatIsTyped_data() {
    QTest::addColumn<bool>("cellEditorOpen");
    QTest::newRow("typed into the boxes") << false;
    QTest::newRow("typed into an open cell editor") << true;
}

// Ctrl+S saves as the Save button does, including a value still in an open cell editor.
void TestE2eDailyTool::saveKeySavesWhatIsTyped() {
    QFETCH(bool, cellEditorOpen);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    driver().openRecord(u"h2.daily.example"_s, u"A"_s, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"4321"_s);
    if (cellEditorOpen) {
        // Row 0, column 1 is the value of the record's first field.
        const QModelIndex value = control<QTableWidget>(frm(), "vleRecData")->model()->index(0, 1);
        control<QTableWidget>(frm(), "vleRecData")->setCurrentIndex(value);
        control<QTableWidget>(frm(), "vleRecData")->edit(value);
        // An open cell editor is a child of the table's viewport and takes the focus. The keys
        // must wait for that, or they would go to another widget.
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->parentWidget() ==
                        control<QTableWidget>(frm(), "vleRecData")->viewport());
        QWidget* editor = QApplication::focusWidget();
        // Selects the old value so that the typing replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, u"192.0.2.202"_s);
        // Sent to the editor while it is still open, so the typed address has not been confirmed
        // by Enter or by leaving the cell when the save starts.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    } else {
        driver().setFieldValue(0, u"192.0.2.202"_s);
        QTest::keyClick(control<QLineEdit>(frm(), "edtRecTTL"), Qt::Key_S, Qt::ControlModifier);
    }
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
    QCOMPARE(m_server->dig(u"h2.daily.example"_s, u"A"_s), QStringList({u"192.0.2.202"_s}));
    // A single line holds the new TTL and the new address, so both edits reached the same record.
    QVERIFY(m_server->digAxfrOrList(Zone).contains(u"h2.daily.example. 4321 IN A 192.0.2.202"_s));
}

// A key does nothing where its button would do nothing: Ctrl+S and Del without a highlighted record, Enter in the
// connection bar while connected.
void TestE2eDailyTool::keysFollowTheirButtonsRules() {
    // After openZone() no record is highlighted, which is the state the first two keys need.
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    const QStringList before = m_server->digAxfrOrList(Zone);
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Delete);
    QTest::keyClick(control<QLineEdit>(frm(), "edtConnServer"), Qt::Key_Return);
    // One wait serves all three keys: whatever they raised would have shown by then.
    waitPasses(2);
    QCOMPARE(driver().logMessages(), QStringList());
    // Compared with the SOA included, so an unchanged serial confirms that nothing was written.
    QCOMPARE(m_server->digAxfrOrList(Zone), before);
}

void TestE2eDailyTool::leavingUnsavedEditsAsks_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("answer");
    const QList<QPair<const char*, Leave>> leaves{{"Down key", Leave::DownKey},
                                                  {"click on a row", Leave::ClickRow},
                                                  {"click on a zone", Leave::ClickZone},
                                                  {"F5", Leave::RefreshKey}};
    const QList<QPair<const char*, QMessageBox::StandardButton>> answers{
        {"Save", QMessageBox::Save}, {"Discard", QMessageBox::Discard}, {"Cancel", QMessageBox::Cancel}};
    // Each way of leaving is combined with each answer: 4 by 3 gives 12 rows, named like "F5,
    // Cancel". The button is stored as an int and cast back in the test.
    for (const auto& [leaveName, how] : leaves) {
        for (const auto& [answerName, answer] : answers) {
            QTest::addRow("%s, %s", leaveName, answerName) << how << static_cast<int>(answer);
        }
    }
}

// Edits on screen are never lost unasked. Save writes them to the record they were typed for, then the move goes
// ahead; Discard goes ahead without writing; Cancel stays on the record with the edits still on screen.
void TestE2eDailyTool::leavingUnsavedEditsAsks() {
    QFETCH(Leave, leave);
    QFETCH(int, answer);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    const QStringList before = m_server->digAxfrOrList(Zone);
    driver().openRecord(u"h2.daily.example"_s, u"A"_s, Timeout);
    // The row is noted before the move, because Cancel has to come back to it and the Down key and
    // the click both aim at the one below.
    const int editedRow = driver().highlightedRow();
    const int nextRow = editedRow + 1;
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"4321"_s);
    driver().setFieldValue(0, u"192.0.2.203"_s);

    // The question can come up inside the key press or the click itself, so the answer has to be
    // in place before either.
    ModalAnswer answered(static_cast<QMessageBox::StandardButton>(answer));
    switch (leave) {
        case Leave::DownKey:
            control<RecordListView>(frm(), "lvRecords")->setFocus();
            QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Down);
            break;
        case Leave::ClickRow:
            driver().clickRecordRow(nextRow);
            break;
        case Leave::ClickZone:
            QVERIFY(driver().clickZone(OtherZone));
            break;
        case Leave::RefreshKey:
            // A refresh brings back the same zone names, so the old nodes are marked first;
            // otherwise a refilled tree could not be told from an untouched one.
            driver().markZoneNodes();
            QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_F5);
            break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(answered.seen().shown, Timeout);
    QCOMPARE(answered.seen().title, u"Varnel Client"_s);
    // The question names the record that was edited, not the one the user is moving to.
    QVERIFY2(answered.seen().text.contains(u"h2.daily.example A"_s), qPrintable(answered.seen().text));
    QCOMPARE(answered.seen().defaultButton, QMessageBox::Save);

    if (answer == QMessageBox::Cancel) {
        // Staying put gives no event to wait for. After two passes a move or a save that went
        // ahead in spite of Cancel would show in the checks below.
        waitPasses(2);
        QCOMPARE(driver().highlightedRow(), editedRow);
        QCOMPARE(driver().highlightedZone(), Zone);
        QCOMPARE(control<QLineEdit>(frm(), "edtRecTTL")->text(), u"4321"_s);
        QCOMPARE(driver().fieldRows().value(0).second, u"192.0.2.203"_s);
        QCOMPARE(m_server->digAxfrOrList(Zone), before);
        return;
    }
    // Both Save and Discard let the move go ahead, and each way of leaving has its own sign of
    // that. Waiting for it before reading the server also means that the save, if there was one,
    // is done.
    switch (leave) {
        case Leave::DownKey:
        case Leave::ClickRow:
            QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(nextRow), Timeout);
            break;
        case Leave::ClickZone:
            QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(OtherZone), Timeout);
            break;
        case Leave::RefreshKey:
            QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodesRefilled(), Timeout);
            break;
    }
    if (answer == QMessageBox::Save) {
        // The save is logged ahead of anything the move itself writes, since it has to finish
        // before the record is left.
        QCOMPARE(driver().logMessages().first(), u"Record has been saved."_s);
        QCOMPARE(m_server->dig(u"h2.daily.example"_s, u"A"_s), QStringList({u"192.0.2.203"_s}));
        QVERIFY(m_server->digAxfrOrList(Zone).contains(u"h2.daily.example. 4321 IN A 192.0.2.203"_s));
    } else {
        QVERIFY(!driver().logMessages().contains(u"Record has been saved."_s));
        // Discard leaves the zone as it was, down to the SOA serial.
        QCOMPARE(m_server->digAxfrOrList(Zone), before);
    }
}

// Moving on from a record whose editors hold what it holds asks nothing.
void TestE2eDailyTool::leavingWithoutEditsAsksNothing() {
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    driver().openRecord(u"h2.daily.example"_s, u"A"_s, Timeout);
    const int nextRow = driver().highlightedRow() + 1;
    // If a question did come up, Cancel would hold the window on the record and the waits below
    // would run out.
    ModalAnswer answered(QMessageBox::Cancel);
    control<RecordListView>(frm(), "lvRecords")->setFocus();
    QTest::keyClick(control<RecordListView>(frm(), "lvRecords"), Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(nextRow), Timeout);
    QVERIFY(driver().clickZone(OtherZone));
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(OtherZone), Timeout);
    QVERIFY(!answered.seen().shown);
}

void TestE2eDailyTool::findShowsMatchingRecords_data() {
    QTest::addColumn<QString>("typed");
    // A multiset of rows: a record that is expected twice is listed twice.
    QTest::addColumn<QStringList>("found");  // "name type", in any order

    // a.h2 and not h2, because h2 would also match the record h2 itself and the data of www, which
    // points to it.
    QTest::newRow("name") << u"a.h2"_s << QStringList{u"a.h2.daily.example A"_s};
    QTest::newRow("name, other case") << u"H10"_s << QStringList{u"h10.daily.example A"_s};
    QTest::newRow("type") << u"cname"_s << QStringList{u"www.daily.example CNAME"_s};
    QTest::newRow("type SRV") << u"SRV"_s << QStringList{u"_sip._tcp.daily.example SRV"_s};
    QTest::newRow("data, text") << u"hello wo"_s << QStringList{u"txt.daily.example TXT"_s};
    QTest::newRow("data, address prefix")
        << u"192.0.2.2"_s << QStringList{u"h2.daily.example A"_s, u"a.h2.daily.example A"_s};
    // Both exchangers match by their data; as name and type are equal, the same text appears
    // twice.
    QTest::newRow("data, mail exchangers") << u"mail"_s << QStringList{u"daily.example MX"_s, u"daily.example MX"_s};
    QTest::newRow("nothing matches") << u"no-such-thing"_s << QStringList{};
}

// Each keystroke narrows the list to the records whose name, type or data holds the text, in any case; Esc shows
// every record again.
void TestE2eDailyTool::findShowsMatchingRecords() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    const QStringList all = shownRows();
    QCOMPARE(all.size(), 12);
    control<QLineEdit>(frm(), "edtRecFilter")->setFocus();
    // Typed key by key and checked with no wait after it, so the list has to be narrowed by the
    // time the last key is handled.
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), typed);
    QStringList rows = shownRows();
    // Found rows stay in the list's own order, which this test leaves open, so both sides are
    // sorted.
    rows.sort();
    found.sort();
    QCOMPARE(rows, found);
    QCOMPARE(control<QLabel>(frm(), "lblRecCount")->text(),
             QString::number(found.size()) + u" of "_s + QString::number(all.size()) + u" records"_s);
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecFilter"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecFilter")->text(), QString());
    // Compared unsorted: Esc has to bring back the original order as well as the rows.
    QCOMPARE(shownRows(), all);
}

// The text looked for holds after a save and a reload of the zone, and is gone in another zone.
void TestE2eDailyTool::findHoldsForTheSameZoneOnly() {
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"192.0.2.2"_s);
    const QStringList found = shownRows();
    // The two rows are h2 and a.h2.
    QCOMPARE(found.size(), 2);
    driver().openRecord(u"a.h2.daily.example"_s, u"A"_s, Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"999"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
    // A save updates the list, and the find text must still hold afterwards.
    QCOMPARE(shownRows(), found);

    // With the find text kept, the rows look the same before and after the reload, so the model's
    // reset is the only sign of it. The spy is set up before the click so that it cannot miss one.
    QSignalSpy reloaded(control<RecordListView>(frm(), "lvRecords")->model(), &QAbstractItemModel::modelReset);
    QVERIFY(driver().clickZone(Zone));
    QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecFilter")->text(), u"192.0.2.2"_s);
    QCOMPARE(shownRows(), found);

    driver().openZone(OtherZone, Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtRecFilter")->text(), QString());
    // All three records of the other zone are shown, so the cleared box also means a cleared
    // filter.
    QCOMPARE(driver().recordCount(), 3);
}

// A found row's number is not its place in the full zone, and sorting moves it once more.
// Descending by name puts a.h2 before h2, so a row number carried over from the unsorted list
// would hit the wrong record of the two.
void TestE2eDailyTool::saveAndRemoveOnFoundRows_data() {
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("sortedDescending");
    QTest::newRow("save the second found row") << false << u"a.h2.daily.example"_s << false;
    QTest::newRow("save the first found row") << false << u"h2.daily.example"_s << false;
    QTest::newRow("save, found and sorted") << false << u"h2.daily.example"_s << true;
    QTest::newRow("remove the second found row") << true << u"a.h2.daily.example"_s << false;
    QTest::newRow("remove, found and sorted") << true << u"a.h2.daily.example"_s << true;
}

// Save and Remove on a found (and sorted) row change exactly that record on the server.
void TestE2eDailyTool::saveAndRemoveOnFoundRows() {
    QFETCH(bool, remove);
    QFETCH(QString, target);
    QFETCH(bool, sortedDescending);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    const QStringList before = withoutSoa(m_server->digAxfrOrList(Zone));
    QTest::keyClicks(control<QLineEdit>(frm(), "edtRecFilter"), u"192.0.2.2"_s);
    if (sortedDescending) {
        // The first click sorts ascending and the second descending; the check below confirms that
        // both were taken as sort clicks.
        clickHeader(RecordListModel::NameColumn);
        clickHeader(RecordListModel::NameColumn);
        QCOMPARE(control<RecordListView>(frm(), "lvRecords")->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    driver().openRecord(target, u"A"_s, Timeout);
    // Takes the target's line from the zone as served. The start anchor and the escaped dot keep
    // h2.daily.example from matching a.h2.daily.example. No match gives an empty string, which the
    // next check catches.
    const QString line =
        before.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(target) + u"\\. "_s)).value(0);
    QVERIFY(!line.isEmpty());
    QStringList expected = before;
    if (remove) {
        driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
        expected.removeOne(line);
    } else {
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"777"_s);
        driver().click(control<QPushButton>(frm(), "btnRecordSave"));
        QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
        expected.replace(expected.indexOf(line), line.section(u' ', 0, 0) + u" 777 "_s + line.section(u' ', 2));
        // The comparison relies on the zone's lines coming in sorted order. A new TTL can move the
        // changed line, while taking a line out leaves the order intact.
        expected.sort();
    }
    // The whole zone is compared, so a change to the other found row would fail the test as well.
    QCOMPARE(withoutSoa(m_server->digAxfrOrList(Zone)), expected);
}

void TestE2eDailyTool::headerClicksSort_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");  // cells of that column that must come in this order

    // Names compare label by label from the right, so a.h2 follows its parent h2 and comes before
    // h3. Digits count as numbers, which puts h10 after h3. The record written as H3 is expected
    // in lower case. _sip._tcp is not in the list, so its place is not checked.
    QTest::newRow("name: DNS order, numbers by value")
        << int(RecordListModel::NameColumn)
        << QStringList{u"daily.example"_s,     u"h2.daily.example"_s,  u"a.h2.daily.example"_s, u"h3.daily.example"_s,
                       u"h10.daily.example"_s, u"ns1.daily.example"_s, u"txt.daily.example"_s,  u"www.daily.example"_s};
    QTest::newRow("type") << int(RecordListModel::TypeColumn)
                          << QStringList{u"A"_s, u"CNAME"_s, u"MX"_s, u"NS"_s, u"SOA"_s, u"SRV"_s, u"TXT"_s};
    // Numbers compare by value across record types: the preference 10 comes before 20, both before
    // 192, and in the last part of the address 3 comes before 10.
    QTest::newRow("data: numbers by value") << int(RecordListModel::DataColumn)
                                            << QStringList{u"10,mail10.daily.example"_s,
                                                           u"20,mail2.daily.example"_s,
                                                           u"192.0.2.1"_s,
                                                           u"192.0.2.2"_s,
                                                           u"192.0.2.3"_s,
                                                           u"192.0.2.10"_s,
                                                           u"192.0.2.22"_s};
}

// A header click sorts ascending, a second descending, a third returns to the server's order.
void TestE2eDailyTool::headerClicksSort() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    const QStringList serverOrder = shownRows();
    // Keeps only the cells that are wanted, reduces repeats to their first occurrence and compares
    // the rest in order. For the type column the several A rows become one A. A wanted cell that
    // is missing from the column fails the comparison too.
    const auto inOrder = [&](QStringList cells, const QStringList& wanted) {
        cells.removeIf([&](const QString& cell) { return !wanted.contains(cell); });
        cells.removeDuplicates();
        return cells == wanted;
    };
    clickHeader(column);
    QVERIFY2(inOrder(shownColumn(column), ascending), qPrintable(shownColumn(column).join(u" | "_s)));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    clickHeader(column);
    QVERIFY2(inOrder(shownColumn(column), descending), qPrintable(shownColumn(column).join(u" | "_s)));
    clickHeader(column);
    // The order noted before the first click is back exactly, with equal cells in their old places
    // as well.
    QCOMPARE(shownRows(), serverOrder);
    // -1 is Qt's value for no sorted section, so the arrow is gone from the header too.
    QCOMPARE(control<RecordListView>(frm(), "lvRecords")->header()->sortIndicatorSection(), -1);
}

// Sorting moves rows, not the highlight: the record on screen stays highlighted, and Save writes to it.
void TestE2eDailyTool::sortKeepsTheHighlightOnItsRecord() {
    driver().connectAndList(*m_server, {Zone, OtherZone}, Timeout);
    driver().openZone(Zone, Timeout);
    driver().openRecord(u"h10.daily.example"_s, u"A"_s, Timeout);
    clickHeader(RecordListModel::NameColumn);
    // The row is looked up again after the sort, since the number from before may now belong to
    // another record.
    const int row = driver().findRecord(u"h10.daily.example"_s, u"A"_s);
    QCOMPARE(driver().highlightedRow(), row);
    // Checks the editors as well as the highlight: both have to be on h10 before something is
    // typed.
    QVERIFY(driver().recordShown(row));
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"555"_s);
    QTest::keyClick(control<QLineEdit>(frm(), "edtRecTTL"), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
    // The line pairs the new TTL with h10's own name and address, so the save did not go to the
    // record that took over its old row.
    QVERIFY(m_server->digAxfrOrList(Zone).contains(u"h10.daily.example. 555 IN A 192.0.2.10"_s));
}

QTEST_MAIN(TestE2eDailyTool)
#include "app/recordlist/RecordListView.h"
#include "support/Controls.h"
#include "tst_e2e_dailytool.moc"
