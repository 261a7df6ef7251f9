#include "app/RecordListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Row identities only: the model never reads through them.
const TDnsRecord* identity(int n) {
    return reinterpret_cast<const TDnsRecord*>(quintptr(0x1000 + 16 * n));
}

QList<IMainView::RecordRow> makeRows(int count) {
    QList<IMainView::RecordRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append({identity(i), u"host"_s + QString::number(i), u"MX"_s, u"10,mail"_s + QString::number(i)});
    }
    return rows;
}

}  // namespace

class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    void passesModelTester();
    void fillIsOneReset();
    void removeRecordDropsOnlyItsRow();
    void unknownRecordRemovesNothing();
};

void TestRecordListModel::passesModelTester() {
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(makeRows(50));
    QVERIFY(model.removeRecord(identity(0)));
    QVERIFY(model.removeRecord(identity(49)));
    QVERIFY(model.removeRecord(identity(25)));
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
    QCOMPARE(model.rowOf(identity(2)), -1);
    QCOMPARE(model.rowOf(identity(3)), 2);
    QCOMPARE(model.index(2, 0).data().toString(), u"host3"_s);
}

void TestRecordListModel::unknownRecordRemovesNothing() {
    RecordListModel model;
    model.setRows(makeRows(2));
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QVERIFY(!model.removeRecord(identity(7)));
    QVERIFY(!model.removeRecord(nullptr));
    QCOMPARE(removals.size(), 0);
    QCOMPARE(model.rowCount(), 2);
}

QTEST_MAIN(TestRecordListModel)
#include "tst_recordlistmodel.moc"
