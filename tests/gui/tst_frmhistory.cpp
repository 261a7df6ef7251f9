/*
 * Drives the History window through its real widgets over a journal file that is written anew for
 * each test. init() fills the journal through makeJournal(), keeps the ids of the entries with
 * known content in members, and opens the window on the same path with hooks that merely note the
 * ids they are given. The tests type, click and scroll, then poll until the list or the selection
 * has caught up. Data functions run before init(), so they name entries by a word that the test
 * function turns into an id. cleanup() takes the window down before the folder that holds its
 * file.
 */
#include "app/history/ChangeDiffModel.h"
#include "app/history/FrmHistory.h"
#include "app/history/HistoryListModel.h"
#include "journal/ChangeJournal.h"
#include "support/Controls.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, as the upper limit for the polling macros. A check that passes early ends its wait
// at once, so a generous value costs time only when a test fails.
constexpr int Timeout = 15000;
// Several pages of the list, in shapes that repeat every six entries.
constexpr int BulkEntries = 450;

using Kind = api::AppliedChange::Kind;

// Builds one side of an RRset change that is present. The side on which the set is missing is
// passed as {} by the callers: a new set has {} before, a removed one has {} after.
api::RRsetState rrset(qint32 ttl, std::vector<api::RRsetState::Record> records, const QString& comment = {}) {
    api::RRsetState state;
    state.exists = true;
    state.ttl = ttl;
    state.records = std::move(records);
    state.comment = comment;
    return state;
}

// Server, port, window and time are the same for each entry made here. Since the times are equal,
// the order tests compare ids, which grow with each append.
JournalEntry entryOf(Kind kind, const QString& zone, const QString& words, std::vector<api::RRsetChange> rrsets,
                     std::vector<api::SettingChange> settings = {}) {
    JournalEntry entry;
    entry.server = u"127.0.0.1"_s;
    entry.port = 8081;
    entry.words = words;
    entry.windowId = u"w1"_s;
    entry.change.kind = kind;
    entry.change.zone = zone;
    entry.change.when = QDateTime(QDate(2026, 12, 18), QTime(10, 31, 2));
    entry.change.rrsets = std::move(rrsets);
    entry.change.settings = std::move(settings);
    // A DNSSEC entry has no RRsets or settings to show for itself, so its words are also stored in
    // the change.
    if (kind == Kind::Dnssec) {
        entry.change.dnssecWords = words;
    }
    return entry;
}

// Entry i of the bulk: record changes, zones made and deleted, DNSSEC, zone settings and added MX records in turn.
JournalEntry bulkEntry(int i) {
    const QString n = QString::number(i);
    // The zone turns with 5 and the kind with 6, so a pair of zone and kind comes back after 30
    // entries. Entry 33, for example, is a DNSSEC entry of z3.test (33 % 5 = 3, 33 % 6 = 3). The
    // counts in filterRestartsTheList_data() rest on this.
    const QString zone = u"z%1.test"_s.arg(i % 5);
    switch (i % 6) {
        case 0:
            return entryOf(
                Kind::Records, zone, u"Changed www"_s + n,
                {{u"www"_s + n + u'.' + zone, u"A"_s, rrset(300, {{u"192.0.2.1"_s}}), rrset(300, {{u"192.0.2.2"_s}})}});
        case 1:
            // Made and deleted zones carry the entry's own number instead of z0 to z4, so a filter
            // on a bulk zone such as z3.test does not find them.
            return entryOf(Kind::ZoneCreated, u"new"_s + n + u".test"_s, u"Created zone new"_s + n + u".test"_s,
                           {{u"new"_s + n + u".test"_s, u"NS"_s, {}, rrset(3600, {{u"ns1.test."_s}})}});
        case 2:
            return entryOf(Kind::ZoneDeleted, u"old"_s + n + u".test"_s, u"Deleted zone old"_s + n + u".test"_s,
                           {{u"old"_s + n + u".test"_s, u"NS"_s, rrset(3600, {{u"ns1.test."_s}}), {}}});
        case 3:
            return entryOf(Kind::Dnssec, zone, u"Signed zone "_s + zone, {});
        case 4:
            // A settings entry has no RRsets. The value before is empty and the value after is the
            // entry's number.
            return entryOf(Kind::Records, zone, u"Zone comment set"_s, {}, {{u"X-VARNEL-COMMENT"_s, {}, n}});
        default:
            return entryOf(Kind::Records, zone, u"Added mail"_s + n,
                           {{u"mail"_s + n + u'.' + zone, u"MX"_s, {}, rrset(600, {{u"10 mx.test."_s}})}});
    }
}

}  // namespace

