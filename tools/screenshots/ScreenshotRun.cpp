/*
 * Takes the pictures by walking the main window through a chain of steps from a timer. Each step
 * asks for something, such as a zone or a record, and poll moves on once a control shows the
 * outcome, so nothing blocks the event loop. saveAll then takes most pictures in one go, and a
 * last step waits for a record out of service. Every path ends in finish, which sets the exit
 * code: 0 for success, 1 for a timeout or a failed save.
 */
#include "ScreenshotRun.h"

#include "app/about/TFrmAbout.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "dialogs/TFrmAddRec.h"
#include "dialogs/TFrmCreateZone.h"
#include "dialogs/TFrmImportPreview.h"
#include "worker/TDnsThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The window's controls are found by their objectNames, as a user's script finds them.
template <class T>
T* control(const QWidget& window, const char* name) {
    // Searches nested children too. qFatal ends the program, so callers can use the result without
    // a null check.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

// Pictures are only ever taken of a private server on this machine.
const QString LoopbackAddress = u"127.0.0.1"_s;

// What an import of a small file into the demo zone would show.
api::ImportPreview importExample() {
    using Kind = api::ImportChange::Kind;
    api::ImportPreview preview;
    preview.zone = u"example.test"_s;
    preview.fileRecords = 9;
    // Each change lists kind, name and type, then the old TTL and contents, then the new ones. An
    // added record therefore has 0 and {} as its old half, a removed one as its new half. The
    // first entry gains a second address at the same TTL; the second changes only the TTL, from
    // 3600 to 300.
    preview.changes = {
        {Kind::Replace,
         u"www.example.test"_s,
         u"A"_s,
         3600,
         {u"192.0.2.80"_s},
         3600,
         {u"192.0.2.80"_s, u"192.0.2.81"_s}},
        {Kind::Replace,
         u"example.test"_s,
         u"MX"_s,
         3600,
         {u"10 mail.example.test."_s},
         300,
         {u"10 mail.example.test."_s}},
        {Kind::Add, u"_sip._tcp.example.test"_s, u"SRV"_s, 0, {}, 3600, {u"10 60 5060 sip.example.test."_s}},
        {Kind::Remove, u"old.example.test"_s, u"TXT"_s, 3600, {u"\"retired\""_s}, 0, {}}};
    return preview;
}

// Example input, so that the pictures show the dialogs in use.
void fillDialogExamples(TFrmCreateZone& createZone, TFrmAddRec& addRecord) {
    createZone.edtZone->setText(u"new.example.com"_s);
    createZone.edtIP->setText(u"192.0.2.53"_s);
    addRecord.edtRecordName->setText(u"mail"_s);
    const int mx = addRecord.cmdRecordType->findText(u"MX"_s);
    addRecord.cmdRecordType->setCurrentIndex(mx);
    // setCurrentIndex alone does not emit activated. Without this signal the cells filled below
    // might not exist, and item() would return null.
    emit addRecord.cmdRecordType->activated(mx);  // a user's choice: builds the rows of the type
    addRecord.vleData->item(0, 1)->setText(u"10"_s);
    addRecord.vleData->item(1, 1)->setText(u"mx.example.com"_s);
}

}  // namespace

ScreenshotRun::ScreenshotRun(AppWindows& windows, Settings settings, QObject* parent)
    : QObject(parent), m_windows(windows), m_settings(std::move(settings)) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScreenshotRun::poll);
}

// Fills in the connection fields and clicks the button as a user would, then returns; the rest
// happens in poll.
void ScreenshotRun::start() {
    TFrmMain& main = m_windows.frmMain();
    control<QLineEdit>(main, "edtConnServer")->setText(LoopbackAddress);
    control<QLineEdit>(main, "edtConnPort")->setText(m_settings.port);
    control<QLineEdit>(main, "edtConnPass")->setText(m_settings.apiKey);
    control<QPushButton>(main, "btnConnConnect")->click();
    m_timer.start();
}

void ScreenshotRun::poll() {
    // The count covers the whole run, not one step, and is not reset when the timer starts again.
    // With 600 at the start, 599 polls do their work and the next one gives up.
    if (--m_pollsLeft <= 0) {
        finish(1, u"screenshots: the window did not reach the expected state in time"_s);
        return;
    }
    TFrmMain& main = m_windows.frmMain();
    switch (m_step) {
        case Step::Connecting:
            // An empty tree is taken as not connected yet, so a server without zones ends in the
            // timeout.
            if (control<QTreeWidget>(main, "tvZones")->topLevelItemCount() > 0) {
                openZone();
            }
            break;
        case Step::OpeningZone:
            if (control<RecordListView>(main, "lvRecords")->model()->rowCount() > 0) {
                openRecord();
            }
            break;
        case Step::OpeningRecord:
            if (control<QTableWidget>(main, "vleRecData")->rowCount() > 0) {
                m_step = Step::Settling;
            }
            break;
        case Step::Settling:
            // Counts down from 5, so the pictures start on the fifth poll after the record
            // appeared, about half a second later.
            if (--m_settlePolls <= 0) {
                saveAll();
            }
            break;
        case Step::OpeningOutOfService:
            // The ticked box is the sign that the editor now shows the record out of service and
            // no longer the one opened before.
            if (control<QCheckBox>(main, "chkRecDisabled")->isChecked()) {
                m_step = Step::Done;
                const bool saved = save(main, u"main-window-out-of-service.png"_s);
                finish(saved ? 0 : 1, saved ? QString() : u"screenshots: a picture could not be saved"_s);
            }
            break;
        case Step::Done:
            break;
    }
}

