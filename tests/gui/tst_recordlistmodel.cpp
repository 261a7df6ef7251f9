/*
 * Drives RecordListModel through fills, edits, removals, filtering, pinning and sorting, and
 * compares the rows it shows with lists worked out by hand or by plain loops. Rows are known by a
 * record id rather than by position, so most checks go from id to shown row and back.
 * RecordIdIndex, the lookup from id to position, is also tested on its own, over lists of rows and
 * over a zone. The last part puts a RecordListView on the model to see that selection and keys
 * follow the rows. Each test builds its own model, so no state passes from one test to the next.
 */
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "model/TDnsRecord.h"
#include "model/TDnsZone.h"
#include "worker/RecordIdIndex.h"
#include "worker/RecordRows.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Row identities only: no record stands behind them.
RecordId identity(int n) {
    // The 1 is added because id 0 means "no record": identity(0) is id 1. n must not be negative,
    // as -1 would wrap round to 0.
    return RecordId(quint64(n) + 1);
}

// Ids rise with the row and every type is MX, so only name and data tell rows apart. Tests count
// on plain substring matches here: of 30 rows, "host1" is held by host1 and host10 to host19,
// eleven in all.
QList<IMainView::RecordRow> makeRows(int count) {
    QList<IMainView::RecordRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append({identity(i), u"host"_s + QString::number(i), u"MX"_s, u"10,mail"_s + QString::number(i)});
    }
    return rows;
}

// A small zone whose rows differ in every column; row i stands for identity(i).
QList<IMainView::RecordRow> zoneRows() {
    // Tests name these rows by position, such as identity(5) for the TXT row, and expect them in
    // this order when nothing is sorted. Add new rows at the end, and then check the filter and
    // sort expectations again, since a row may match on any of its three cells.
    const QList<QStringList> cells = {
        {u"example.com"_s, u"SOA"_s, u"ns1.example.com,hostmaster.example.com,1,3600,600,86400,3600"_s},
        {u"www.example.com"_s, u"A"_s, u"192.0.2.1"_s},
        {u"Mail.example.com"_s, u"MX"_s, u"10,mail2.example.com"_s},
        {u"_sip._tcp.example.com"_s, u"SRV"_s, u"0,5,5060,sip.example.com"_s},
        {u"xn--bcher-kva.example.com"_s, u"AAAA"_s, u"2001:db8::1"_s},
        {u"txt.example.com"_s, u"TXT"_s, u"\"Hello World\""_s},
        {u"*.wild.example.com"_s, u"CNAME"_s, u"www.example.com"_s},
        {u"bücher.example.com"_s, u"A"_s, u"192.0.2.77"_s},
    };
    QList<IMainView::RecordRow> rows;
    for (int i = 0; i < cells.size(); ++i) {
        rows.append({identity(i), cells[i][0], cells[i][1], cells[i][2]});
    }
    return rows;
}

// Rows whose only distinct cell is column: row i holds texts[i] there and stands for identity(i).
QList<IMainView::RecordRow> columnRows(int column, const QStringList& texts) {
    QList<IMainView::RecordRow> rows;
    for (int i = 0; i < texts.size(); ++i) {
        // The choice below yields a reference to one of the row's own strings, so the assignment
        // writes into the row. Any column that is neither name nor type goes to data.
        IMainView::RecordRow row{identity(i), u"name"_s, u"A"_s, u"data"_s};
        (column == RecordListModel::NameColumn   ? row.name
         : column == RecordListModel::TypeColumn ? row.type
                                                 : row.data) = texts[i];
        rows.append(row);
    }
    return rows;
}

// Reads the cells through index() and data(), as a view would, so the result follows the current
// sort and leaves out rows the filter hides.
QStringList shownCells(const RecordListModel& model, int column) {
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        cells.append(model.index(row, column).data().toString());
    }
    return cells;
}

QStringList shownNames(const RecordListModel& model) {
    return shownCells(model, RecordListModel::NameColumn);
}

// The names a filter text should let through, worked out apart from the model.
QStringList namesHolding(const QList<IMainView::RecordRow>& rows, const QString& text) {
    QStringList names;
    for (const IMainView::RecordRow& row : rows) {
        // A plain substring test on each cell, with no pattern characters. An empty text is held
        // by every string, so it returns all names. The names come in the order of rows, so the
        // result can be compared only with a model that is not sorted.
        if (row.name.contains(text, Qt::CaseInsensitive) || row.type.contains(text, Qt::CaseInsensitive) ||
            row.data.contains(text, Qt::CaseInsensitive)) {
            names.append(row.name);
        }
    }
    return names;
}