// The History window over a journal of a few hundred entries in a temporary file: newest first, the filter, the
// diff of the selected entry, the buttons by state and their hooks, paging as the list scrolls, refresh.
class TestFrmHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestFirstOnePageAtATime();
    void filterRestartsTheList_data();
    void filterRestartsTheList();
    void diffShowsTheSelectedChange_data();
    void diffShowsTheSelectedChange();
    void buttonsFollowTheState_data();
    void buttonsFollowTheState();
    void scrollingToTheEndLoadsMore();
    void refreshKeepsTheSelection();
    void keyboard();
    void modelsPassTheTester();
    void brokenJournalIsNamed();

private:
    // Both table getters go through m_window, so they may be used only after init() has built it.
    QTableView* list() const { return control<QTableView>(*m_window, "tblHistory"); }
    QTableView* diff() const { return control<QTableView>(*m_window, "tblHistoryDiff"); }
    QString cell(QTableView* table, int row, int column) const {
        return table->model()->index(row, column).data().toString();
    }
    void selectRowOf(qint64 id);
    void setFilter(const QString& text);

    void makeJournal();

    // Declared before m_window, so that destruction in reverse order also ends the window before
    // the folder is deleted.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    // The entries appended after the bulk, newest last.
    qint64 m_recordChange = 0;
    qint64 m_zoneCreated = 0;
    qint64 m_zoneDeleted = 0;
    qint64 m_settings = 0;
    qint64 m_undone = 0;
    qint64 m_undo = 0;
    qint64 m_overwritten = 0;
    qint64 m_dnssec = 0;
    // Filled by the hooks set in init(), in the order of the calls.
    std::vector<qint64> m_reverted;
    std::vector<qint64> m_reapplied;
    std::unique_ptr<FrmHistory> m_window;
};

// A fresh journal for every test: some append and mark entries.
void TestFrmHistory::makeJournal() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_path = m_folder->filePath(u"journal.sqlite"_s);
    // This journal object lives only as long as this function. The window gets the path and works
    // on the file by itself.
    ChangeJournal journal(m_path);
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    std::vector<JournalEntry> bulk;
    for (int i = 0; i < BulkEntries; ++i) {
        bulk.push_back(bulkEntry(i));
    }
    // Appended in order of i, so bulk entry 0 has the lowest id and must come out as the very last
    // row of the list.
    QVERIFY2(journal.appendAll(bulk), qPrintable(journal.lastError()));

    // The TTL, the number of records, the disabled mark and the comment differ between the two
    // sides. The "records" row of the diff test expects each of these in the cell texts.
    m_recordChange = journal
                         .append(entryOf(Kind::Records, u"shop.test"_s, u"Changed www.shop.test A"_s,
                                         {{u"www.shop.test"_s, u"A"_s, rrset(300, {{u"192.0.2.10"_s}}),
                                           rrset(600, {{u"192.0.2.10"_s}, {u"192.0.2.11"_s, true}}, u"web"_s)}}))
                         .value();
    m_zoneCreated =
        journal
            .append(
                entryOf(Kind::ZoneCreated, u"fresh.test"_s, u"Created zone fresh.test"_s,
                        {{u"fresh.test"_s, u"SOA"_s, {}, rrset(3600, {{u"ns1.fresh.test. h.fresh.test. 1 2 3 4 5"_s}})},
                         {u"fresh.test"_s, u"NS"_s, {}, rrset(3600, {{u"ns1.fresh.test."_s}})}}))
            .value();
    m_zoneDeleted = journal
                        .append(entryOf(Kind::ZoneDeleted, u"gone.test"_s, u"Deleted zone gone.test"_s,
                                        {{u"gone.test"_s, u"NS"_s, rrset(3600, {{u"ns1.gone.test."_s}}), {}}}))
                        .value();
    m_settings = journal
                     .append(entryOf(Kind::Records, u"shop.test"_s, u"Zone comment of shop.test"_s, {},
                                     {{u"X-VARNEL-COMMENT"_s, u"old words"_s, u"new words"_s}}))
                     .value();
    m_undone = journal
                   .append(entryOf(Kind::Records, u"shop.test"_s, u"Added ftp.shop.test"_s,
                                   {{u"ftp.shop.test"_s, u"A"_s, {}, rrset(300, {{u"192.0.2.20"_s}})}}))
                   .value();
    // The counterpart of m_undone: the same RRset with before and after swapped. The link is made
    // in both directions, by takesBack here and by markUndone() below, which needs both ids and so
    // has to follow both appends.
    JournalEntry undo = entryOf(Kind::Records, u"shop.test"_s, u"Undo: Added ftp.shop.test"_s,
                                {{u"ftp.shop.test"_s, u"A"_s, rrset(300, {{u"192.0.2.20"_s}}), {}}});
    undo.takesBack = m_undone;
    m_undo = journal.append(undo).value();
    QVERIFY(journal.markUndone(m_undone, m_undo));
    m_overwritten = journal
                        .append(entryOf(Kind::Records, u"shop.test"_s, u"Changed mail.shop.test MX"_s,
                                        {{u"mail.shop.test"_s, u"MX"_s, {}, rrset(300, {{u"10 mx.shop.test."_s}})}}))
                        .value();
    // The time of the mark differs from the 10:31:02 of the entry itself, so the state label shows
    // which of the two it uses.
    QVERIFY(journal.markOverwritten(m_overwritten, QDateTime(QDate(2026, 12, 18), QTime(10, 45, 9))));
    // Appended last, hence row 0 and the entry selected when the window opens.
    m_dnssec = journal.append(entryOf(Kind::Dnssec, u"shop.test"_s, u"Signed zone shop.test"_s, {})).value();
}