void ScreenshotRun::openZone() {
    TFrmMain& main = m_windows.frmMain();
    // The first zone stays chosen when the wanted name is empty or not listed.
    int index = 0;
    for (int i = 0; i < control<QTreeWidget>(main, "tvZones")->topLevelItemCount(); ++i) {
        if (control<QTreeWidget>(main, "tvZones")
                ->topLevelItem(i)
                ->text(0)
                .compare(m_settings.zone, Qt::CaseInsensitive) == 0) {
            index = i;
        }
    }
    main.selectZoneNode(index);
    main.tvZonesClick();
    m_step = Step::OpeningZone;
}

void ScreenshotRun::openRecord() {
    TFrmMain& main = m_windows.frmMain();
    QAbstractItemModel* model = control<RecordListView>(main, "lvRecords")->model();
    // Used when no record has the wanted type: the second row, or the first if there is only one.
    int row = model->rowCount() > 1 ? 1 : 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, RecordListModel::TypeColumn).data().toString() == m_settings.recordType) {
            row = i;
            break;
        }
    }
    control<RecordListView>(main, "lvRecords")
        ->selectionModel()
        ->select(model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    control<RecordListView>(main, "lvRecords")->setCurrentIndex(model->index(row, 0));
    main.dnsThread().RequestRecordSelect();
    m_step = Step::OpeningRecord;
}

void ScreenshotRun::saveAll() {
    // Done before anything else because saveResized and saveImportPreview process events; a timer
    // tick there could otherwise enter poll again and start a second round.
    m_step = Step::Done;
    m_timer.stop();
    if (!QDir().mkpath(m_settings.outputDir)) {
        finish(1, u"screenshots: cannot create "_s + m_settings.outputDir);
        return;
    }
    fillDialogExamples(m_windows.frmCreateZone(), m_windows.frmAddRec());
    TFrmMain& main = m_windows.frmMain();
    const QSize designed = main.size();
    // The order matters, and the first failure skips the rest. The call with an empty name only
    // restores the designed size, which the later picture of the out-of-service record relies on.
    // saveNameHint comes after add-record.png because it overwrites the mail server in the same
    // dialog.
    const bool saved =
        save(main, u"main-window.png"_s) && saveResized(main, main.minimumSize(), u"main-window-minimum.png"_s) &&
        saveResized(main, QSize(1400, 860), u"main-window-wide.png"_s) && saveResized(main, designed, QString()) &&
        save(m_windows.frmCreateZone(), u"create-zone.png"_s) && save(m_windows.frmAddRec(), u"add-record.png"_s) &&
        save(m_windows.frmAbout(), u"about.png"_s) && saveImportPreview() && saveNameHint();
    if (!saved) {
        finish(1, u"screenshots: a picture could not be saved"_s);
        return;
    }
    openRecordOutOfService();
}

// The zone's first record out of service, highlighted and open in the editor, for a picture of its marks.
void ScreenshotRun::openRecordOutOfService() {
    TFrmMain& main = m_windows.frmMain();
    QAbstractItemModel* model = control<RecordListView>(main, "lvRecords")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, RecordListModel::NameColumn);
        // A decoration in the name column is what tells a record out of service from the others.
        if (index.data(Qt::DecorationRole).isValid()) {
            control<RecordListView>(main, "lvRecords")
                ->selectionModel()
                ->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            control<RecordListView>(main, "lvRecords")->setCurrentIndex(index);
            control<RecordListView>(main, "lvRecords")->scrollTo(index, QAbstractItemView::PositionAtCenter);
            main.dnsThread().RequestRecordSelect();
            m_step = Step::OpeningOutOfService;
            // saveAll stopped the timer; poll has to run again to see the record arrive.
            m_timer.start();
            return;
        }
    }
    finish(0, QString());  // a zone without one: no such picture
}

// A mail server typed as a single label: the grid shows the top-level name the server would hold.
bool ScreenshotRun::saveNameHint() {
    TFrmAddRec& dialog = m_windows.frmAddRec();
    // Set before the text, as the name shown depends on the zone.
    dialog.setZoneName(m_settings.zone.isEmpty() ? u"example.com"_s : m_settings.zone);
    dialog.vleData->item(1, 1)->setText(u"mail3"_s);
    return save(dialog, u"add-record-name-hint.png"_s);
}

bool ScreenshotRun::saveImportPreview() {
    TFrmImportPreview preview(importExample(), u"/home/admin/example.test.zone"_s, &m_windows.frmMain());
    // show() does not block as exec() would; the events are then processed so that the dialog is
    // laid out before the picture. It is destroyed on return.
    preview.show();
    QCoreApplication::processEvents();
    return save(preview, u"import-preview.png"_s);
}

// The window at another size, laid out anew before the picture; no picture for an empty file name.
bool ScreenshotRun::saveResized(QWidget& window, const QSize& size, const QString& fileName) {
    window.resize(size);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // An empty name counts as success, so that the chain in saveAll goes on.
    return fileName.isEmpty() || save(window, fileName);
}

bool ScreenshotRun::save(QWidget& window, const QString& fileName) {
    const QString path = QDir(m_settings.outputDir).filePath(fileName);
    // grab() renders the widget itself and not the screen, so a dialog need not be visible.
    const bool ok = window.grab().save(path, "PNG");
    QTextStream(stdout) << (ok ? u"saved "_s : u"failed "_s) << path << Qt::endl;
    return ok;
}

void ScreenshotRun::finish(int exitCode, const QString& message) {
    m_timer.stop();
    if (!message.isEmpty()) {
        QTextStream(stderr) << message << Qt::endl;
    }
    // Only asks the event loop to end and returns, so callers must return after it themselves.
    QCoreApplication::exit(exitCode);
}