// Every shown row and its record agree both ways.
bool rowOfAgreesWithRows(const RecordListModel& model) {
    // Expects each shown record to be in one row only: with a record in two rows, rowOf() could
    // agree with just one of them. A model that shows nothing passes, and hidden rows are not
    // looked at.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.rowOf(model.row(row).record) != row) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, which then runs once for each table row and fetches the values by column name.
class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    void passesModelTester();
    void fillIsOneReset();
    void removeRecordDropsOnlyItsRow();
    void unknownRecordRemovesNothing();
    void idIndexOrdersByIdThenPosition_data();
    void idIndexOrdersByIdThenPosition();
    void recordsInAnyIdOrderAreFound();
    void recordMadeWhereAFreedOneWasIsAnother();
    void zoneRecordsAreFoundByIdInAnyOrder();

    void filterShowsRowsHoldingText_data();
    void filterShowsRowsHoldingText();
    void typingOnAndBackspacingShowTheTextsRows();
    void editedHiddenRowShowsOnTheNextKeystroke();
    void pinnedRowStaysShown();
    void pinChangeWithoutEffectLeavesLayout();

    void sortOrdersColumn_data();
    void sortOrdersColumn();
    void tiesKeepServerOrder();
    void reloadKeepsFilterPinAndSort();
    void selectionFollowsRecordThroughSortAndFilter();
    void removeOnFilteredSortedModel();
    void updateKeepsRowInPlaceUntilNextSort();
    void listKeysMoveBetweenRows_data();
    void listKeysMoveBetweenRows();
};

