/*
 * Drives the application's main window with simulated input against a DNS server started for the
 * run, then compares what the window did with three outside sources: the zone transfer, the
 * server's HTTP API and the journal file. The server lives for the whole run, while the zone is
 * reloaded before each case and the windows are dropped after it. The tests that use a window call
 * openZone() first, make a change through makeChange(), and then work the Undo, Redo or History
 * actions. Log lines mark when a step has finished, so the log is cleared before an action whose
 * message is awaited.
 */
#include "api/ChangeTypes.h"
#include "app/history/FrmHistory.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "component/transport/HttpClient.h"
#include "dialogs/FrmBatchPreview.h"
#include "dialogs/FrmOverwriteChoice.h"
#include "dialogs/TFrmAddRec.h"
#include "dialogs/TFrmImportPreview.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "gui/FileDialogChoice.h"
#include "gui/ModalAnswer.h"
#include "journal/ChangeJournal.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and an upper bound only: the QTRY macros go on as soon as their condition holds.
constexpr int Timeout = 30000;
// Written without the final dot; the API URLs below add it.
const QString Zone = u"hist.test"_s;

// The two www addresses form one RRset and so share one TTL, which lets a test change one record
// and watch its neighbour. The text ends in a line break because the import case appends another
// record to it.
const QString ZoneText =
    uR"($TTL 3600
@      IN SOA ns1.hist.test. hostmaster.hist.test. 1 10800 3600 604800 3600
@      IN NS  ns1.hist.test.
ns1    IN A   192.0.2.1
www    IN A   192.0.2.10
www    IN A   192.0.2.11
mail   IN MX  10 mx.hist.test.
txt    IN TXT "kept"
)"_s;

// The serial of an SOA line blanked: every write moves it, and Undo moves it on rather than back.
QString withoutSerial(const QString& line) {
    // The serial is found by counting from the word SOA, since the number of fields before it may
    // differ. In "hist.test. 3600 SOA ns1.hist.test. hostmaster.hist.test. 1 10800 ..." SOA is
    // field 2, so field 5, the 1, becomes "-". A line without SOA, or too short, comes back
    // unchanged.
    QStringList fields = line.split(u' ');
    const qsizetype soa = fields.indexOf(u"SOA"_s);
    if (soa >= 0 && soa + 3 < fields.size()) {
        fields[soa + 3] = u"-"_s;
    }
    return fields.join(u' ');
}

}  // namespace

// Every change on record, against a private PowerDNS server on 127.0.0.1: a change made in the window is journaled,
// Undo brings back exactly what the server served before (zone transfer and API, the serial moved on), Redo makes
// the change again; taking back a change that someone changed since writes nothing until the user says so; a change
// overwritten by another writer is noticed and can be applied again.
class TestE2eHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void undoRestoresAndRedoMakesAgain_data();
    void undoRestoresAndRedoMakesAgain();
    void undoOfAChangeChangedSinceAsksFirst_data();
    void undoOfAChangeChangedSinceAsksFirst();
    void journalSurvivesARestart();
    void journalHoldsASaveOfAClientKilledRightAfter();