void TestFrmHistory::init() {
    makeJournal();
    // A failed check inside makeJournal() leaves only that function. Without this test the window
    // would be built over a journal that is not complete.
    if (QTest::currentTestFailed()) {
        return;
    }
    // One test object serves all the tests, so ids noted in the test before have to go.
    m_reverted.clear();
    m_reapplied.clear();
    FrmHistory::Hooks hooks;
    hooks.revert = [this](qint64 id) { m_reverted.push_back(id); };
    hooks.reapply = [this](qint64 id) { m_reapplied.push_back(id); };
    m_window = std::make_unique<FrmHistory>(m_path, hooks);
    // The list's tester is attached where the list holds all that passes the filter (modelsPassTheTester): the tester
    // itself asks for more rows on every change, which would read the whole journal here.
    new QAbstractItemModelTester(diff()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_window.get());
    // The diff model is already under its tester here, so the rows filled in for the first
    // selected entry are checked too.
    m_window->openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window works on a file in the folder, and the folder's destructor deletes it, hence this
// order. reset() on an empty pointer does nothing, so this also holds after an init() that stopped
// early.
void TestFrmHistory::cleanup() {
    m_window.reset();
    m_folder.reset();
}

// Selects as a user does, by a click, and waits until the window reports the id. The row must be
// loaded already: an entry beyond the pages read so far fails at the row check.
void TestFrmHistory::selectRowOf(qint64 id) {
    const auto* model = static_cast<HistoryListModel*>(list()->model());
    const int row = model->rowOf(id);
    QVERIFY(row >= 0);
    const QModelIndex index = model->index(row, HistoryListModel::ZoneColumn);
    // Without the scroll the row's rectangle may lie outside the viewport and the click would miss
    // it.
    list()->scrollTo(index);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->selectedId(), id, Timeout);
}

// Clears first, then types key by key. With an empty text there is nothing to type, so the call
// just removes the filter.
void TestFrmHistory::setFilter(const QString& text) {
    auto* filter = control<QLineEdit>(*m_window, "edtHistoryFilter");
    filter->clear();
    QTest::keyClicks(filter, text);
}

void TestFrmHistory::newestFirstOnePageAtATime() {
    // The journal holds 458 entries, yet just the first page may be in the model before anything
    // scrolls.
    QCOMPARE(list()->model()->rowCount(), HistoryListModel::PageSize);
    const auto* model = static_cast<HistoryListModel*>(list()->model());
    for (int row = 1; row < model->rowCount(); ++row) {
        QVERIFY(model->entry(row - 1).id > model->entry(row).id);
    }
    QCOMPARE(model->entry(0).id, m_dnssec);
    QCOMPARE(cell(list(), 0, HistoryListModel::TimeColumn), u"2026-12-18 10:31:02"_s);
    QCOMPARE(cell(list(), 0, HistoryListModel::ServerColumn), u"127.0.0.1:8081"_s);
    QCOMPARE(cell(list(), 0, HistoryListModel::ZoneColumn), u"shop.test"_s);
    QCOMPARE(cell(list(), 0, HistoryListModel::WordsColumn), u"Signed zone shop.test"_s);
    QCOMPARE(cell(list(), 0, HistoryListModel::RRsetsColumn), u"0"_s);
    QCOMPARE(cell(list(), 0, HistoryListModel::StateColumn), u"Applied"_s);
    // Counted from the newest: DNSSEC is row 0, overwritten 1, the undo 2, undone 3, settings 4,
    // deleted 5, created 6. The created zone has an SOA and an NS set, hence "2".
    const int zoneCreatedRow = model->rowOf(m_zoneCreated);
    QCOMPARE(cell(list(), zoneCreatedRow, HistoryListModel::RRsetsColumn), u"2"_s);
    QCOMPARE(cell(list(), model->rowOf(m_undone), HistoryListModel::StateColumn), u"Undone"_s);
    QCOMPARE(cell(list(), model->rowOf(m_overwritten), HistoryListModel::StateColumn), u"Overwritten"_s);
    // The newest entry is shown at once.
    QCOMPARE(m_window->selectedId(), m_dnssec);
}