void TestRecordListModel::passesModelTester() {
    RecordListModel model;
    // Attached before the first fill, so that it watches every later signal. In QtTest mode a
    // broken model rule fails the running test, which is why many steps below have no check of
    // their own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(makeRows(50));
    // First, last and a middle row: the two ends and the general case of a removal.
    QVERIFY(model.removeRecord(identity(0)));
    QVERIFY(model.removeRecord(identity(49)));
    QVERIFY(model.removeRecord(identity(25)));
    model.sortBy(RecordListModel::DataColumn, Qt::DescendingOrder);
    // Eleven rows hold this text, and the pin then adds host30. "host12" leaves host12 and the
    // pinned row, and "zzz" leaves the pinned row alone, so the removal that follows takes a
    // hidden row and the update changes the pinned one.
    model.setFilterText(u"host1"_s);
    model.setPinnedRecord(identity(30));
    model.setFilterText(u"host12"_s);
    model.setFilterText(u"zzz"_s);
    QVERIFY(model.removeRecord(identity(12)));
    model.updateRecords({{identity(30), u"renamed"_s, u"A"_s, u"192.0.2.1"_s}});
    // With the pin gone and "zzz" still set, the list becomes empty. Clearing the filter then
    // brings back the 46 rows left of the 50 after four removals.
    model.setPinnedRecord({});
    model.setFilterText({});
    model.sortBy(-1, Qt::AscendingOrder);
    model.setRows(makeRows(3));
    model.clear();
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

void TestRecordListModel::fillIsOneReset() {
    RecordListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    model.setRows(makeRows(100000));
    // A fill must be announced as a whole: a signal for each row would make an attached view do
    // its work 100000 times.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(model.rowCount(), 100000);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.index(99999, RecordListModel::NameColumn).data().toString(), u"host99999"_s);
    QCOMPARE(model.index(99999, RecordListModel::TypeColumn).data().toString(), u"MX"_s);
    QCOMPARE(model.index(99999, RecordListModel::DataColumn).data().toString(), u"10,mail99999"_s);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Type"_s);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"Data"_s);
}

void TestRecordListModel::removeRecordDropsOnlyItsRow() {
    RecordListModel model;
    model.setRows(makeRows(5));
    QVERIFY(model.removeRecord(identity(2)));
    QCOMPARE(model.rowCount(), 4);
    // The removed record is no longer found, and the rows after it move up by one: identity(3)
    // goes from row 3 to row 2. The id lookup has to be brought up to date along with the rows.
    QCOMPARE(model.rowOf(identity(2)), -1);
    QCOMPARE(model.rowOf(identity(3)), 2);
    QCOMPARE(model.index(2, 0).data().toString(), u"host3"_s);
}

void TestRecordListModel::unknownRecordRemovesNothing() {
    RecordListModel model;
    model.setRows(makeRows(2));
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    // The two rows have ids 1 and 2, so id 8 is unknown. The null id is refused in the same way,
    // and neither call may send a removal signal.
    QVERIFY(!model.removeRecord(identity(7)));
    QVERIFY(!model.removeRecord({}));
    QCOMPARE(removals.size(), 0);
    QCOMPARE(model.rowCount(), 2);
}

void TestRecordListModel::idIndexOrdersByIdThenPosition_data() {
    QTest::addColumn<QList<quint64>>("ids");  // 0 for a row without a record
    QTest::newRow("none") << QList<quint64>{};
    QTest::newRow("rising") << QList<quint64>{1, 2, 3};
    // The row with id 0 is left out, so the index holds positions 0, 2, 3 and 4.
    QTest::newRow("rising with gaps") << QList<quint64>{5, 0, 90, 91, 4000};
    QTest::newRow("falling") << QList<quint64>{3, 2, 1};
    QTest::newRow("rows without a record") << QList<quint64>{0, 0x2000, 0, 0x1000};
    // Equal ids stay in row order: the index is 1, 4, 3, 0, 2, and looking up 0x3000 gives row 0,
    // not row 2.
    QTest::newRow("one record in several rows") << QList<quint64>{0x3000, 0x1000, 0x3000, 0x2000, 0x1000};
    QTest::newRow("one record in rows side by side") << QList<quint64>{7, 7, 8};
    // Ids apart by more than one digit of the sort: every pass must keep the order of the ones before.
    QTest::newRow("far apart") << QList<quint64>{0x7f00'0000'1230, 0x5500'0000'0010, 0x7f00'0000'0010,
                                                 0x5500'0001'0010, 0x5500'0000'0010, 0x7eff'ffff'fff0};
    // The fixed seed gives the same ids on every run, so a failure can be repeated.
    std::mt19937_64 random(16);
    QList<quint64> scattered;
    // Every 97th entry but the first copies an earlier one, as entry 97 copies entry 48. The
    // others lie between 1 and 2 to the power 34, so none is the null id.
    for (int i = 0; i < 5000; ++i) {
        // A few repeats among ids spread over a long run of a process.
        scattered.append(i % 97 == 0 && i > 0 ? scattered[i / 2] : 1 + random() % (1ULL << 34));
    }
    QTest::newRow("scattered") << scattered;
}

void TestRecordListModel::idIndexOrdersByIdThenPosition() {
    QFETCH(QList<quint64>, ids);
    QList<IMainView::RecordRow> rows;
    std::vector<int> expected;
    for (int i = 0; i < ids.size(); ++i) {
        rows.append({RecordId(ids[i]), {}, {}, {}});
        // Rows without a record have no place in the index, so it can be shorter than the list of
        // rows and its entries are positions, not ids.
        if (ids[i] != 0) {
            expected.push_back(i);
        }
    }
    // The stable sort keeps the rising positions of equal ids, which gives the second half of the
    // order under test.
    std::stable_sort(expected.begin(), expected.end(), [&ids](int left, int right) { return ids[left] < ids[right]; });
    const QList<int> index = RecordIdIndex::build(rows);
    QCOMPARE(index, QList<int>(expected.begin(), expected.end()));
    for (int i = 0; i < ids.size(); ++i) {
        // With repeated ids the lookup must give the lowest position, not just any match: for 7,
        // 7, 8 both of the first two rows expect 0. A null id must give -1 even when some row
        // carries one.
        const qsizetype first = ids.indexOf(ids[i]);
        QCOMPARE(RecordIdIndex::find(index, rows, RecordId(ids[i])), ids[i] == 0 ? -1 : int(first));
    }
}

// The rows are found by their records whatever order the records' ids are in.
void TestRecordListModel::recordsInAnyIdOrderAreFound() {
    QList<IMainView::RecordRow> rows = makeRows(300);
    std::mt19937 random(7);
    std::vector<int> identities(300);
    std::iota(identities.begin(), identities.end(), 0);
    // The exact order may differ between standard libraries, but the test needs only a
    // permutation, which keeps the ids distinct.
    std::shuffle(identities.begin(), identities.end(), random);
    for (int i = 0; i < rows.size(); ++i) {
        // Large ids 4096 apart share their low twelve bits, so ordering them depends on the higher
        // bits alone.
        rows[i].record = RecordId((quint64(1) << 40) + 4096 * quint64(identities[i]));
    }
    RecordListModel model;
    model.setRows(rows);
    QVERIFY(rowOfAgreesWithRows(model));
    // Taking out row 123 shifts every later row, so the whole lookup is checked again afterwards,
    // not just the neighbour.
    QVERIFY(model.removeRecord(rows[123].record));
    QCOMPARE(model.rowOf(rows[123].record), -1);
    QCOMPARE(model.rowOf(rows[124].record), 123);
    QVERIFY(rowOfAgreesWithRows(model));
}

// A record made in the very block of a freed one (as an allocator hands a freed block back) is another record: the
// list neither finds the freed record's row for it nor lets it touch that row.
void TestRecordListModel::recordMadeWhereAFreedOneWasIsAnother() {
    std::vector<std::unique_ptr<TDnsRecord>> kept;
    // Building both records in this buffer makes the reuse of the address certain instead of
    // leaving it to the allocator. Objects placed here are not owned by anything, so their
    // destructors are called by hand.
    alignas(TDnsRecord) std::byte block[sizeof(TDnsRecord)];
    auto* freed = new (block) TDnsRecord;
    QList<const TDnsRecord*> records;
    for (int i = 0; i < 3; ++i) {
        // Row 1 gets the record in the buffer. The other two belong to kept and live until the
        // test ends.
        TDnsRecord* record = i == 1 ? freed : kept.emplace_back(std::make_unique<TDnsRecord>()).get();
        record->SetRecordName(u"host"_s + QString::number(i));
        record->SetRecordType(u"A"_s);
        record->SetValue(0, u"192.0.2."_s + QString::number(i));
        records.append(record);
    }
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(RecordRows::of(records));
    // The id has to be read while the record is alive. The model needs only this value later, and
    // its rows still show "host1" after the record is destroyed.
    const RecordId freedId = freed->Id();
    model.setPinnedRecord(freedId);
    freed->~TDnsRecord();
    auto* newcomer = new (block) TDnsRecord;
    newcomer->SetRecordName(u"newcomer"_s);
    newcomer->SetRecordType(u"A"_s);
    newcomer->SetValue(0, u"198.51.100.1"_s);
    const RecordId newId = newcomer->Id();
    // Same address, different id: this is what the checks below rest on.
    QCOMPARE_NE(newId, freedId);
    QCOMPARE(model.rowOf(newId), -1);
    // An update for a record that the list does not hold is ignored. It neither adds a row nor
    // overwrites the text of host1.
    model.updateRecords(RecordRows::of(QList<const TDnsRecord*>{newcomer}));
    QCOMPARE(shownNames(model), (QStringList{u"host0"_s, u"host1"_s, u"host2"_s}));
    QVERIFY(!model.removeRecord(newId));
    // The pin and the row still belong to the destroyed record, which can be found and removed by
    // its id alone.
    QCOMPARE(model.pinnedRecord(), freedId);
    QCOMPARE(model.rowOf(freedId), 1);
    QVERIFY(model.removeRecord(freedId));
    QCOMPARE(shownNames(model), (QStringList{u"host0"_s, u"host2"_s}));
    newcomer->~TDnsRecord();
}

// A zone holds its records in the order it made them, which a binary search relies on; in any other order they are
// found all the same, and a record the zone does not hold is not.
void TestRecordListModel::zoneRecordsAreFoundByIdInAnyOrder() {
    // A real record that is never put in a zone, so its id is valid but must not be found.
    const auto outside = std::make_unique<TDnsRecord>();
    // The first order puts rising ids in the zone and the second does not. In the second, position
    // 0 holds the record made fourth.
    for (const QList<int>& order : {QList<int>{0, 1, 2, 3, 4}, QList<int>{3, 0, 4, 2, 1}}) {
        std::vector<std::unique_ptr<TDnsRecord>> made(static_cast<size_t>(order.size()));
        for (auto& record : made) {
            record = std::make_unique<TDnsRecord>();  // ids rising in the order made
        }
        TDnsZone zone;
        QList<RecordId> listed;
        for (int i : order) {
            // The id is taken before the move, since the pointer in made is null once the zone has
            // the record.
            listed.append(made[static_cast<size_t>(i)]->Id());
            zone.Records.append(std::move(made[static_cast<size_t>(i)]));
        }
        for (int position = 0; position < listed.size(); ++position) {
            QCOMPARE(RecordIdIndex::find(zone, listed[position]), position);
        }
        QCOMPARE(RecordIdIndex::find(zone, outside->Id()), -1);
        QCOMPARE(RecordIdIndex::find(zone, RecordId()), -1);
    }
}

void TestRecordListModel::filterShowsRowsHoldingText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("name") << u"www"_s << QStringList{u"www.example.com"_s, u"*.wild.example.com"_s};
    QTest::newRow("type") << u"aaaa"_s << QStringList{u"xn--bcher-kva.example.com"_s};
    QTest::newRow("data") << u"hello w"_s << QStringList{u"txt.example.com"_s};
    QTest::newRow("upper case finds lower") << u"MAIL2"_s << QStringList{u"Mail.example.com"_s};
    QTest::newRow("lower case finds upper") << u"mail.ex"_s << QStringList{u"Mail.example.com"_s};
    // The row whose name starts with xn-- is not expected: the filter compares the text as it
    // stands and does not turn that form into "bücher".
    QTest::newRow("non-ASCII case") << u"BÜCH"_s << QStringList{u"bücher.example.com"_s};
    // Read as a regular expression, "a.p" would match the "amp" in every "example". Taken
    // literally, it is in no row.
    QTest::newRow("dot is no pattern") << u"a.p"_s << QStringList{};
    QTest::newRow("star is no pattern") << u"*"_s << QStringList{u"*.wild.example.com"_s};
    QTest::newRow("matches nothing") << u"zzz"_s << QStringList{};
    QTest::newRow("empty shows all") << QString() << namesHolding(zoneRows(), {});
}