private:
    // Valid only between openZone() and cleanup(): outside that span m_windows is null.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // Made anew on each call, so no driver is kept that could refer to the window of an earlier
    // case.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openZone();
    void makeChange(const QString& kind);
    void waitForLog(const QString& line) const;
    void waitForLogStart(const QString& start) const;
    // What the server serves by zone transfer, the serial blanked.
    QStringList served() const;
    // The newest change in the journal (0: none).
    qint64 newestEntryId() const;
    // The RRsets as the server's API holds them: "name type ttl content disabled" and the comments, serial blanked.
    QStringList apiState() const;
    quint32 servedSerial() const;
    QJsonObject zoneOnServer() const;
    void patchOnServer(const QJsonObject& rrset) const;
    void openRecord(const QString& name, const QString& type, const QString& data);

    PdnsServer m_server;
    QTemporaryDir m_files;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eHistory::initTestCase() {
    QString error;
    // A failure here makes Qt Test skip the test functions, as none of them can run without the
    // server.
    QVERIFY2(m_server.start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eHistory::init() {
    // Later checks count journal entries exactly (three after undo and redo, one after a single
    // save), so entries left by an earlier case would break them.
    PrivateSettings::clear();
    QString error;
    QVERIFY2(m_server.loadZone(Zone, ZoneText, {}, &error), qPrintable(error));
    // Loading replaces the records only: the zone's settings of an earlier case go too.
    for (const char16_t* kind : {api::CommentSettingKind, api::DefaultTtlSettingKind}) {
        // With no value after the kind, set-meta clears that setting. The conflict test depends on
        // this: it expects no setting at all after its change is taken back.
        m_server.pdnsutil({u"set-meta"_s, Zone, QString::fromUtf16(kind)});
    }
}

void TestE2eHistory::cleanup() {
    // Qt Test calls this after a failed case too, so the old windows are gone before init()
    // reloads the zone for the next one.
    m_windows.reset();
}

void TestE2eHistory::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eHistory::openZone() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    driver().connectAndWait(m_server, Timeout);
    // The count is part of the awaited line, so the server must list exactly one zone; a second
    // one would make this time out.
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Found zones: 1"_s), Timeout);
    driver().openZone(Zone, Timeout);
    // Messages from connecting and opening must not satisfy a later wait.
    driver().clearLog();
}

void TestE2eHistory::waitForLog(const QString& line) const {
    // Compares whole log lines; use waitForLogStart() where the end of the line varies. On a
    // timeout the macro marks the test as failed and returns from this helper, not from the test
    // that called it.
    QTRY_VERIFY2_WITH_TIMEOUT(driver().logMessages().contains(line), qPrintable(driver().logMessages().join(u'\n')),
                              Timeout);
}

void TestE2eHistory::waitForLogStart(const QString& start) const {
    const auto logged = [&] {
        for (const QString& line : driver().logMessages()) {
            if (line.startsWith(start)) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(logged(), qPrintable(driver().logMessages().join(u'\n')), Timeout);
}

qint64 TestE2eHistory::newestEntryId() const {
    // Opens the journal file by itself rather than asking the window, so the answer is what has
    // been stored. A journal that can't be opened gives 0, just like an empty one.
    ChangeJournal journal(PrivateSettings::journalPath());
    if (!journal.open()) {
        return 0;
    }
    // Offset 0 and a limit of 1 give the newest entry, because pages run from newest to oldest.
    const std::vector<JournalEntry> entries = journal.page({}, 0, 1);
    return entries.empty() ? 0 : entries.front().id;
}

QStringList TestE2eHistory::served() const {
    QStringList lines;
    // The lines keep the order in which the server helper returns them, so two snapshots are equal
    // only if the order is equal too.
    for (const QString& line : m_server.digAxfrOrList(Zone)) {
        lines << withoutSerial(line);
    }
    return lines;
}

QJsonObject TestE2eHistory::zoneOnServer() const {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + Zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    // The status is not looked at: a body that isn't a JSON object yields an empty object, and
    // apiState() then finds no RRsets. That is how a deleted zone appears.
    return QJsonDocument::fromJson(component::HttpClient::perform(request).body).object();
}

QStringList TestE2eHistory::apiState() const {
    QStringList lines;
    for (const QJsonValue& rrset : zoneOnServer()[u"rrsets"_s].toArray()) {
        const QString head = rrset[u"name"_s].toString() + u' ' + QString::number(rrset[u"ttl"_s].toInt()) + u' ' +
                             rrset[u"type"_s].toString();
        for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
            // The on/off mark is added after the serial is blanked. It makes disabled records
            // visible to the comparison, which a zone transfer leaves out.
            lines << withoutSerial(head + u' ' + record[u"content"_s].toString()) +
                         (record[u"disabled"_s].toBool() ? u" off"_s : u" on"_s);
        }
        for (const QJsonValue& comment : rrset[u"comments"_s].toArray()) {
            // Only the comment's text is taken; its time would differ after a restore.
            lines << head + u" comment " + comment[u"content"_s].toString();
        }
    }
    // The zone's own settings (its comment, its default TTL) are kept as metadata.
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + Zone + u"./metadata"_s;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    for (const QJsonValue& item : QJsonDocument::fromJson(component::HttpClient::perform(request).body).array()) {
        const QString kind = item[u"kind"_s].toString();
        // The X- prefix marks custom metadata in PowerDNS. Other kinds belong to the server's own
        // configuration and are left out.
        if (kind.startsWith(u"X-"_s)) {
            for (const QJsonValue& value : item[u"metadata"_s].toArray()) {
                lines << u"setting "_s + kind + u' ' + value.toString();
            }
        }
    }
    // Sorted so that the order in which the API lists RRsets doesn't matter to the comparisons.
    lines.sort();
    return lines;
}

quint32 TestE2eHistory::servedSerial() const {
    // The answer reads "ns1.hist.test. hostmaster.hist.test. 1 10800 ...", so section 2 is the
    // serial. Without an answer, as for a deleted zone, the result is 0.
    return m_server.dig(Zone, u"SOA"_s).value(0).section(u' ', 2, 2).toUInt();
}

// Plays the second client: the write goes straight to the server, past the window and its journal.
void TestE2eHistory::patchOnServer(const QJsonObject& rrset) const {
    component::HttpRequest request;
    request.method = "PATCH";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + Zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = QJsonDocument(QJsonObject{{u"rrsets"_s, QJsonArray{rrset}}}).toJson(QJsonDocument::Compact);
    const component::HttpResponse answer = component::HttpClient::perform(request);
    // PowerDNS answers a successful PATCH with 204 and no body; otherwise the body is shown as the
    // failure text.
    QVERIFY2(answer.status == 204, answer.body.constData());
}

void TestE2eHistory::openRecord(const QString& name, const QString& type, const QString& data) {
    int row = -1;
    // Takes the first row that matches name, type and data; with empty data, name and type are
    // enough. The data is needed for www, which has two A rows.
    for (int r = 0; r < driver().recordCount() && row < 0; ++r) {
        if (driver().recordCell(r, 0) == name && driver().recordCell(r, 1) == type &&
            (data.isEmpty() || driver().recordCell(r, 2) == data)) {
            row = r;
        }
    }
    QVERIFY2(row >= 0, qPrintable(name + u' ' + type + u' ' + data));
    // Emptied before the click so that the wait below can end only when the clicked record has
    // filled the editor, not on fields left from an earlier one.
    frm().setFieldRows({});
    driver().clickRecordRow(row);
    QTRY_VERIFY_WITH_TIMEOUT(!driver().fieldRows().isEmpty(), Timeout);
}

// Makes one change through the window and waits until the server holds it.
void TestE2eHistory::makeChange(const QString& kind) {
    // The strings compared here must match the rows of undoRestoresAndRedoMakesAgain_data(); an
    // unknown one ends in QFAIL. Each branch waits for its result, since callers take snapshots of
    // the server straight afterwards.
    if (kind == u"record TTL"_s || kind == u"record comment"_s) {
        openRecord(u"www.hist.test"_s, u"A"_s, u"192.0.2.10"_s);
        if (kind == u"record TTL"_s) {
            MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"120"_s);
        } else {
            MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecComments"), u"moved on Friday"_s);
        }
        driver().click(control<QPushButton>(frm(), "btnRecordSave"));
        waitForLog(u"Record has been saved."_s);
    } else if (kind == u"record data"_s) {
        openRecord(u"mail.hist.test"_s, u"MX"_s, {});
        // The list shows MX data as "10,mx.hist.test": field 0 is the preference, field 1 the
        // host.
        driver().setFieldValue(1, u"mx2.hist.test"_s);
        driver().click(control<QPushButton>(frm(), "btnRecordSave"));
        waitForLog(u"Record has been saved."_s);
    } else if (kind == u"add"_s) {
        // Set up before the click that opens the dialog, because the dialog has to be filled in
        // and closed while it is open. The other answer objects here are placed before their
        // trigger for the same reason.
        DialogAnswer<TFrmAddRec> answer([](TFrmAddRec& dialog) {
            MainWindowDriver::setText(dialog.edtRecordName, u"new"_s);
            const int a = dialog.cmdRecordType->findText(u"A"_s);
            while (dialog.cmdRecordType->currentIndex() != a) {
                // Key presses step the list one entry at a time and make the combo box report a
                // user's choice, which setting the index in code would not do.
                QTest::keyClick(dialog.cmdRecordType,
                                dialog.cmdRecordType->currentIndex() < a ? Qt::Key_Down : Qt::Key_Up);
            }
            dialog.vleData->item(0, 1)->setText(u"192.0.2.99"_s);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
        QVERIFY(answer.appeared());
        waitForLogStart(u"Record [new(A)] in zone hist.test has been created"_s);
    } else if (kind == u"remove"_s) {
        openRecord(u"txt.hist.test"_s, u"TXT"_s, {});
        const ModalAnswer question(QMessageBox::Yes);
        driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
        waitForLog(u"Record has been removed."_s);
    } else if (kind == u"zone settings"_s) {
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneMinTTL"), u"300"_s);
        // Default TTL and comment end up as metadata, so apiState() shows them as "setting" lines;
        // the conflict test looks for this 7200 there.
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneDefTTL"), u"7200"_s);
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneComments"), u"kept for the audit"_s);
        driver().click(control<QPushButton>(frm(), "btnZoneSave"));
        waitForLog(u"Zone [hist.test] has been updated"_s);
    } else if (kind == u"bulk TTL"_s) {
        auto* list = control<RecordListView>(frm(), "lvRecords");
        const QStringList rows{u"www.hist.test A 192.0.2.10"_s, u"mail.hist.test MX 10,mx.hist.test"_s};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            for (int r = 0; r < driver().recordCount(); ++r) {
                if (driver().recordCell(r, 0) + u' ' + driver().recordCell(r, 1) + u' ' + driver().recordCell(r, 2) ==
                    rows[i]) {
                    // The first click has no modifier and replaces any earlier selection; the
                    // second holds Ctrl and adds to it.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                                      list->visualRect(driver().records()->index(r, 0)).center());
                }
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->selectionModel()->selectedRows().size(), 2, Timeout);
        // The action opens two dialogs in turn, first the TTL prompt and then the preview, so both
        // answers must be waiting before it is triggered.
        DialogAnswer<QInputDialog> ttl([](QInputDialog& dialog) {
            dialog.setIntValue(60);
            dialog.accept();
        });
        DialogAnswer<FrmBatchPreview> preview(
            [](FrmBatchPreview& dialog) { QTest::mouseClick(dialog.btnBatchApply, Qt::LeftButton); });
        control<QAction>(frm(), "actRecordsSetTtl")->trigger();
        waitForLog(u"TTL of 2 records in zone [hist.test] set to 60"_s);
    } else if (kind == u"import"_s) {
        const QString path = m_files.filePath(u"hist.zone"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QString(ZoneText).replace(u"192.0.2.11"_s, u"192.0.2.12"_s).append(u"extra IN A 192.0.2.50\n"_s).toUtf8());
        // Closed before the import so that the buffered text is on disk when the file is read.
        file.close();
        const DialogAnswer<TFrmImportPreview> answer([](TFrmImportPreview& dialog) { dialog.btnImportLoad->click(); });
        QVERIFY(chooseFileThrough(*control<QAction>(frm(), "actZoneImport"), path));
        waitForLogStart(u"Zone [hist.test] has been loaded from "_s);
    } else if (kind == u"zone delete"_s) {
        const ModalAnswer question(QMessageBox::Yes);
        driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
        QTRY_VERIFY_WITH_TIMEOUT(!driver().zoneNodes().contains(Zone), Timeout);
        // The zone leaving the tree says nothing about the server, and the caller reads the server
        // next, so both are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.dig(Zone, u"SOA"_s).isEmpty(), Timeout);
    } else {
        QFAIL(qPrintable(kind));
    }
}

void TestE2eHistory::undoRestoresAndRedoMakesAgain_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : {u"record TTL"_s, u"record comment"_s, u"record data"_s, u"add"_s, u"remove"_s,
                                u"zone settings"_s, u"bulk TTL"_s, u"import"_s, u"zone delete"_s}) {
        QTest::newRow(qPrintable(kind)) << kind;
    }
}

void TestE2eHistory::undoRestoresAndRedoMakesAgain() {
    QFETCH(QString, kind);
    // A setting of the zone that each change must leave as it is (and a zone made again must get back).
    m_server.pdnsutil({u"set-meta"_s, Zone, QString::fromUtf16(api::CommentSettingKind), u"standing"_s});
    openZone();
    const QStringList servedBefore = served();
    const QStringList apiBefore = apiState();
    makeChange(kind);
    const QStringList apiAfter = apiState();
    const QStringList servedAfter = served();
    // Without this, a change that did nothing would pass the undo checks. The API state is used
    // because a record's comment never shows in a zone transfer.
    QVERIFY(apiAfter != apiBefore);
    // For a deleted zone this is 0, so after Undo any serial above zero passes the check below.
    const quint32 serialAfter = servedSerial();

    QAction* undo = control<QAction>(frm(), "actUndo");
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), Timeout);
    QVERIFY2(undo->text().startsWith(u"&Undo "_s), qPrintable(undo->text()));
    driver().clearLog();
    undo->trigger();
    waitForLogStart(u"Change undone: "_s);
    QCOMPARE(served(), servedBefore);
    QCOMPARE(apiState(), apiBefore);
    QVERIFY(servedSerial() > serialAfter);  // moved on, never back

    QAction* redo = control<QAction>(frm(), "actRedo");
    QTRY_VERIFY_WITH_TIMEOUT(redo->isEnabled(), Timeout);
    driver().clearLog();
    redo->trigger();
    waitForLogStart(u"Change redone: "_s);
    // Compared with the snapshot taken after the first change; the serial is blanked in both,
    // since Redo moves it again.
    QCOMPARE(served(), servedAfter);
    QCOMPARE(apiState(), apiAfter);

    // The journal holds the change, its undo and its redo, newest first, with the RRsets before and after.
    ChangeJournal journal(PrivateSettings::journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::vector<JournalEntry> entries = journal.page({}, 0, 10);
    QCOMPARE(entries.size(), size_t(3));
    QVERIFY(entries[0].words.startsWith(u"redo: "_s));
    QVERIFY(entries[1].words.startsWith(u"undo: "_s));
    // The undo entry points at the id of the change it took back.
    QCOMPARE(entries[1].takesBack, entries[2].id);
    QCOMPARE(entries[2].server, m_server.address());
    QCOMPARE(entries[2].change.zone, Zone);
    // A change may consist of RRsets, of zone settings or of both, so either list alone may be
    // empty.
    QVERIFY(!entries[2].change.rrsets.empty() || !entries[2].change.settings.empty());

    // History shows the three, newest first; the change itself as RRsets before and after.
    control<QAction>(frm(), "actHistory")->trigger();
    auto* history = frm().findChild<FrmHistory*>(u"FrmHistory"_s);
    QVERIFY(history != nullptr);
    auto* list = history->findChild<QTableView*>(u"tblHistory"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, Timeout);
    // Row 2 is the oldest of the three, the original change; its id must match the entry read from
    // the file above.
    list->selectRow(2);
    QTRY_COMPARE_WITH_TIMEOUT(history->selectedId(), entries[2].id, Timeout);
    QVERIFY(history->findChild<QTableView*>(u"tblHistoryDiff"_s)->model()->rowCount() > 0);
}