void TestFrmHistory::filterRestartsTheList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("column");  // where each listed row shows the text
    QTest::addColumn<QString>("shown");

    // Zone z3.test: bulk entries whose i % 5 == 3, all but the zones made and deleted (i % 6 of 1 and 2).
    int ofZ3 = 0;
    int created = 0;
    for (int i = 0; i < BulkEntries; ++i) {
        // In each run of 30 entries, i = 3, 18, 23 and 28 count, while 8 and 13 are a deleted and
        // a made zone. Fifteen such runs in 450 give 60.
        ofZ3 += i % 5 == 3 && i % 6 != 1 && i % 6 != 2 ? 1 : 0;
        created += i % 6 == 1 ? 1 : 0;
    }
    QTest::newRow("zone") << u"z3.test"_s << ofZ3 << int(HistoryListModel::ZoneColumn) << u"z3.test"_s;
    // Six of the eight entries after the bulk are in shop.test; the made and the deleted zone have
    // names of their own. The capitals show that case does not matter.
    QTest::newRow("zone in capitals") << u"SHOP.TEST"_s << 6 << int(HistoryListModel::ZoneColumn) << u"shop.test"_s;
    QTest::newRow("a name") << u"ftp.shop"_s << 2 << int(HistoryListModel::WordsColumn) << u"ftp.shop.test"_s;
    // Entry 36 has the words "Changed www36" and the zone z1.test; the text with the dot occurs
    // just in its RRset name www36.z1.test.
    QTest::newRow("a name only in the RRsets")
        << u"www36.z1"_s << 1 << int(HistoryListModel::WordsColumn) << u"Changed www36"_s;
    // 75 made zones in the bulk (450 / 6) and fresh.test give 76.
    QTest::newRow("words") << u"created zone"_s << created + 1 << int(HistoryListModel::WordsColumn)
                           << u"Created zone"_s;
    // The column and the shown text are not looked at here, since the row loop makes no pass for a
    // count of 0.
    QTest::newRow("nothing") << u"no such text"_s << 0 << 0 << QString();
}

void TestFrmHistory::filterRestartsTheList() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QVERIFY(count < HistoryListModel::PageSize);  // every match on the first page
    setFilter(text);
    // Polled, because the list may follow the typing with a delay.
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), count, Timeout);
    for (int row = 0; row < count; ++row) {
        QVERIFY2(cell(list(), row, column).contains(shown), qPrintable(cell(list(), row, column)));
    }
    setFilter({});
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), HistoryListModel::PageSize, Timeout);
}

void TestFrmHistory::diffShowsTheSelectedChange_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("rows");  // each row's cells joined by "|"

    // An absent side is an empty cell, so a row for something added has two bars in a row and a
    // row for something removed ends with one.
    QTest::newRow("records") << u"record"_s
                             << QStringList{
                                    u"change|www.shop.test|A|300: 192.0.2.10|"
                                    "600: 192.0.2.10 / 192.0.2.11 (disabled); comment: web"_s};
    QTest::newRow("zone created") << u"created"_s
                                  << QStringList{u"add|fresh.test|SOA||3600: ns1.fresh.test. h.fresh.test. 1 2 3 4 5"_s,
                                                 u"add|fresh.test|NS||3600: ns1.fresh.test."_s};
    QTest::newRow("zone deleted") << u"deleted"_s << QStringList{u"remove|gone.test|NS|3600: ns1.gone.test.|"_s};
    QTest::newRow("settings") << u"settings"_s << QStringList{u"change|Zone comment|setting|old words|new words"_s};
    QTest::newRow("dnssec") << u"dnssec"_s << QStringList{};
}