void TestRecordListModel::filterShowsRowsHoldingText() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(zoneRows());
    model.setFilterText(u"e"_s);  // a filter before, so that each text also replaces another
    model.setFilterText(text);
    // The text comes back as it was set, with its case kept, though matching ignores case.
    QCOMPARE(model.filterText(), text);
    QCOMPARE(shownNames(model), names);
    QVERIFY(rowOfAgreesWithRows(model));
}

void TestRecordListModel::typingOnAndBackspacingShowTheTextsRows() {
    const QList<IMainView::RecordRow> rows = zoneRows();
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rows);
    const QString typed = u"ExAmPlE.cOm"_s;
    // Each text extends the one before, so the shown rows can only become fewer, and each step
    // must give the same rows as a search through the full list.
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        model.setFilterText(typed.left(length));
        QCOMPARE(shownNames(model), namesHolding(rows, typed.left(length)));
    }
    // Going from "ww" back to "w", or from "20" to "2", must bring hidden rows back. Going from
    // "w" to "2" replaces the text with one that neither extends nor shortens it.
    for (const QString& text : {u"w"_s, u"ww"_s, u"w"_s, u"2"_s, u"20"_s, u"2"_s, QString()}) {
        model.setFilterText(text);
        QCOMPARE(shownNames(model), namesHolding(rows, text));
        QVERIFY(rowOfAgreesWithRows(model));
    }
}