void TestE2eHistory::undoOfAChangeChangedSinceAsksFirst_data() {
    QTest::addColumn<bool>("record");     // a record's TTL; else the zone's comment and default TTL
    QTest::addColumn<bool>("inHistory");  // taken back by Revert in the History window; else by Undo
    QTest::newRow("record, undo") << true << false;
    QTest::newRow("zone settings, undo") << false << false;
    QTest::newRow("record, revert in History") << true << true;
}

// Undo (or Revert) of a change whose RRset (or zone setting) a second client changed since: nothing written, the
// difference shown; with the user's go-ahead exactly the change's "before" is written there.
void TestE2eHistory::undoOfAChangeChangedSinceAsksFirst() {
    QFETCH(bool, record);
    QFETCH(bool, inHistory);
    openZone();
    const QString comment = QString::fromUtf16(api::CommentSettingKind);
    const QString defaultTtl = QString::fromUtf16(api::DefaultTtlSettingKind);
    if (record) {
        makeChange(u"record TTL"_s);
        patchOnServer(QJsonObject{
            {u"name"_s, u"www.hist.test."_s},
            {u"type"_s, u"A"_s},
            {u"ttl"_s, 999},
            {u"changetype"_s, u"REPLACE"_s},
            {u"records"_s, QJsonArray{QJsonObject{{u"content"_s, u"192.0.2.10"_s}, {u"disabled"_s, false}},
                                      QJsonObject{{u"content"_s, u"192.0.2.77"_s}, {u"disabled"_s, false}}}}});
    } else {
        makeChange(u"zone settings"_s);
        // Only the comment is overwritten. The default TTL stays as the change left it, so one
        // part of the change conflicts and another does not.
        m_server.pdnsutil({u"set-meta"_s, Zone, comment, u"theirs"_s});
    }
    QAction* undo = control<QAction>(frm(), "actUndo");
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), Timeout);
    // Read before the first attempt, while the change is still the newest entry.
    const qint64 changeId = newestEntryId();
    // Called twice, first to be cancelled and then to be confirmed.
    const auto takeBack = [&] {
        if (!inHistory) {
            undo->trigger();
            return;
        }
        control<QAction>(frm(), "actHistory")->trigger();
        auto* history = frm().findChild<FrmHistory*>(u"FrmHistory"_s);
        QVERIFY(history != nullptr);
        auto* list = history->findChild<QTableView*>(u"tblHistory"_s);
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() >= 1, Timeout);
        // Row 0 must be the change on the second call as well, so the id check below also shows
        // that the cancelled attempt added no entry of its own.
        list->selectRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(history->selectedId(), changeId, Timeout);
        history->findChild<QPushButton*>(u"btnHistoryRevert"_s)->click();
    };
    const QString refused = inHistory ? u"Nothing written for revert change"_s : u"Nothing written for undo"_s;
    const QString done = inHistory ? u"Change reverted: "_s : u"Change undone: "_s;

    QStringList shown;
    {
        // The inner block ends this answer before writeAnyway is created, so the second dialog is
        // not cancelled by the first handler.
        DialogAnswer<FrmOverwriteChoice> cancel([&shown](FrmOverwriteChoice& dialog) {
            for (int row = 0; row < dialog.tblOverwriteChoice->rowCount(); ++row) {
                shown << dialog.tblOverwriteChoice->item(row, 0)->text() + u" | "_s +
                             dialog.tblOverwriteChoice->item(row, 2)->text();
            }
            dialog.btnOverwriteCancel->click();
        });
        driver().clearLog();
        takeBack();
        waitForLogStart(refused);
    }
    // One row in either case: in the settings case the untouched default TTL must not be listed as
    // a conflict.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(record ? u"www.hist.test A | TTL 999: 192.0.2.10; 192.0.2.77"_s
                                             : u"Zone comment | theirs"_s),
             qPrintable(shown.first()));
    if (record) {
        QCOMPARE(m_server.dig(u"www.hist.test"_s, u"A"_s).size(), 2);
        QVERIFY(apiState().contains(u"www.hist.test. 999 A 192.0.2.77 on"_s));
    } else {
        // Nothing of the change was written: the default TTL, not changed since, is still the change's too.
        QVERIFY(apiState().contains(u"setting "_s + comment + u" theirs"_s));
        QVERIFY(apiState().contains(u"setting "_s + defaultTtl + u" 7200"_s));
    }

    DialogAnswer<FrmOverwriteChoice> writeAnyway([](FrmOverwriteChoice& dialog) {
        // The single row is ticked before writing, as the go-ahead for that item.
        dialog.tblOverwriteChoice->item(0, 0)->setCheckState(Qt::Checked);
        dialog.btnOverwriteWrite->click();
    });
    driver().clearLog();
    takeBack();
    waitForLogStart(done);
    if (!record) {
        // init() cleared both settings, so the state before the change had none, and taking it
        // back must remove the default TTL along with the other client's comment.
        QVERIFY2(!apiState().join(u'\n').contains(u"setting "_s), qPrintable(apiState().join(u'\n')));
        return;
    }
    QStringList www = m_server.dig(u"www.hist.test"_s, u"A"_s);
    // A DNS answer may list the addresses in any order.
    www.sort();
    QCOMPARE(www, (QStringList{u"192.0.2.10"_s, u"192.0.2.11"_s}));
    QVERIFY(apiState().contains(u"www.hist.test. 3600 A 192.0.2.10 on"_s));
}