void TestFrmHistory::diffShowsTheSelectedChange() {
    QFETCH(QString, which);
    QFETCH(QStringList, rows);
    // Built here and not in the data function, which runs before init() and so before the ids are
    // known.
    const std::map<QString, qint64> ids{{u"record"_s, m_recordChange},
                                        {u"created"_s, m_zoneCreated},
                                        {u"deleted"_s, m_zoneDeleted},
                                        {u"settings"_s, m_settings},
                                        {u"dnssec"_s, m_dnssec}};
    selectRowOf(ids.at(which));
    QStringList shown;
    for (int row = 0; row < diff()->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < ChangeDiffModel::ColumnCount; ++column) {
            cells << cell(diff(), row, column);
        }
        // The cells are joined by a bar without blanks. A bar with blanks around it therefore
        // stands inside a cell, between two records, and becomes a slash so that the expected rows
        // can be read clearly.
        shown << cells.join(u'|').replace(u" | "_s, u" / "_s);
    }
    QCOMPARE(shown, rows);
}

void TestFrmHistory::buttonsFollowTheState_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("revert");
    QTest::addColumn<bool>("reapply");
    QTest::addColumn<QString>("state");

    QTest::newRow("applied") << u"record"_s << true << false << u"Applied"_s;
    QTest::newRow("zone deleted") << u"deleted"_s << true << false << u"Applied"_s;
    // %undo and %undone stand for ids that are not known until init() has run; the test function
    // puts them in.
    QTest::newRow("undone") << u"undone"_s << false << false << u"Undone by change %undo"_s;
    QTest::newRow("the undo") << u"undo"_s << true << false << u"Applied; takes back change %undone"_s;
    QTest::newRow("overwritten") << u"overwritten"_s << false << true
                                 << u"Overwritten on the server at 2026-12-18 10:45:09, by another writer"_s;
    QTest::newRow("dnssec") << u"dnssec"_s << false << false
                            << u"Applied. Signed zone shop.test: DNSSEC changes are recorded, not taken back."_s;
}

void TestFrmHistory::buttonsFollowTheState() {
    QFETCH(QString, which);
    QFETCH(bool, revert);
    QFETCH(bool, reapply);
    QFETCH(QString, state);
    const std::map<QString, qint64> ids{{u"record"_s, m_recordChange},     {u"deleted"_s, m_zoneDeleted},
                                        {u"undone"_s, m_undone},           {u"undo"_s, m_undo},
                                        {u"overwritten"_s, m_overwritten}, {u"dnssec"_s, m_dnssec}};
    const qint64 id = ids.at(which);
    selectRowOf(id);
    auto* revertButton = control<QPushButton>(*m_window, "btnHistoryRevert");
    auto* reapplyButton = control<QPushButton>(*m_window, "btnHistoryReapply");
    QCOMPARE(revertButton->isEnabled(), revert);
    QCOMPARE(reapplyButton->isEnabled(), reapply);
    // %undone has to go first, because %undo is its beginning. With an undo id of 456, the other
    // order would turn "%undone" into "456ne".
    state.replace(u"%undone"_s, QString::number(m_undone)).replace(u"%undo"_s, QString::number(m_undo));
    QCOMPARE(control<QLabel>(*m_window, "lblHistoryState")->text(), state);

    // Both buttons are clicked whatever their state: a disabled one emits nothing, so its list has
    // to stay empty. The hooks merely note the id, so the first click does not change the state
    // that the second one meets.
    QTest::mouseClick(revertButton, Qt::LeftButton);
    QTest::mouseClick(reapplyButton, Qt::LeftButton);
    QCOMPARE(m_reverted, revert ? std::vector<qint64>{id} : std::vector<qint64>{});
    QCOMPARE(m_reapplied, reapply ? std::vector<qint64>{id} : std::vector<qint64>{});
}

void TestFrmHistory::scrollingToTheEndLoadsMore() {
    // The eight entries that makeJournal() appends after the bulk, 458 in total.
    const int all = BulkEntries + 8;
    QCOMPARE(list()->model()->rowCount(), HistoryListModel::PageSize);
    list()->scrollToBottom();
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), 2 * HistoryListModel::PageSize, Timeout);
    list()->scrollToBottom();
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), all, Timeout);
    // With the last entry loaded, one more scroll to the end must not add rows or read a page
    // twice.
    list()->scrollToBottom();
    QApplication::processEvents();
    QCOMPARE(list()->model()->rowCount(), all);
    const auto* model = static_cast<HistoryListModel*>(list()->model());
    QCOMPARE(model->entry(all - 1).words, bulkEntry(0).words);
    // Strictly falling ids together with the exact count show that no entry is repeated or left
    // out where two pages meet.
    for (int row = 1; row < all; ++row) {
        QVERIFY(model->entry(row - 1).id > model->entry(row).id);
    }
}