void TestRecordListModel::editedHiddenRowShowsOnTheNextKeystroke() {
    RecordListModel model;
    model.setRows(zoneRows());
    model.setFilterText(u"ww"_s);
    QCOMPARE(model.rowOf(identity(5)), -1);
    // The row now holds "ww", yet it stays hidden, since an update does not run the filter again.
    model.updateRecords({{identity(5), u"www2.example.com"_s, u"TXT"_s, u"\"Hello\""_s}});
    QCOMPARE(model.rowOf(identity(5)), -1);
    // This text extends "ww", so looking only through the rows shown so far would miss the edited
    // one. It must appear at its server position, between rows 1 and 6.
    model.setFilterText(u"www"_s);
    QCOMPARE(shownNames(model), (QStringList{u"www.example.com"_s, u"www2.example.com"_s, u"*.wild.example.com"_s}));
}

void TestRecordListModel::pinnedRowStaysShown() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(zoneRows());
    model.sortBy(RecordListModel::NameColumn, Qt::AscendingOrder);
    model.setFilterText(u"www"_s);
    model.setPinnedRecord(identity(5));  // txt.example.com: shown at its place in the order
    QCOMPARE(model.pinnedRecord(), identity(5));
    // Names compare by label from the right: after the shared "com" and "example", "txt" comes
    // before "wild" and "wild" before "www".
    QCOMPARE(shownNames(model), (QStringList{u"txt.example.com"_s, u"*.wild.example.com"_s, u"www.example.com"_s}));
    model.setFilterText(u"zzz"_s);
    QCOMPARE(shownNames(model), QStringList{u"txt.example.com"_s});
    // Extending a text that matches nothing must not lose the pinned row, which is shown without
    // matching.
    model.setFilterText(u"zzzz"_s);
    QCOMPARE(shownNames(model), QStringList{u"txt.example.com"_s});
    model.setFilterText(u"mail"_s);
    QCOMPARE(shownNames(model), (QStringList{u"Mail.example.com"_s, u"txt.example.com"_s}));
    model.setPinnedRecord(identity(2));  // shown anyway; the unpinned row goes
    QCOMPARE(shownNames(model), QStringList{u"Mail.example.com"_s});
    // The row matches "mail" by itself, so losing the pin does not hide it.
    model.setPinnedRecord({});
    QCOMPARE(shownNames(model), QStringList{u"Mail.example.com"_s});
    QVERIFY(rowOfAgreesWithRows(model));
}

void TestRecordListModel::pinChangeWithoutEffectLeavesLayout() {
    RecordListModel model;
    model.setRows(zoneRows());
    // A needless layout change would make views lay out again for nothing. The row count at the
    // end confirms that the silence comes from nothing having changed.
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.setPinnedRecord(identity(5));  // no filter: every row is shown already
    model.setFilterText(u"example"_s);   // every row holds it
    QCOMPARE(layouts.size(), 0);
    model.setPinnedRecord(identity(1));  // matches the filter: nothing to hide or show
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(model.rowCount(), zoneRows().size());
}