// A client killed (SIGKILL, no chance to tidy up) right after the journal said it holds a save: the journal, opened
// afresh, has the change, as the server has the record.
void TestE2eHistory::journalHoldsASaveOfAClientKilledRightAfter() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Hands the child this test's journal path, so the entry can be looked up here once the child
    // is dead.
    environment.insert(u"VARNEL_JOURNAL"_s, PrivateSettings::journalPath());
    child.setProcessEnvironment(environment);
    // The child's error output appears in the test's own, while its standard output stays readable
    // here for the line awaited below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(JOURNAL_SAVE_CHILD),
                {m_server.address(), QString::number(m_server.apiPort()), m_server.apiKey(), Zone});
    QVERIFY(child.waitForStarted(Timeout));
    QByteArray said;
    // Each poll appends what has arrived, so a line coming in pieces is still put together. A
    // child that exits early ends the wait as well, and the next check then shows what it said.
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += child.readAllStandardOutput()).contains('\n') || child.state() == QProcess::NotRunning, Timeout);
    QVERIFY2(said.startsWith("JOURNALED "), said.constData());
    child.kill();
    QVERIFY(child.waitForFinished(Timeout));
    // Shows that the child died from the kill; had it exited by itself first, it could have tidied
    // up.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // "JOURNALED " is 10 characters long, so for "JOURNALED 7" this leaves 7.
    const qint64 id = said.mid(10).trimmed().toLongLong();

    ChangeJournal journal(PrivateSettings::journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::optional<JournalEntry> entry = journal.entry(id);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->change.zone, Zone);
    QCOMPARE(entry->change.rrsets.size(), size_t(1));
    QCOMPARE(entry->change.rrsets.front().name, u"killed.hist.test"_s);
    // The name did not exist before the save, so the entry must say so; an undo has to remove the
    // RRset, not write an empty one.
    QVERIFY(!entry->change.rrsets.front().before.exists);
    QCOMPARE(entry->change.rrsets.front().after.records.size(), size_t(1));
    QCOMPARE(m_server.dig(u"killed.hist.test"_s, u"A"_s), QStringList{u"192.0.2.66"_s});
}

// A change confirmed is in the journal also for a client that is gone right after it.
void TestE2eHistory::journalSurvivesARestart() {
    openZone();
    makeChange(u"record TTL"_s);
    // The windows go before the journal is opened, so the entry can come only from the file.
    m_windows.reset();
    ChangeJournal journal(PrivateSettings::journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::vector<JournalEntry> entries = journal.page({}, 0, 10);
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries[0].words, u"Save record www.hist.test A"_s);
    QCOMPARE(entries[0].change.rrsets.size() >= 1, true);
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestE2eHistory)
#include "tst_e2e_history.moc"