void TestFrmHistory::refreshKeepsTheSelection() {
    // The user scrolled to the second page and chose an entry there.
    list()->scrollToBottom();
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), 2 * HistoryListModel::PageSize, Timeout);
    const auto* model = static_cast<HistoryListModel*>(list()->model());
    int chosenRow = HistoryListModel::PageSize + 50;
    // The test needs an entry that can be reverted. Made zones, deleted zones and DNSSEC entries
    // follow each other in the bulk, so this moves on by three rows at most.
    while (model->entry(chosenRow).change.kind != Kind::Records) {
        ++chosenRow;
    }
    const qint64 chosen = model->entry(chosenRow).id;
    selectRowOf(chosen);

    // The worker appends through its own connection and marks the chosen entry undone.
    {
        // A second connection to the file while the window has it open.
        ChangeJournal worker(m_path);
        QVERIFY(worker.open());
        const qint64 undo = worker.append(bulkEntry(0)).value();
        worker.append(bulkEntry(1));
        QVERIFY(worker.markUndone(chosen, undo));
        m_window->refresh();
        QCOMPARE(m_window->selectedId(), chosen);
        // Two newer entries now stand above the chosen one. The selection follows the id and not
        // the row, and the refresh must keep enough rows loaded to hold it.
        QCOMPARE(model->rowOf(chosen), chosenRow + 2);
        QCOMPARE(model->entry(0).id, undo + 1);
        QCOMPARE(control<QLabel>(*m_window, "lblHistoryState")->text(), u"Undone by change %1"_s.arg(undo));
        QVERIFY(!control<QPushButton>(*m_window, "btnHistoryRevert")->isEnabled());
        // Takes the mark back, so that the second refresh has to enable Revert again for the same
        // selection.
        QVERIFY(worker.markApplied(chosen));
    }
    m_window->refresh();
    QCOMPARE(m_window->selectedId(), chosen);
    QVERIFY(control<QPushButton>(*m_window, "btnHistoryRevert")->isEnabled());
}

void TestFrmHistory::keyboard() {
    auto* filter = control<QLineEdit>(*m_window, "edtHistoryFilter");
    // The window opens with the keyboard in the filter box.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), filter, Timeout);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), diff());
    QVERIFY(m_window->isVisible());
    QTest::keyClick(diff(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), filter);
    // Nothing was typed into the filter, and Escape there hides the window.
    QTest::keyClick(filter, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), Timeout);
}

void TestFrmHistory::modelsPassTheTester() {
    // Six rows are fewer than a page, so the tester finds nothing more to fetch when it is
    // attached. Selecting, refreshing and two narrower filters then run under its checks.
    setFilter(u"shop.test"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), 6, Timeout);
    new QAbstractItemModelTester(list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_window.get());
    selectRowOf(m_recordChange);
    m_window->refresh();
    setFilter(u"ftp"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), 2, Timeout);
    setFilter(u"nowhere"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), 0, Timeout);
}

void TestFrmHistory::brokenJournalIsNamed() {
    QTemporaryDir folder;
    QFile garbage(folder.filePath(u"journal.sqlite"_s));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 30 characters 200 times make 6000 bytes, far more than the 100 bytes of an SQLite header, so
    // the file is neither empty nor too short to be judged.
    garbage.write(QByteArray("no database here, only words. ").repeated(200));
    garbage.close();
    // A window of its own on the garbage file, without hooks. It is declared after the folder and
    // so is destroyed before it.
    FrmHistory window(garbage.fileName(), {});
    auto* message = control<QLabel>(window, "lblHistoryMessage");
    // This window is not shown, so isVisible() would be false for any child. isHidden() tells
    // whether the label itself was hidden.
    QVERIFY(!message->isHidden());
    QVERIFY2(message->text().contains(u"damaged"_s), qPrintable(message->text()));
    QCOMPARE(control<QTableView>(window, "tblHistory")->model()->rowCount(), 0);
    QVERIFY(!control<QPushButton>(window, "btnHistoryRevert")->isEnabled());
}

QTEST_MAIN(TestFrmHistory)
#include "tst_frmhistory.moc"