void TestRecordListModel::sortOrdersColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("serverOrder");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    // "h2" and "h02" have the same value but do not tie: the extra zero sorts later, and the pair
    // turns round when descending. It counts only after all labels, so "h02" still precedes
    // "a.h2". "Mail.x" and "mail.X" differ only in case, so they tie and keep the server's order
    // both ways.
    const QStringList names = {u"h10"_s,      u"h2"_s,     u"H3"_s,          u"a.h2"_s,
                               u"example"_s,  u"*.x"_s,    u"_sip._tcp.x"_s, u"h02"_s,
                               u"x"_s,        u"Mail.x"_s, u"mail.X"_s,      u"xn--bcher-kva.x"_s,
                               u"bücher.x"_s, u"_tcp.x"_s, u"BÜCHER.x"_s};
    QTest::newRow("name: labels from the right, numbers by value")
        << int(RecordListModel::NameColumn) << names
        << QStringList{u"example"_s,  u"h2"_s,       u"h02"_s,    u"a.h2"_s,   u"H3"_s,
                       u"h10"_s,      u"x"_s,        u"*.x"_s,    u"_tcp.x"_s, u"_sip._tcp.x"_s,
                       u"bücher.x"_s, u"BÜCHER.x"_s, u"Mail.x"_s, u"mail.X"_s, u"xn--bcher-kva.x"_s}
        << QStringList{u"xn--bcher-kva.x"_s,
                       u"Mail.x"_s,
                       u"mail.X"_s,
                       u"bücher.x"_s,
                       u"BÜCHER.x"_s,
                       u"_sip._tcp.x"_s,
                       u"_tcp.x"_s,
                       u"*.x"_s,
                       u"x"_s,
                       u"h10"_s,
                       u"H3"_s,
                       u"a.h2"_s,
                       u"h02"_s,
                       u"h2"_s,
                       u"example"_s};

    // The final dot of "example.org." adds no label, so it sorts as the parent of the names below
    // it. "zexample.org" is a sibling, not a child, and "example.orgx" falls under another last
    // label. "a.b.example.org" is placed by its "b". No names tie here, so descending is the exact
    // reverse.
    const QStringList tree = {u"www.example.org"_s,  u"org"_s,          u"example.net"_s,
                              u"mail.example.org"_s, u"example.org."_s, u"a.b.example.org"_s,
                              u"zexample.org"_s,     u"example.orgx"_s};
    QTest::newRow("name: a parent before its children, which group")
        << int(RecordListModel::NameColumn) << tree << QStringList{u"example.net"_s,      u"org"_s,
                                                                   u"example.org."_s,     u"a.b.example.org"_s,
                                                                   u"mail.example.org"_s, u"www.example.org"_s,
                                                                   u"zexample.org"_s,     u"example.orgx"_s}
        << QStringList{
               u"example.orgx"_s, u"zexample.org"_s, u"www.example.org"_s, u"mail.example.org"_s, u"a.b.example.org"_s,
               u"example.org."_s, u"org"_s,          u"example.net"_s};

    // "A" and "a" tie and keep their order in both directions. "TYPE9" comes before "TYPE10"
    // because digits compare by value, and "NSEC3" before the longer text that starts with it.
    QTest::newRow("type: mnemonic text") << int(RecordListModel::TypeColumn)
                                         << QStringList{u"MX"_s, u"A"_s,     u"TYPE10"_s,     u"AAAA"_s, u"TYPE9"_s,
                                                        u"a"_s,  u"CNAME"_s, u"NSEC3PARAM"_s, u"NSEC3"_s}
                                         << QStringList{u"A"_s,     u"a"_s,          u"AAAA"_s,  u"CNAME"_s, u"MX"_s,
                                                        u"NSEC3"_s, u"NSEC3PARAM"_s, u"TYPE9"_s, u"TYPE10"_s}
                                         << QStringList{u"TYPE10"_s, u"TYPE9"_s, u"NSEC3PARAM"_s, u"NSEC3"_s, u"MX"_s,
                                                        u"CNAME"_s,  u"AAAA"_s,  u"A"_s,          u"a"_s};

    QTest::newRow("data: natural without case")
        << int(RecordListModel::DataColumn)
        << QStringList{u"10,mail10"_s,   u"10,mail2"_s,  u"192.0.2.10"_s, u"\"text\""_s,  u"10,Mail2"_s, u"5,mail"_s,
                       u"2001:db8::a"_s, u"10,mail02"_s, QString(),       u"192.0.2.9"_s, u"20,a"_s}
        << QStringList{QString(),      u"\"text\""_s, u"5,mail"_s,    u"10,mail2"_s,   u"10,Mail2"_s,   u"10,mail02"_s,
                       u"10,mail10"_s, u"20,a"_s,     u"192.0.2.9"_s, u"192.0.2.10"_s, u"2001:db8::a"_s}
        << QStringList{u"2001:db8::a"_s, u"192.0.2.10"_s, u"192.0.2.9"_s, u"20,a"_s,     u"10,mail10"_s, u"10,mail02"_s,
                       u"10,mail2"_s,    u"10,Mail2"_s,   u"5,mail"_s,    u"\"text\""_s, QString()};
}

