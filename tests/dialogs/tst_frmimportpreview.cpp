/*
 * Feeds hand-built change lists to the import preview dialog and checks its table, its summary and
 * its buttons. Small helpers build one RRset change and wrap a list of them in a preview; another
 * flattens the table to one string per row, so that whole rows compare at once. One test follows
 * the remove box from unticked to ticked and back. The other is data-driven and checks when Load
 * is enabled and which button is the default.
 */
#include "dialogs/ImportChangeModel.h"
#include "dialogs/TFrmImportPreview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = api::ImportChange::Kind;

namespace {

// The type and both TTLs are fixed: 3600 on the server's side and 300 in the file, so a row's text
// shows which side a value came from.
api::ImportChange change(Kind kind, const QString& name, const QStringList& onServer, const QStringList& inFile) {
    return api::ImportChange{kind, name, u"A"_s, 3600, onServer, 300, inFile};
}

api::ImportPreview previewOf(std::vector<api::ImportChange> changes) {
    api::ImportPreview preview;
    preview.zone = u"files.test"_s;
    preview.fileRecords = 7;
    preview.changes = std::move(changes);
    return preview;
}

// Cells are joined with a slash, so an empty cell shows as two slashes in a row: an add has
// nothing on the server and reads add/new.files.test/A//300: 192.0.2.9.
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

// The import preview: what it lists, and that nothing can be loaded unless something changes.
class TestFrmImportPreview : public QObject {
    Q_OBJECT

private slots:
    void listsChangesAndRemovalsOnlyWhenTicked();
    void loadNeedsSomethingToChange_data();
    void loadNeedsSomethingToChange();
};

void TestFrmImportPreview::listsChangesAndRemovalsOnlyWhenTicked() {
    TFrmImportPreview dialog(
        previewOf({change(Kind::Add, u"new.files.test"_s, {}, {u"192.0.2.9"_s}),
                   change(Kind::Replace, u"www.files.test"_s, {u"192.0.2.1"_s}, {u"192.0.2.1"_s, u"192.0.2.2"_s}),
                   change(Kind::Remove, u"old.files.test"_s, {u"192.0.2.7"_s}, {})}),
        u"/tmp/files.zone"_s);
    QCOMPARE(dialog.objectName(), u"FrmImportPreview"_s);
    QCOMPARE(rowTexts(*dialog.tblImportChanges),
             (QStringList{u"add/new.files.test/A//300: 192.0.2.9"_s,
                          u"change/www.files.test/A/3600: 192.0.2.1/300: 192.0.2.1 | 192.0.2.2"_s}));
    QVERIFY(!dialog.removeMissing());
    // While the box is unticked the removal has no row, but the summary still counts it among the
    // RRsets that stay.
    QVERIFY(dialog.lblImportSummary->text().contains(u"1 RRsets to add, 1 to change; 1 not in the file stay"_s));

    dialog.chkImportRemove->setChecked(true);
    QCOMPARE(rowTexts(*dialog.tblImportChanges).size(), 3);
    QCOMPARE(rowTexts(*dialog.tblImportChanges).last(), u"remove/old.files.test/A/3600: 192.0.2.7/"_s);
    QVERIFY(dialog.lblImportSummary->text().contains(u", 1 to remove."_s));
    QVERIFY(dialog.removeMissing());

    // Unticking has to take the removal row out again, from 3 rows back to 2.
    dialog.chkImportRemove->setChecked(false);
    QCOMPARE(rowTexts(*dialog.tblImportChanges).size(), 2);
}

void TestFrmImportPreview::loadNeedsSomethingToChange_data() {
    QTest::addColumn<bool>("withAdd");
    QTest::addColumn<bool>("withRemoval");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("loadEnabled");
    QTest::newRow("nothing differs") << false << false << false << false;
    // The tick alone is not enough: with no removal in the preview there is still nothing to load.
    QTest::newRow("nothing differs, ticked") << false << false << true << false;
    QTest::newRow("only removals, not ticked") << false << true << false << false;
    QTest::newRow("only removals, ticked") << false << true << true << true;
    QTest::newRow("an add") << true << false << false << true;
}

void TestFrmImportPreview::loadNeedsSomethingToChange() {
    QFETCH(bool, withAdd);
    QFETCH(bool, withRemoval);
    QFETCH(bool, ticked);
    QFETCH(bool, loadEnabled);
    std::vector<api::ImportChange> changes;
    if (withAdd) {
        changes.push_back(change(Kind::Add, u"new.files.test"_s, {}, {u"192.0.2.9"_s}));
    }
    if (withRemoval) {
        changes.push_back(change(Kind::Remove, u"old.files.test"_s, {u"192.0.2.7"_s}, {}));
    }
    TFrmImportPreview dialog(previewOf(changes), u"/tmp/files.zone"_s);
    dialog.chkImportRemove->setChecked(ticked);
    QCOMPARE(dialog.btnImportLoad->isEnabled(), loadEnabled);
    // Enter never loads what cannot be loaded: the default button is Cancel then.
    QCOMPARE(dialog.btnImportLoad->isDefault(), loadEnabled);
    // Together with the line above, this demands that exactly one of the two buttons is the
    // default in each row of the data.
    QCOMPARE(dialog.btnImportCancel->isDefault(), !loadEnabled);
}

QTEST_MAIN(TestFrmImportPreview)
#include "tst_frmimportpreview.moc"
