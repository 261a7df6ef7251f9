/*
 * Builds api::BatchPreview values by hand, constructs the dialog from each and reads back its
 * table, summary label and buttons. The dialog is never shown, so the tests cover the state the
 * constructor leaves behind. One test passes changes to send, the other records without a change,
 * and together they fix when Apply can be used and which button is the default.
 */
#include "dialogs/BatchChangeModel.h"
#include "dialogs/FrmBatchPreview.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Flattens each row to one string with '/' between the cells, so a single compare covers the whole
// table. An empty last cell still leaves its separator, which is why the removed RRset's text ends
// in '/'.
QStringList rowTexts(const QTableView& table) {
    QStringList rows;
    const QAbstractItemModel* model = table.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells.join(u'/');
    }
    return rows;
}

}  // namespace

// The preview of a change of many records: each RRset before and after, records out of service marked, and Apply
// only where something changes.
class TestFrmBatchPreview : public QObject {
    Q_OBJECT

private slots:
    void listsEachRRsetBeforeAndAfter();
    void applyNeedsSomethingToChange();
};

void TestFrmBatchPreview::listsEachRRsetBeforeAndAfter() {
    api::BatchPreview preview;
    preview.zone = u"example.com"_s;
    preview.batch.action = api::RecordBatch::Action::Disable;
    // The "3 records" in the summary come from this list, while "2 RRsets" comes from the two
    // changes below; default-constructed records are enough because only their number is compared.
    preview.batch.records.resize(3);
    // Each change gives TTL and records before, then after; the flag beside a value marks it
    // disabled. The second has nothing after, so it is expected as "remove" with an empty last
    // cell, not as "0: ".
    preview.changes = {api::BatchChange{u"www.example.com"_s,
                                        u"A"_s,
                                        300,
                                        {{u"192.0.2.1"_s, false}, {u"192.0.2.2"_s, false}},
                                        300,
                                        {{u"192.0.2.1"_s, true}, {u"192.0.2.2"_s, false}}},
                       api::BatchChange{u"old.example.com"_s, u"TXT"_s, 3600, {{u"\"x\""_s, true}}, 0, {}}};
    FrmBatchPreview dialog(preview);
    QAbstractItemModelTester tester(dialog.tblBatchChanges->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(dialog.objectName(), u"FrmBatchPreview"_s);
    QCOMPARE(rowTexts(*dialog.tblBatchChanges), (QStringList{u"change/www.example.com/A/300: 192.0.2.1 | 192.0.2.2/"
                                                             "300: 192.0.2.1 (disabled) | 192.0.2.2"_s,
                                                             u"remove/old.example.com/TXT/3600: \"x\" (disabled)/"_s}));
    QCOMPARE(dialog.lblBatchSummary->text(), u"Disable: 3 records of zone example.com, 2 RRsets to change."_s);
    QVERIFY(dialog.btnBatchApply->isEnabled());
    QVERIFY(dialog.btnBatchApply->isDefault());
}

void TestFrmBatchPreview::applyNeedsSomethingToChange() {
    api::BatchPreview preview;
    preview.zone = u"example.com"_s;
    preview.batch.action = api::RecordBatch::Action::SetTtl;
    preview.batch.ttl = 300;
    preview.batch.records.resize(2);
    FrmBatchPreview dialog(preview);
    // With an empty change list the default moves to Cancel, so Enter does not land on a disabled
    // button.
    QVERIFY(!dialog.btnBatchApply->isEnabled());
    QVERIFY(dialog.btnBatchCancel->isDefault());
    QVERIFY(dialog.lblBatchSummary->text().startsWith(u"Set TTL to 300: 2 records"_s));
    QVERIFY(dialog.lblBatchSummary->text().endsWith(u"nothing to send."_s));
}

QTEST_MAIN(TestFrmBatchPreview)
#include "tst_frmbatchpreview.moc"