void TestRecordListModel::sortOrdersColumn() {
    QFETCH(int, column);
    QFETCH(QStringList, serverOrder);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(columnRows(column, serverOrder));
    model.sortBy(column, Qt::AscendingOrder);
    QCOMPARE(model.sortColumn(), column);
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(shownCells(model, column), ascending);
    // Uses sort(), the standard Qt entry point that views call, to show that it has the same
    // effect as sortBy().
    model.sort(column, Qt::DescendingOrder);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(shownCells(model, column), descending);
    QVERIFY(rowOfAgreesWithRows(model));
    // Column -1 means no sort and must bring back the order of the fill, so sorting cannot have
    // lost it.
    model.sortBy(-1, Qt::AscendingOrder);
    QCOMPARE(model.sortColumn(), -1);
    QCOMPARE(shownCells(model, column), serverOrder);
}

void TestRecordListModel::tiesKeepServerOrder() {
    // Every row ties, so each sort must leave the server's order in both directions.
    QList<IMainView::RecordRow> rows = makeRows(20);
    // The types are all MX already, so equal names are enough to make both sorted columns tie.
    for (IMainView::RecordRow& row : rows) {
        row.name = u"same"_s;
    }
    RecordListModel model;
    model.setRows(rows);
    // Descending cannot be done by reversing the ascending result: that would show row 19 first.
    // Sorting by one column after another must not leave traces of the first sort either.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        model.sortBy(RecordListModel::NameColumn, order);
        model.sortBy(RecordListModel::TypeColumn, order);
        for (int row = 0; row < rows.size(); ++row) {
            QCOMPARE(model.row(row).record, identity(row));
        }
    }
}

void TestRecordListModel::reloadKeepsFilterPinAndSort() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(makeRows(30));
    model.setFilterText(u"HOST1"_s);
    model.sortBy(RecordListModel::NameColumn, Qt::DescendingOrder);
    model.setPinnedRecord(identity(25));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // These rows stop at host20, so the pinned record is missing. The pin is kept by id and adds
    // no row while its record is away.
    model.setRows(makeRows(21));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.filterText(), u"HOST1"_s);
    QCOMPARE(model.sortColumn(), int(RecordListModel::NameColumn));
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(model.pinnedRecord(), identity(25));
    QCOMPARE(shownNames(model),
             (QStringList{u"host19"_s, u"host18"_s, u"host17"_s, u"host16"_s, u"host15"_s, u"host14"_s, u"host13"_s,
                          u"host12"_s, u"host11"_s, u"host10"_s, u"host1"_s}));
    model.setRows(makeRows(30));  // the pinned record is back
    // host25 does not hold "host1" and shows only because of the pin. It comes first because names
    // are descending and 25 is above 19.
    QCOMPARE(model.rowOf(identity(25)), 0);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.filterText(), u"HOST1"_s);
    // Emptying the list drops the rows but not the filter, so of the three new rows only host1
    // shows.
    model.setRows(makeRows(3));
    QCOMPARE(shownNames(model), QStringList{u"host1"_s});
}

void TestRecordListModel::selectionFollowsRecordThroughSortAndFilter() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordListView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    model.setRows(zoneRows());
    // The record is remembered by id, as its row number changes with each sort and filter below.
    const RecordId chosen = identity(2);  // Mail.example.com
    view.setCurrentIndex(model.index(model.rowOf(chosen), 0));
    // Gives the null id unless exactly one whole row is selected, so a lost selection and a
    // doubled one both fail the comparisons.
    const auto selectedRecord = [&]() -> RecordId {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? model.row(rows.first().row()).record : RecordId();
    };
    QCOMPARE(selectedRecord(), chosen);

    model.sortBy(RecordListModel::NameColumn, Qt::DescendingOrder);
    // The row has to have moved, or the next checks would pass even if the selection had stayed at
    // a fixed row number.
    QCOMPARE_NE(model.rowOf(chosen), 2);
    QCOMPARE(selectedRecord(), chosen);
    QCOMPARE(view.currentIndex().row(), model.rowOf(chosen));

    model.setFilterText(u"ma"_s);  // keeps the chosen row and the SOA, which holds "hostmaster"
    QCOMPARE(model.rowOf(chosen), 0);
    QCOMPARE(selectedRecord(), chosen);
    model.sortBy(RecordListModel::TypeColumn, Qt::DescendingOrder);
    // SOA sorts above MX when descending, so the chosen row moves from 0 to 1 while the filter
    // stays on, and the current index must move with it.
    QCOMPARE(model.rowOf(chosen), 1);
    QCOMPARE(selectedRecord(), chosen);
    QCOMPARE(view.currentIndex().row(), model.rowOf(chosen));

    // The chosen row holds no "www" and is hidden. The selection must become empty rather than
    // pass to whichever row takes its place.
    model.setFilterText(u"www"_s);
    QVERIFY(selectedRecord().isNull());
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
}

