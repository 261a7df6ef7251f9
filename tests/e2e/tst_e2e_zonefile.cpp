/*
 * Exports and imports zone files through the main window and checks the outcome in the log, in the
 * file and on the server itself. One server and one temporary folder serve the whole run, while
 * openConnected() makes and connects new windows in each test and cleanup() drops them. Dialogs
 * are answered by helper objects that must exist before the action is triggered, because the
 * action opens the dialog. The worker finishes later, so a test waits for its log line before it
 * looks at the file or asks the server. Zones outlive a test, so a test that needs certain content
 * loads it first or relies on what initTestCase() loaded.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "dialogs/TFrmImportPreview.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "gui/FileDialogChoice.h"
#include "gui/ModalAnswer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, the longest wait for the worker or a dialog.
constexpr int Timeout = 30000;
const QString Zone = u"files.test"_s;
const QString OtherZone = u"other.test"_s;
const QString NewZone = u"fromfile.test"_s;

QString smallZone(const QString& zone, const QString& extra) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s + extra;
}

}  // namespace

// Zone files from the window, against a private PowerDNS server on 127.0.0.1: Export in the File menu and in the
// zone tree's context menu writes the highlighted zone as the server holds it; Import loads a file into the
// highlighted zone after a preview, or makes a zone the group lacks from it.
class TestE2eZoneFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void exportWritesTheHighlightedZone();
    void exportThatCannotWriteSaysSoAndKeepsTheFile();
    void exportWithoutZoneAsksNothing();
    void importLoadsWhatThePreviewShowed_data();
    void importLoadsWhatThePreviewShowed();
    void faultyFileNamesItsLineAndChangesNothing();
    void fileForAZoneTheGroupLacksMakesIt();

private:
    // Valid only between openConnected() and cleanup(); outside of that m_windows is null.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openConnected();
    bool exportTo(const QString& path);
    QString writeFile(const QString& name, const QString& text);

    PdnsServer m_server;
    std::unique_ptr<AppWindows> m_windows;
    // The folder is shared by the tests and deleted with this object, so the tests use different
    // file names in it.
    QTemporaryDir m_dir;
};

void TestE2eZoneFile::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    // Four records with www, three in the other zone. The export tests count on these numbers.
    QVERIFY2(m_server.loadZone(Zone, smallZone(Zone, u"www IN A 192.0.2.80\n"_s), {}, &error), qPrintable(error));
    QVERIFY2(m_server.loadZone(OtherZone, smallZone(OtherZone, {}), {}, &error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eZoneFile::init() {
    PrivateSettings::clear();
}

void TestE2eZoneFile::cleanup() {
    m_windows.reset();
}

void TestE2eZoneFile::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eZoneFile::openConnected() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    // Connected once the window takes clicks on its body, not merely once the tree is filled.
    driver().connectAndWait(m_server, Timeout);
    // The server must hold exactly the two zones from initTestCase(). A test that makes a zone has
    // to delete it again, or the next openConnected() fails here.
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Found zones: 2"_s), Timeout);
    QCOMPARE(driver().zoneNodes(), (QStringList{Zone, OtherZone}));
}

// Answers the save dialog with path; false when no dialog came or it did not take the name.
bool TestE2eZoneFile::exportTo(const QString& path) {
    return chooseFileThrough(*control<QAction>(frm(), "actZoneExport"), path);
}

void TestE2eZoneFile::exportWritesTheHighlightedZone() {
    openConnected();
    driver().openZone(Zone, Timeout);
    // Rests on the content loaded in initTestCase(), so this test has to run before those that
    // leave the zone with other records. On failure the window's log is printed, since it tells
    // what the worker did.
    QVERIFY2(driver().recordCount() == 4, qPrintable(control<QPlainTextEdit>(frm(), "memLog")->toPlainText()));
    // With the policy checked next, Qt builds the context menu from the tree's own actions. Both
    // checks together show that Export is in that menu, without opening it.
    QVERIFY(control<QTreeWidget>(frm(), "tvZones")->actions().contains(control<QAction>(frm(), "actZoneExport")));
    QCOMPARE(control<QTreeWidget>(frm(), "tvZones")->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(control<QAction>(frm(), "actZoneExport")->text(), u"&Export zone..."_s);

    // A change made elsewhere after the zone was shown is in the file: the zone is read afresh.
    QString error;
    QVERIFY2(m_server.loadZone(Zone, smallZone(Zone, u"www IN A 192.0.2.81\nmail IN A 192.0.2.25\n"_s), {}, &error),
             qPrintable(error));
    const QString path = m_dir.filePath(u"files.test.zone"_s);
    driver().clearLog();
    QVERIFY(exportTo(path));
    const QString done = u"Zone [files.test] has been exported to "_s + path + u": 5 records"_s;
    // The worker writes the file on its own time, so the file is opened only after the log reports
    // it done.
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(done), Timeout);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.startsWith(u"$ORIGIN files.test.\n$TTL "_s), qPrintable(text));
    // Names are written relative to the $ORIGIN line and padded so that the TTLs line up, which is
    // why the spaces are part of the expected text.
    QVERIFY2(text.contains(u"\nwww                     3600 IN A 192.0.2.81\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"\nmail                    3600 IN A 192.0.2.25\n"_s), qPrintable(text));
    // The old address is still in the window's list, so finding it here would mean that the list
    // was exported and not the server's data.
    QVERIFY(!text.contains(u"192.0.2.80"_s));
    // The list shown stays as it was: exporting reads, it does not reload.
    QCOMPARE(driver().recordCount(), 4);
}

void TestE2eZoneFile::exportThatCannotWriteSaysSoAndKeepsTheFile() {
    openConnected();
    driver().openZone(OtherZone, Timeout);
    QVERIFY2(driver().recordCount() == 3, qPrintable(control<QPlainTextEdit>(frm(), "memLog")->toPlainText()));
    // A folder in place of the file: the write fails, and the folder is untouched.
    const QString path = m_dir.filePath(u"taken"_s);
    // The inner folder makes the place taken and non-empty; its survival shows that nothing was
    // replaced.
    QVERIFY(QDir(m_dir.path()).mkpath(u"taken/inside"_s));
    driver().clearLog();
    QVERIFY(!exportTo(path));  // the dialog itself will not take a folder as the file
    QVERIFY(QFileInfo(path + u"/inside"_s).isDir());

    // Given straight to the worker, as the dialog would, the failure is told in the log.
    const QString missing = m_dir.filePath(u"no-such-folder/other.test.zone"_s);
    // Skips the dialog, which would not accept such a path, to reach the write failure in the
    // worker.
    frm().dnsThread().QueueZoneExport(OtherZone, missing);
    QTRY_VERIFY_WITH_TIMEOUT(
        driver().logMessages().filter(u"Error export zone: other.test. Unable to write "_s + missing).size() == 1,
        Timeout);
    QVERIFY(!QFileInfo::exists(missing));
}

void TestE2eZoneFile::exportWithoutZoneAsksNothing() {
    openConnected();
    // Selection and current item are separate in Qt, so both are cleared to leave no zone
    // highlighted in either sense.
    control<QTreeWidget>(frm(), "tvZones")->clearSelection();
    control<QTreeWidget>(frm(), "tvZones")->setCurrentItem(nullptr);
    // Should a dialog appear after all, it is rejected at once, so the test fails at the check
    // below and does not hang in a modal dialog.
    const DialogAnswer<QFileDialog> answer([](QFileDialog& dialog) { dialog.reject(); });
    control<QAction>(frm(), "actZoneExport")->trigger();
    // Lets the event loop run for a moment, so a dialog opened with a delay would still be
    // noticed.
    QTest::qWait(100);
    QVERIFY(!answer.appeared());
}

// Returns the full path, or an empty string when the file cannot be opened or written. The QFile
// closes on return, so the text is complete before the caller hands the path on. An existing file
// is overwritten, which the rows of the import test rely on.
QString TestE2eZoneFile::writeFile(const QString& name, const QString& text) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        return {};
    }
    return path;
}

void TestE2eZoneFile::importLoadsWhatThePreviewShowed_data() {
    QTest::addColumn<bool>("load");
    QTest::addColumn<bool>("removeMissing");
    QTest::newRow("load, keep what the file lacks") << true << false;
    QTest::newRow("load, remove what the file lacks") << true << true;
    QTest::newRow("cancel") << false << false;
}

void TestE2eZoneFile::importLoadsWhatThePreviewShowed() {
    QFETCH(bool, load);
    QFETCH(bool, removeMissing);
    QString error;
    // Loaded anew for each data row, since the row before may have changed the zone. Against the
    // file written next, www gains an address, new is missing on the server and old is missing in
    // the file.
    QVERIFY2(m_server.loadZone(Zone, smallZone(Zone, u"www IN A 192.0.2.80\nold IN TXT \"old\"\n"_s), {}, &error),
             qPrintable(error));
    const QString path = writeFile(
        u"import.zone"_s, smallZone(Zone, u"www IN A 192.0.2.80\nwww IN A 192.0.2.82\nnew IN A 192.0.2.90\n"_s));
    QVERIFY(!path.isEmpty());
    openConnected();
    driver().openZone(Zone, Timeout);
    QVERIFY2(driver().recordCount() == 5, qPrintable(control<QPlainTextEdit>(frm(), "memLog")->toPlainText()));
    QVERIFY(control<QTreeWidget>(frm(), "tvZones")->actions().contains(control<QAction>(frm(), "actZoneImport")));
    QCOMPARE(control<QAction>(frm(), "actZoneImport")->text(), u"&Import zone file..."_s);

    QStringList rows;
    QString summary;
    // Runs while the preview is open and copies out what it shows, because the dialog is closed by
    // the click at its end. The variables it fills are declared before it and so live longer.
    const DialogAnswer<TFrmImportPreview> answer([&](TFrmImportPreview& dialog) {
        // Set before the table is read: the rows for records to be removed are expected only when
        // the box is checked.
        dialog.chkImportRemove->setChecked(removeMissing);
        const QAbstractItemModel* model = dialog.tblImportChanges->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data().toString() + u' ' + model->index(row, 1).data().toString();
        }
        summary = dialog.lblImportSummary->text();
        (load ? dialog.btnImportLoad : dialog.btnImportCancel)->click();
    });
    driver().clearLog();
    QVERIFY(chooseFileThrough(*control<QAction>(frm(), "actZoneImport"), path));
    // The preview needs the zone from the server first, so it can come some time after the file
    // was chosen.
    QTRY_VERIFY_WITH_TIMEOUT(answer.appeared(), Timeout);
    QStringList expectedRows{u"change www.files.test"_s, u"add new.files.test"_s};
    if (removeMissing) {
        expectedRows << u"remove old.files.test"_s;
    }
    QCOMPARE(rows, expectedRows);
    // The file's six records are SOA, NS, ns1, two for www and one for new.
    QVERIFY2(summary.startsWith(path + u" (6 records) into zone files.test"_s), qPrintable(summary));

    if (!load) {
        QTRY_VERIFY_WITH_TIMEOUT(
            driver().logMessages().contains(u"Import of "_s + path +
                                            u" into zone [files.test] cancelled: nothing was changed"_s),
            Timeout);
        // The server is asked as well, since the log line alone would not prove that nothing was
        // written.
        QCOMPARE(m_server.dig(u"www."_s + Zone, u"A"_s), QStringList{u"192.0.2.80"_s});
        QCOMPARE(m_server.dig(u"new."_s + Zone, u"A"_s), QStringList());
        return;
    }
    // The counts are of RRsets, not records: www keeps one address and gains another, and that is
    // one change.
    const QString done = u"Zone [files.test] has been loaded from "_s + path + u": 1 RRsets added, 1 changed, "_s +
                         (removeMissing ? u"1"_s : u"0"_s) + u" removed"_s;
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(done), Timeout);
    QStringList www = m_server.dig(u"www."_s + Zone, u"A"_s);
    // A server may give the addresses of one name in any order, so they are sorted before the
    // comparison.
    www.sort();
    QCOMPARE(www, (QStringList{u"192.0.2.80"_s, u"192.0.2.82"_s}));
    QCOMPARE(m_server.dig(u"new."_s + Zone, u"A"_s), QStringList{u"192.0.2.90"_s});
    QCOMPARE(m_server.dig(u"old."_s + Zone, u"TXT"_s).size(), removeMissing ? 0 : 1);
    // The zone shown is shown again as the server now holds it.
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(u"new."_s + Zone, u"A"_s) >= 0, Timeout);
    // Needs no wait of its own: the reload that brought in the new record has also settled whether
    // the old one is listed.
    QCOMPARE(driver().findRecord(u"old."_s + Zone, u"TXT"_s) >= 0, !removeMissing);
}

void TestE2eZoneFile::faultyFileNamesItsLineAndChangesNothing() {
    QString error;
    QVERIFY2(m_server.loadZone(OtherZone, smallZone(OtherZone, {}), {}, &error), qPrintable(error));
    const QStringList before = m_server.digAxfrOrList(OtherZone);
    // Line 6 holds an address that is none.
    const QString path =
        writeFile(u"faulty.zone"_s, smallZone(OtherZone, u"good IN A 192.0.2.5\nbad IN A 192.0.2.500\n"_s));
    openConnected();
    driver().openZone(OtherZone, Timeout);
    const DialogAnswer<TFrmImportPreview> preview([](TFrmImportPreview& dialog) { dialog.reject(); });
    driver().clearLog();
    QVERIFY(chooseFileThrough(*control<QAction>(frm(), "actZoneImport"), path));
    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().filter(u"Error import zone: other.test. "_s).isEmpty(), Timeout);
    const QString message = driver().logMessages().filter(u"Error import zone: other.test. "_s).first();
    QVERIFY2(message.contains(u"line 6"_s), qPrintable(message));
    // Shown above the record list too, in the same words.
    QTRY_COMPARE_WITH_TIMEOUT(control<MessageBar>(frm(), "frmMessageBar")->text(), message, Timeout);
    QVERIFY(control<MessageBar>(frm(), "frmMessageBar")->isVisible());
    // Asked only after the error has been reported, when a preview would already have had its
    // chance to appear.
    QVERIFY(!preview.appeared());
    QCOMPARE(m_server.digAxfrOrList(OtherZone), before);
}

void TestE2eZoneFile::fileForAZoneTheGroupLacksMakesIt() {
    // The file name ends in .txt, so the zone name offered later cannot have been made from it.
    const QString path = writeFile(
        u"fromfile.txt"_s, u"$ORIGIN "_s + NewZone + u".\n"_s + smallZone(NewZone, u"www IN AAAA 2001:db8::5\n"_s));
    openConnected();
    // With no zone highlighted the import has no target, and so it asks for a name.
    control<QTreeWidget>(frm(), "tvZones")->clearSelection();
    control<QTreeWidget>(frm(), "tvZones")->setCurrentItem(nullptr);
    QString offered;
    const DialogAnswer<QInputDialog> name([&offered](QInputDialog& dialog) {
        offered = dialog.textValue();
        dialog.accept();
    });
    // Has to be in place before the action is triggered. It answers Yes, although the default
    // button is checked below to be No, so that pressing Enter by habit creates nothing.
    const ModalAnswer create(QMessageBox::Yes);
    driver().clearLog();
    QVERIFY(chooseFileThrough(*control<QAction>(frm(), "actZoneImport"), path));
    QVERIFY(name.appeared());
    QCOMPARE(offered, NewZone);  // from the file's $ORIGIN
    QTRY_VERIFY_WITH_TIMEOUT(
        driver().logMessages().contains(u"Zone ["_s + NewZone + u"] has been created from "_s + path), Timeout);
    QVERIFY(create.seen().shown);
    QCOMPARE(create.seen().defaultButton, QMessageBox::No);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodes().contains(NewZone), Timeout);
    QCOMPARE(m_server.dig(u"www."_s + NewZone, u"AAAA"_s), QStringList{u"2001:db8::5"_s});
    // Brings the server back to the two zones that openConnected() expects.
    bool deleted = false;
    m_server.pdnsutil({u"delete-zone"_s, NewZone}, &deleted);
    QVERIFY(deleted);
}

QTEST_MAIN(TestE2eZoneFile)
#include "support/Controls.h"
#include "tst_e2e_zonefile.moc"