void TestRecordListModel::removeOnFilteredSortedModel() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(zoneRows());
    model.sortBy(RecordListModel::TypeColumn, Qt::DescendingOrder);
    // Four rows hold a "2", all in their data. The two A rows tie and stay in server order.
    model.setFilterText(u"2"_s);
    QCOMPARE(shownCells(model, RecordListModel::TypeColumn), (QStringList{u"MX"_s, u"AAAA"_s, u"A"_s, u"A"_s}));

    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QVERIFY(model.removeRecord(identity(4)));  // AAAA, shown at row 1
    QCOMPARE(removals.size(), 1);
    // Argument 1 of rowsRemoved is the first removed row, counted among the shown rows, not by
    // server position 4.
    QCOMPARE(removals.first().at(1).toInt(), 1);
    // A hidden row leaves the list without a signal, since views never had it. The counter staying
    // at 1 shows this.
    QVERIFY(model.removeRecord(identity(5)));  // TXT, hidden
    QCOMPARE(removals.size(), 1);
    QCOMPARE(shownCells(model, RecordListModel::TypeColumn), (QStringList{u"MX"_s, u"A"_s, u"A"_s}));
    QVERIFY(rowOfAgreesWithRows(model));

    // Both removed records stay away when all rows are shown again, and the type order still
    // holds: SRV, SOA, MX, CNAME, A, A.
    model.setFilterText({});
    QCOMPARE(shownNames(model), (QStringList{u"_sip._tcp.example.com"_s, u"example.com"_s, u"Mail.example.com"_s,
                                             u"*.wild.example.com"_s, u"www.example.com"_s, u"bücher.example.com"_s}));
    model.sortBy(-1, Qt::AscendingOrder);
    QCOMPARE(shownNames(model),
             (QStringList{u"example.com"_s, u"www.example.com"_s, u"Mail.example.com"_s, u"_sip._tcp.example.com"_s,
                          u"*.wild.example.com"_s, u"bücher.example.com"_s}));
    QVERIFY(rowOfAgreesWithRows(model));
}

void TestRecordListModel::updateKeepsRowInPlaceUntilNextSort() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(zoneRows());
    model.sortBy(RecordListModel::NameColumn, Qt::AscendingOrder);
    model.setFilterText(u"example.com"_s);
    const int row = model.rowOf(identity(1));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // The new name neither fits the row's place in the order nor holds the filter text, yet the
    // row stays where it is. A single dataChanged reports the edit, so a row does not jump or
    // vanish while its record is being edited.
    model.updateRecords({{identity(1), u"aaa.example.net"_s, u"A"_s, u"192.0.2.2"_s}});
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(changes.size(), 1);
    // Argument 0 of dataChanged is the top left index of the changed range.
    QCOMPARE(changes.first().at(0).toModelIndex().row(), row);
    QCOMPARE(model.rowOf(identity(1)), row);
    QCOMPARE(model.index(row, RecordListModel::NameColumn).data().toString(), u"aaa.example.net"_s);

    model.setFilterText(u"example.com"_s);  // the same text: nothing changes
    QCOMPARE(model.rowOf(identity(1)), row);
    // Every name holds a dot, so all rows are shown and the edited one takes its new place at the
    // end.
    model.setFilterText(u"."_s);
    QCOMPARE(model.rowOf(identity(1)), model.rowCount() - 1);  // sorted in again: .net after .com
    // The text is the same as earlier, but it now replaces another one, so the filter runs on the
    // edited name and hides the row.
    model.setFilterText(u"example.com"_s);
    QCOMPARE(model.rowOf(identity(1)), -1);
    QVERIFY(rowOfAgreesWithRows(model));
}

void TestRecordListModel::listKeysMoveBetweenRows_data() {
    QTest::addColumn<int>("key");
    // The starting row is far enough from both ends for each key to give a different result.
    QTest::addColumn<int>("row");  // from row 5 of 10, on a page of at least two rows
    QTest::newRow("Down") << int(Qt::Key_Down) << 6;
    QTest::newRow("Up") << int(Qt::Key_Up) << 4;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 9;
    QTest::newRow("Right stays on the row") << int(Qt::Key_Right) << 5;
}

void TestRecordListModel::listKeysMoveBetweenRows() {
    QFETCH(int, key);
    QFETCH(int, row);
    RecordListModel model;
    RecordListView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(400, 300);
    view.show();
    // The view must be on screen before keys are sent, since moving by key depends on the laid-out
    // rows and the size of the page.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    model.setRows(makeRows(10));
    // Set after the fill, because the model reset clears the view's current index.
    view.setCurrentIndex(model.index(5, 0));
    QTest::keyClick(&view, static_cast<Qt::Key>(key));
    QCOMPARE(view.currentIndex().row(), row);
    // Moving the current index must take the selection along and leave no second row selected.
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().first().row(), row);
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestRecordListModel)
#include "tst_recordlistmodel.moc"
