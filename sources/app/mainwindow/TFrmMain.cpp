/*
 * Joins the main window's controls to the panels, the command objects and the worker. A click or
 * key runs under runHandler, passes through m_editGuard->leave where unsaved record edits must be
 * settled first, and often ends as a request to m_dnsThread. The worker answers through the view
 * procedures further down, which fill the tree, the list and the editor. The constructor's order
 * matters: the controls come first, then the edit guard, the panels that use it, the handlers and
 * finally the worker; the destructor takes the worker down first.
 */
#include "app/mainwindow/TFrmMain.h"

#include "app/about/TFrmAbout.h"
#include "app/dnssec/DnssecCommands.h"
#include "app/history/HistoryCommands.h"
#include "app/mainwindow/ApplicationErrorBox.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/ReadOnlyGuard.h"
#include "app/mainwindow/StatusNote.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/mainwindow/ViewMoveTracker.h"
#include "app/mainwindow/ZoneImages.h"
#include "app/profiles/ProfileCommands.h"
#include "app/recordeditor/RecordEditorPanel.h"
#include "app/recordlist/RecordAddCommands.h"
#include "app/recordlist/RecordBatchCommands.h"
#include "app/recordlist/RecordListKeys.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListPanel.h"
#include "app/recordlist/RecordListView.h"
#include "app/search/SearchCommands.h"
#include "app/startup/AppTitle.h"
#include "app/startup/CaFileChoice.h"
#include "app/startup/WindowSettings.h"
#include "app/zonefile/ZoneFileDialogs.h"
#include "app/zonetree/ZoneTreePanel.h"
#include "dialogs/TFrmCreateZone.h"
#include "dialogs/WindowLook.h"
#include "platform/LinkLauncher.h"
#include "worker/ConvertError.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

#include <exception>

using namespace Qt::StringLiterals;

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent), m_imgList(ZoneImages::makeImageList()) {
    setObjectName(u"FrmMain"_s);
    setWindowTitle(AppTitle::text());
    setWindowIcon(m_imgList.value(ZoneImages::PrimaryZone));
    setFont(WindowLook::font());
    // Made before the layout, whose constructor puts the record list on this model.
    m_recordModel = new RecordListModel(this);
    m_ui = std::make_unique<MainWindowLayout>(*this, m_recordModel);
    // The callbacks use m_recordEditor and m_recordList, which makePanels creates afterwards, so
    // none of them may run before that. The last one gives steps that the guard runs later the
    // same exception handling as a direct click.
    m_editGuard =
        new UnsavedEditGuard(*this, {[this] { return editorValues(); },
                                     [this](const RecordEdits& edits) { m_recordEditor->showEdits(edits); },
                                     [this] { return requestRecordSave(); }, [this] { return editedRecordCaption(); },
                                     [this](const std::function<void()>& then) { runHandler(then); }});
    // Needs the controls and the edit guard, as the panels take references to both.
    makePanels();
    m_readOnly = new ReadOnlyGuard(*this, *m_ui->lblStatusReadOnly, [this](const QString& text) {
        LogMsg(text);
        m_ui->frmMessageBar->showMessage(text);
    });
    m_ui->lblStatus->installEventFilter(this);  // its clicks come to the window first
    m_statusNote = std::make_unique<StatusNote>(*m_ui->lblStatusMessage);
    // Holds references to the list panel, the batch commands and the status note, so these have to
    // exist by now.
    m_recordKeys = std::make_unique<RecordListKeys>(
        RecordListKeys::Parts{*m_ui, *m_recordList, *m_editGuard, *m_batchCommands, *m_statusNote},
        RecordListKeys::Hooks{[this] { return selectedZoneNode() >= 0; },
                              [this] { clickIfEnabled(m_ui->btnRecordRemove, &TFrmMain::btnRecordRemoveClick); }});
    // Problems stay in sight until the user's next action.
    m_ui->frmMessageBar->dismissOnActionsIn(*this, {m_ui->tvZones, m_ui->lvRecords});
    // Qt calls slots in the order they were connected. The bar's dismissal was connected just
    // above, so it comes before these click handlers and does not wipe a message that one of them
    // shows.
    connectHandlers();
    // Has to follow connectHandlers, which creates the Delete and Save shortcuts: the call finds
    // just those shortcuts that already exist.
    m_ui->frmMessageBar->dismissOnKeysIn(*this,
                                         {m_ui->edtConnServer, m_ui->edtConnPort, m_ui->edtConnPass, m_ui->edtGroupId});
    m_caFile = std::make_unique<CaFileChoice>();
    // After the message bar's own handlers, so that what the servers window says stays.
    m_profiles = std::make_unique<ProfileCommands>(
        *this, *m_ui, *m_statusNote, *m_caFile,
        ProfileCommands::Hooks{
            [this](const QString& name, bool readOnly) { setProfile(name, readOnly); },
            [this](qint32 groupId) { useGroupId(groupId); }, [this](quint16 port) { m_dnssec->useDnsPort(port); },
            [this](const QString& line) { LogMsg(line); }, [this] { m_ui->btnConnConnect->click(); }});
    setMinimumSize(minimumSizeHint());
    WindowSettings::restoreGeometry(*this);
    // Creates the worker. It reads m_caFile, made above, and showRememberedConnection below
    // already passes a group number to the worker, so neither neighbour can change places with it.
    FormCreate();
    showRememberedConnection();
    m_profiles->offerLastUsed();
}

TFrmMain::~TFrmMain() {
    // The worker calls into this window; it has to be gone before the controls are.
    m_dnsThread.reset();
    // The views' models signal while the controls are taken down; nothing of this window may answer then.
    for (const QObject* sender :
         std::initializer_list<const QObject*>{m_ui->tvZones->model(), m_ui->tvZones->selectionModel(), m_recordModel,
                                               m_ui->lvRecords->selectionModel()}) {
        // Cuts the connections that end in this window, such as updateTargetButtons, which would
        // ask the panels for a selection while they are being taken down.
        disconnect(sender, nullptr, this, nullptr);
    }
}

// Every move of a highlight raises the request that a click raises, so that the panes always show the highlighted
// zone and record; a press of the mouse leaves it to the click that follows.
void TFrmMain::makePanels() {
    // Handed to the panels and command objects, so that an exception in their handlers ends in the
    // same error box as one from a button.
    const auto run = [this](const std::function<void()>& handler) { runHandler(handler); };
    // One tracker shared by the zone tree and the record list, so it is made before both.
    m_moves = std::make_unique<ViewMoveTracker>();
    m_zoneTree = std::make_unique<ZoneTreePanel>(*m_ui->tvZones, *m_ui->edtZoneFilter, m_imgList, *m_editGuard,
                                                 *m_moves, ZoneTreePanel::Hooks{run, [this] { tvZonesClick(); }});
    m_recordEditor = std::make_unique<RecordEditorPanel>(*m_ui);
    m_recordList = std::make_unique<RecordListPanel>(
        *this, *m_ui->lvRecords, *m_ui->edtRecFilter, *m_ui->lblRecCount, *m_recordModel, *m_editGuard, *m_moves,
        RecordListPanel::Hooks{run, [this] { emptyRecordEditor(); }, [this] { lvRecordsClick(); },
                               [this] { m_recordEditor->focusFields(); }});
    m_zoneFiles = std::make_unique<ZoneFileDialogs>(*this);
    m_recordAdd = std::make_unique<RecordAddCommands>(
        *m_zoneTree, *m_recordList, *m_ui->frmMessageBar,
        [this](const QString& name, const QString& type, const TDataValues& values) {
            // The worker does not exist yet while makePanels runs. The lambda captures this and
            // reads m_dnsThread when called, so it must not be called before FormCreate; the same
            // holds for the other hooks below that queue requests.
            m_dnsThread->QueueRecordCreate(name, type, values);
        });
    m_batchCommands = std::make_unique<RecordBatchCommands>(
        *this, *m_ui, *m_recordList, *m_editGuard, [this] { return selectedZoneNodeText(); },
        [this](RecordBatchRequest request) { m_dnsThread->QueueRecordBatch(std::move(request)); }, run);
    m_dnssec = std::make_unique<DnssecCommands>(
        *this, *m_ui, *m_zoneTree, [this](const DnssecRequest& request) { return m_dnsThread->QueueDnssec(request); },
        run);
    m_history = std::make_unique<HistoryCommands>(
        *this, *m_ui, *m_editGuard,
        HistoryCommands::Hooks{[this](const ChangeRequest& request) { m_dnsThread->QueueChange(request); }, run,
                               [this](const QString& text, const QString& actionText, std::function<void()> action) {
                                   m_ui->frmMessageBar->showMessage(text, actionText, std::move(action));
                               }});
    // The group comes through a hook that reads m_listedGroup at the time of the call. That is the
    // group connectionEstablished last stored, not whatever is typed in edtGroupId.
    m_search = std::make_unique<SearchCommands>(
        *this, *m_ui, SearchCommands::Panes{*m_zoneTree, *m_recordList, *m_editGuard},
        SearchCommands::Hooks{[this](const SearchRequest& request) { return m_dnsThread->QueueSearch(request); }, run,
                              [this] { return m_listedGroup; }});
}

// Comes after construction, so until then the create and about handlers find a null pointer and do
// nothing.
void TFrmMain::attachDialogs(TFrmCreateZone* createZone, TFrmAddRec* addRecord, TFrmAbout* about) {
    m_frmCreateZone = createZone;
    m_recordAdd->attach(addRecord);
    m_frmAbout = about;
}

// Unlike closeEvent, which calls Terminate and lets the window go, this also waits for the worker
// to end. It does nothing when there is no worker.
void TFrmMain::stopWorker() {
    if (m_dnsThread) {
        m_dnsThread->Terminate();
        m_dnsThread->WaitFor();
    }
}

// Sets the box and the worker together, so that both start from the same group. The worker must
// exist.
void TFrmMain::useGroupId(qint32 groupId) {
    m_ui->edtGroupId->setText(QString::number(groupId));
    m_dnsThread->SetGroupId(groupId);
}

// A value that is not given leaves its box as it is, for example with the remembered server; a
// given empty text clears the box.
void TFrmMain::presetConnection(const std::optional<QString>& server, const std::optional<QString>& port,
                                const std::optional<QString>& password) {
    if (server) {
        m_ui->edtConnServer->setText(*server);
    }
    if (port) {
        m_ui->edtConnPort->setText(*port);
    }
    if (password) {
        m_ui->edtConnPass->setText(*password);
    }
}

void TFrmMain::setProfile(const QString& name, bool readOnly) {
    setWindowTitle(AppTitle::forWindow(name, readOnly));
    m_dnsThread->SetReadOnly(readOnly);
    m_readOnly->setReadOnly(readOnly);
    // Comes last, against the guard's new state. When read-only, the guard disables again whatever
    // this enables; when writable, the buttons follow the present selection rather than a state
    // noted earlier.
    updateTargetButtons();
}

bool TFrmMain::readOnly() const {
    return m_readOnly->readOnly();
}

void TFrmMain::useCaFileForThisRun(const QString& path) {
    m_caFile->applyForThisRun(path);
}

void TFrmMain::connectSoon() {
    // A timer of zero lets the click wait until the event loop runs. click() does nothing on a
    // disabled button, and with the button as context the call is dropped if the button is gone.
    QTimer::singleShot(0, m_ui->btnConnConnect, &QPushButton::click);
}

QString TFrmMain::logLine(const QDateTime& when, const QString& message) {
    return when.toString(u"dd.MM.yy hh:mm:ss"_s) + u'\t' + message;
}

void TFrmMain::connectHandlers() {
    connectConnectionBar();
    connectZoneCommands();
    connectRecordCommands();
    connectMenu();
    connectTargetButtons();
}

// The handler is wrapped in runHandler because Qt does not support exceptions that leave a slot.
void TFrmMain::onClick(QPushButton* button, void (TFrmMain::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
}

// For commands that would take the record out of the editor. The handler becomes the continuation
// of leave and may run later than the click, so it has to read the selection itself when it runs.
void TFrmMain::onClickLeavingEdits(QPushButton* button, void (TFrmMain::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] {
        runHandler([this, handler] { m_editGuard->leave([this, handler] { (this->*handler)(); }); });
    });
}

void TFrmMain::onTrigger(QAction* action, void (TFrmMain::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
}

void TFrmMain::onTriggerLeavingEdits(QAction* action, void (TFrmMain::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
        runHandler([this, handler] { m_editGuard->leave([this, handler] { (this->*handler)(); }); });
    });
}

void TFrmMain::connectConnectionBar() {
    onClick(m_ui->btnConnConnect, &TFrmMain::btnConnConnectClick);
    onClickLeavingEdits(m_ui->btnConnDisconnect, &TFrmMain::btnConnDisconnectClick);
    for (QLineEdit* edit : {m_ui->edtConnServer, m_ui->edtConnPort, m_ui->edtConnPass}) {
        // Return goes by the button's state, so it asks for no second connection while the button
        // is disabled.
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { clickIfEnabled(m_ui->btnConnConnect, &TFrmMain::btnConnConnectClick); });
    }
}

void TFrmMain::connectZoneCommands() {
    onClickLeavingEdits(m_ui->btnZoneCreate, &TFrmMain::btnZoneCreateClick);
    onClickLeavingEdits(m_ui->btnZoneRemove, &TFrmMain::btnZoneRemoveClick);
    onClick(m_ui->btnZoneSave, &TFrmMain::btnZoneSaveClick);
    onTrigger(m_ui->actZoneExport, &TFrmMain::actZoneExportClick);
    // An import reloads the zone it changes: unsaved edits are settled first.
    onTriggerLeavingEdits(m_ui->actZoneImport, &TFrmMain::actZoneImportClick);
    // Return in the group box does the same as the menu's refresh, including the question about
    // unsaved edits that mnuFileRefreshClick raises through leave.
    connect(m_ui->edtGroupId, &QLineEdit::returnPressed, this,
            [this] { runHandler([this] { mnuFileRefreshClick(); }); });
}

void TFrmMain::connectRecordCommands() {
    onClickLeavingEdits(m_ui->btnRecordAdd, &TFrmMain::btnRecordAddClick);
    onClick(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick);
    onClick(m_ui->btnRecordRemove, &TFrmMain::btnRecordRemoveClick);
    // The menu item goes by the state of the save button, so that the two cannot disagree on
    // whether a save is possible.
    connect(m_ui->actRecordSave, &QAction::triggered, this,
            [this] { clickIfEnabled(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick); });
    connect(m_ui->actRecordRemove, &QAction::triggered, this,
            [this] { runHandler([this] { m_recordKeys->removeHighlighted(); }); });
    connect(m_ui->actRecordCopy, &QAction::triggered, this,
            [this] { runHandler([this] { m_recordKeys->copyHighlighted(); }); });
    onTriggerLeavingEdits(m_ui->actRecordDuplicate, &TFrmMain::actRecordDuplicateClick);
    connect(m_ui->lvRecords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { runHandler([this, position] { m_recordKeys->showMenu(position); }); });
    // WidgetShortcut limits the key to the list while it has the focus; in an edit box Delete
    // keeps deleting characters.
    auto* remove = new QShortcut(QKeySequence::Delete, m_ui->lvRecords, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { runHandler([this] { m_recordKeys->removeHighlighted(); }); });
    // With the default context this key works wherever the focus is in the window, also in the
    // middle of typing in a field.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this,
            [this] { clickIfEnabled(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick); });
}

void TFrmMain::connectMenu() {
    // Passed on as a signal of this window; whoever receives it makes the new window.
    connect(m_ui->actNewWindow, &QAction::triggered, this, &TFrmMain::newWindowRequested);
    onTrigger(m_ui->mnuFileRefresh, &TFrmMain::mnuFileRefreshClick);
    onTrigger(m_ui->mnuFileCaFile, &TFrmMain::mnuFileCaFileClick);
    onTrigger(m_ui->mnuFileCaFileClear, &TFrmMain::mnuFileCaFileClearClick);
    onTrigger(m_ui->mnuFileExit, &TFrmMain::mnuFileExitClick);
    onTrigger(m_ui->mnuHelpAbout, &TFrmMain::mnuHelpAboutClick);
    // The command line may give a CA file after the window is made: the item follows whatever is in use.
    connect(m_ui->mnuFile, &QMenu::aboutToShow, this,
            [this] { m_ui->mnuFileCaFileClear->setEnabled(!m_caFile->current().isEmpty()); });
}

void TFrmMain::connectTargetButtons() {
    // After the selection models' own handlers, which drop the selection of rows that are gone.
    const auto update = [this] { updateTargetButtons(); };
    connect(m_ui->tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    // A reset empties the selection without sending selectionChanged, so it has to be watched
    // separately.
    connect(m_ui->tvZones->model(), &QAbstractItemModel::modelReset, this, update);
    connect(m_ui->tvZones->model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(m_ui->lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::modelReset, this, update);
    connect(m_recordModel, &QAbstractItemModel::layoutChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::rowsRemoved, this, update);
    // No signal has come yet, so the first state is set by hand.
    updateTargetButtons();
}

void TFrmMain::updateTargetButtons() {
    const bool zone = selectedZoneNode() >= 0;
    // Without a zone no record counts as selected, so the save button goes off together with the
    // zone's buttons.
    const int row = zone ? selectedRecordRow() : -1;
    m_ui->btnRecordAdd->setEnabled(zone);
    m_ui->btnZoneSave->setEnabled(zone);
    m_ui->btnZoneRemove->setEnabled(zone);
    m_ui->btnRecordSave->setEnabled(row >= 0);
    // A single SOA row cannot be removed, so the first part is false for it. With several rows
    // highlighted the second part enables the button even if the current row is an SOA, and the
    // batch command takes over. Testing row >= 0 first keeps row(-1) from being asked for.
    m_ui->btnRecordRemove->setEnabled((row >= 0 && m_recordList->row(row).type != u"SOA"_s) ||
                                      (zone && m_batchCommands->several()));
    m_batchCommands->updateActions();
}

// Serves keys and menu items that stand for a button: they act just when the button itself could
// be clicked. Otherwise the guard is told, which speaks up if the window is read-only and stays
// silent if, say, no record is selected.
void TFrmMain::clickIfEnabled(QPushButton* button, void (TFrmMain::*handler)()) {
    // isEnabled() is false also while a parent is disabled, as for the button itself.
    if (button->isEnabled() && button->isVisible()) {
        runHandler([this, handler] { (this->*handler)(); });
    } else {
        m_readOnly->tried(button);
    }
}

// With nothing remembered the boxes keep their contents. The password is not among the remembered
// values.
void TFrmMain::showRememberedConnection() {
    const std::optional<WindowSettings::Connection> remembered = WindowSettings::rememberedConnection();
    if (remembered) {
        m_ui->edtConnServer->setText(remembered->server);
        m_ui->edtConnPort->setText(remembered->port);
        useGroupId(remembered->groupId);
    }
}

// ---- events ----

void TFrmMain::closeEvent(QCloseEvent* event) {
    // The first attempt is refused while edits are unsaved or a save is running. Once leave has
    // settled them, its continuation sets m_closeAllowed and closes again; the flag lets that
    // second pass through instead of asking anew.
    if (!m_closeAllowed && (m_editGuard->saveInFlight() || m_editGuard->hasUnsavedEdits())) {
        event->ignore();
        m_editGuard->leave([this] {
            m_closeAllowed = true;
            close();
        });
        return;
    }
    // FormClose: ask the worker to stop; the closing goes ahead. A window that never showed has no sizes to keep.
    if (m_initialSizesApplied) {
        WindowSettings::saveLayout(*this, {m_ui->splZones, m_ui->splZone, m_ui->splLog});
    }
    if (m_dnsThread) {
        m_dnsThread->Terminate();
    }
    event->accept();
    emit closed();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Just the first show sets the sizes, so hiding and showing the window again keeps what the
    // user has dragged. The flag also tells closeEvent that there are real sizes to save.
    if (!m_initialSizesApplied) {
        m_initialSizesApplied = true;
        m_ui->applyInitialPaneSizes();
        WindowSettings::restoreSplitters(m_ui->splitters());  // a saved layout wins over the design
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // A disabled control takes no clicks, but its event filters still see them.
    if (watched == m_ui->lblStatus && event->type() == QEvent::MouseButtonRelease && m_ui->lblStatus->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runHandler([this] { lblStatusClick(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// The innermost call catches: a continuation that brings its own runHandler reports its error
// there, and the outer call sees a normal return. Exceptions not derived from std::exception pass
// through.
void TFrmMain::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ApplicationErrorBox::show(this, QString::fromStdString(error.what()));
    }
}

// ---- handlers ----

void TFrmMain::FormCreate() {
    m_dnsThread = std::make_unique<TDnsThread>(*this, true);
    // Given before Start, so that the authorities are in place when the worker begins to run.
    m_dnsThread->TrustAuthorities(m_caFile->authorities());
    m_dnsThread->Start();
}

void TFrmMain::btnConnConnectClick() {
    // The profile commands have a say before any request goes out; on false nothing is sent and
    // the boxes stay as they are.
    if (!m_profiles->mayConnect()) {
        return;
    }
    // The port goes over as the text in the box, without conversion or range check here.
    m_dnsThread->RequestConnect(m_ui->edtConnServer->text(), m_ui->edtConnPort->text(), m_ui->edtConnPass->text());
}

void TFrmMain::btnConnDisconnectClick() {
    m_dnsThread->RequestDisconnect();
}

void TFrmMain::tvZonesClick() {
    // The request names no zone; the highlight must therefore be in its new place before this is
    // called.
    m_dnsThread->RequestZoneSelect();
}

void TFrmMain::lvRecordsClick() {
    m_dnsThread->RequestRecordSelect();
}

void TFrmMain::btnZoneCreateClick() {
    // Covers both a window without an attached dialog and a cancelled one; the order of the tests
    // keeps exec from being called on null.
    if (m_frmCreateZone == nullptr || m_frmCreateZone->exec() != QDialog::Accepted) {
        return;
    }
    const QString zoneName = m_frmCreateZone->zoneName();
    m_dnsThread->QueueZoneCreate(zoneName, m_frmCreateZone->ipText());
    // Tells of the attempt, not the result, as the request has just been queued.
    LogMsg(u"Try create new zone: "_s + zoneName);
}

void TFrmMain::btnZoneRemoveClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
    // Taken before the box opens. exec runs an event loop in which the selection could change, and
    // the zone removed must be the one named in the question.
    const QString zoneName = selectedZoneNodeText();
    QMessageBox box(QMessageBox::Question, u"Confirm"_s, u"Please confirm remove zone: "_s + zoneName,
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(u"ConfirmRemoveZone"_s);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() == QMessageBox::Yes) {
        m_dnsThread->QueueZoneRemove(zoneName);
    }
}

void TFrmMain::btnZoneSaveClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
    // Carries just the zone's name; the contents of the three boxes are available to the worker
    // through zoneEdits.
    m_dnsThread->QueueZoneSave(selectedZoneNodeText());
}

void TFrmMain::btnRecordAddClick() {
    // No draft is given here; the "Add again..." button of showProblem passes one to the same
    // method.
    m_recordAdd->open(std::nullopt);
}

void TFrmMain::actRecordDuplicateClick() {
    m_recordAdd->openDuplicate();
}

void TFrmMain::highlightWhenListed(const RecordRow& row) {
    m_recordList->highlightWhenListed(row);
}

void TFrmMain::showProblem(const Problem& problem) {
    if (!problem.addAgain) {
        m_ui->frmMessageBar->showMessage(problem.text);
        return;
    }
    // A copy, because the button may be pressed long after problem has gone out of scope.
    const RecordDraft draft = *problem.addAgain;
    m_ui->frmMessageBar->showMessage(problem.text, tr("Add again..."), [this, draft] {
        // The message bar calls its callback without catching anything, so this brings its own
        // runHandler. Opening the dialog may lead to another record, so pending edits are settled
        // first.
        runHandler([this, draft] { m_editGuard->leave([this, draft] { m_recordAdd->open(draft); }); });
    });
}

void TFrmMain::showFieldNameHints() {
    const int row = selectedRecordRow();
    // Without a selected record the type is empty, and row() is not called with -1.
    m_recordEditor->showNameHints(selectedZoneNodeText(), row < 0 ? QString() : m_recordList->row(row).type);
}

void TFrmMain::btnRecordSaveClick() {
    requestRecordSave();
}

void TFrmMain::btnRecordRemoveClick() {
    const int row = selectedRecordRow();
    if (selectedZoneNode() < 0 || row < 0) {
        return;
    }
    // Tested before the SOA check below, so several highlighted rows go to the batch command even
    // when the current one is an SOA.
    if (m_batchCommands->several()) {
        m_batchCommands->remove();
        return;
    }
    if (m_recordList->row(row).type == u"SOA"_s) {
        return;
    }
    m_dnsThread->RequestRemoveRecord();
}

void TFrmMain::mnuFileRefreshClick() {
    // Converted before leave, so the refresh uses the number that was in the box when asked for,
    // even if settling the edits takes a while.
    const qint32 groupId = ConvertError::toInt32(m_ui->edtGroupId->text());
    m_editGuard->leave([this, groupId] { m_dnsThread->RequestRefresh(groupId); });
}

void TFrmMain::actZoneExportClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
    // Read once, before the file dialog, so that the path is chosen for the same zone that is then
    // exported. An empty path queues nothing.
    const QString zoneName = selectedZoneNodeText();
    const QString path = m_zoneFiles->exportPath(zoneName);
    if (!path.isEmpty()) {
        m_dnsThread->QueueZoneExport(zoneName, path);
    }
}

void TFrmMain::actZoneImportClick() {
    // The zone comes as a function rather than a value, so it is looked up when the dialogs ask
    // for it. An empty name stands for no selected zone.
    const std::optional<ZoneFileDialogs::Import> import =
        m_zoneFiles->chooseImport([this] { return selectedZoneNode() >= 0 ? selectedZoneNodeText() : QString(); });
    if (import) {
        m_dnsThread->QueueZoneImport(import->zoneName, import->path);
    }
}

bool TFrmMain::confirmImport(const api::ImportPreview& preview, bool& removeMissing) {
    // removeMissing is an output for the caller and is passed on by reference; the returned bool
    // is a separate answer.
    return m_zoneFiles->confirmImport(preview, removeMissing);
}

bool TFrmMain::confirmBatch(const api::BatchPreview& preview) {
    return m_batchCommands->confirm(preview);
}

bool TFrmMain::confirmZoneFromFile(const QString& zoneName, const QString& path) {
    return m_zoneFiles->confirmZoneFromFile(zoneName, path);
}

void TFrmMain::dnssecReplied(const DnssecReply& reply) {
    m_dnssec->replied(reply);
}

void TFrmMain::searchReplied(const SearchReply& reply) {
    m_search->replied(reply);
}

void TFrmMain::changesJournaled(const QList<JournalNote>& notes) {
    m_history->follow(notes);
}

api::OverwriteChoice TFrmMain::chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused) {
    return m_history->chooseOverwrites(words, refused);
}

void TFrmMain::mnuFileCaFileClick() {
    if (m_caFile->choose(this)) {
        LogMsg(m_caFile->describe());
    }
}

void TFrmMain::mnuFileCaFileClearClick() {
    m_caFile->forget();
    LogMsg(m_caFile->describe());
}

void TFrmMain::mnuFileExitClick() {
    m_editGuard->leave([this] {
        // closeEvent calls Terminate once more, so the worker has to bear a second call.
        // m_closeAllowed is set before close, as the edits are already settled and must not be
        // asked about again.
        m_dnsThread->Terminate();
        m_closeAllowed = true;
        close();
    });
}

void TFrmMain::mnuHelpAboutClick() {
    if (m_frmAbout != nullptr) {
        m_frmAbout->exec();
    }
}

void TFrmMain::lblStatusClick() {
    // The caption itself is what gets opened, so changing the label's text changes the target.
    platform::LinkLauncher::LaunchLink(m_ui->lblStatus->text());
}

QString TFrmMain::selectedZoneNodeText() const {
    return m_zoneTree->selectedName();
}

int TFrmMain::selectedRecordRow() const {
    return m_recordList->selectedRow();
}

// ---- view procedures for the worker ----

void TFrmMain::LogMsg(const QString& message) {
    m_ui->memLog->appendPlainText(logLine(QDateTime::currentDateTime(), message));
    // The outcome of what the user just did is always in sight, also after scrolling back.
    QScrollBar* scroll = m_ui->memLog->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TFrmMain::setBodyEnabled(bool enabled) {
    // Disables the whole area through its parent. The children keep their own enabled state and
    // return to it, which is why clickIfEnabled can rely on isEnabled.
    m_ui->pnlBody->setEnabled(enabled);
}

void TFrmMain::setConnectionButtons(bool connectEnabled, bool disconnectEnabled) {
    m_ui->btnConnConnect->setEnabled(connectEnabled);
    m_ui->btnConnDisconnect->setEnabled(disconnectEnabled);
}

void TFrmMain::setStatusConnectCaption(const QString& caption) {
    m_ui->lblStatusConnect->setText(caption);
}

void TFrmMain::setStatusZonesCaption(const QString& caption) {
    m_ui->lblStatusZones->setText(caption);
}

void TFrmMain::connectionEstablished(const QString& server, const QString& port, qint32 groupId) {
    m_listedGroup = groupId;
    // Stores what showRememberedConnection reads at the next start: server, port and group,
    // without the password.
    WindowSettings::rememberConnection({server, port, groupId});
    m_profiles->connected();
}

void TFrmMain::setZoneNodes(const QList<ZoneNode>& nodes) {
    m_zoneTree->setNodes(nodes);
}

void TFrmMain::appendZoneNode(const ZoneNode& node) {
    m_zoneTree->appendNode(node);
}

void TFrmMain::selectZoneNode(int index) {
    m_zoneTree->selectNode(index);
}

void TFrmMain::removeZoneNode(int index) {
    m_zoneTree->removeNode(index);
}

int TFrmMain::zoneNodeCount() const {
    return m_zoneTree->nodeCount();
}

int TFrmMain::selectedZoneNode() const {
    return m_zoneTree->selectedNode();
}

IMainView::ZoneEdits TFrmMain::zoneEdits() const {
    // The texts are returned as typed; checking or converting them is left to the caller.
    return {m_ui->edtZoneDefTTL->text(), m_ui->edtZoneMinTTL->text(), m_ui->edtZoneComments->text()};
}

void TFrmMain::showZoneSettings(const ZoneSettings& settings) {
    m_ui->edtZoneDefTTL->setText(settings.defaultTtl);
    m_ui->edtZoneMinTTL->setText(settings.minimumTtl);
    m_ui->edtZoneComments->setText(settings.comments);
    m_ui->edtZonePrimaryIP->setText(settings.primaryIp);
    m_ui->lblZoneSecondary->setText(settings.secondaryCaption);
    m_ui->lblZoneDnssec->setText(settings.dnssec);
}

void TFrmMain::setRecordRows(const RecordRowList& rows) {
    // The zone's name is read from the tree at this moment, so the tree's selection has to be
    // settled before the rows arrive.
    m_recordList->setRows(rows, selectedZoneNodeText());
}

void TFrmMain::removeRecordRow(RecordId record) {
    m_recordList->removeRecord(record);
}

void TFrmMain::updateRecordRows(const QList<RecordRow>& rows) {
    m_recordList->updateRows(rows);
}

RecordId TFrmMain::selectedRecord() const {
    return m_recordList->selectedRecord();
}

IMainView::RecordEdits TFrmMain::recordEdits() const {
    return m_recordEditor->edits();
}

void TFrmMain::setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) {
    m_recordEditor->setBoxes(ttl, comments, disabled);
}

void TFrmMain::setRecordTtlNote(const QString& note) {
    m_recordEditor->setTtlNote(note);
}

void TFrmMain::setFieldRows(const QList<FieldRow>& rows) {
    m_recordEditor->setFieldRows(rows);
    // The editor is read back after it was filled, so the guard compares later edits with what is
    // really shown. Empty rows mean that the editor holds no record.
    m_editGuard->editorFilled(rows.isEmpty() ? RecordId() : selectedRecord(), recordEdits());
    // An SOA is never out of service: a zone without one is not served at all.
    const int shownRow = m_recordList->rowOf(m_editGuard->editorRecord());
    // A negative row means the record is not in the list; the box is then not allowed either.
    m_recordEditor->allowOutOfService(shownRow >= 0 && m_recordList->row(shownRow).type != u"SOA"_s);
    // Focus moves to the fields just when the list holds a request for this very record, so
    // ordinary browsing leaves it where it is.
    if (m_recordList->takeFocusRequest(m_editGuard->editorRecord())) {
        m_recordEditor->focusFields();
    }
    showFieldNameHints();
}

void TFrmMain::recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) {
    m_editGuard->saveFinished(record, saved, edits);
}

void TFrmMain::showRecordAsOnServer(RecordId record, const RecordEdits& onServer) {
    m_editGuard->showAsOnServer(record, onServer);
}

// As before any record was chosen.
void TFrmMain::emptyRecordEditor() {
    // setFieldRows comes last because it reads the whole editor back for the edit guard; the boxes
    // must be empty by then.
    setRecordBoxes(QString(), QString(), false);
    setRecordTtlNote(QString());
    setFieldRows({});
}

// ---- unsaved record edits ----

IMainView::RecordEdits TFrmMain::editorValues() {
    // Text still being typed in an open cell is taken over first, or the guard would miss it when
    // it looks for unsaved edits. recordEdits alone leaves the cell open.
    m_recordEditor->commitOpenCell();
    return recordEdits();
}

QString TFrmMain::editedRecordCaption() const {
    const int row = m_recordList->rowOf(m_editGuard->editorRecord());
    return row < 0 ? u"the record"_s : m_recordList->row(row).name + u' ' + m_recordList->row(row).type;
}

// Returns whether a save was requested, not whether it succeeded; the outcome comes through
// recordSaveFinished. The edit guard uses this as its save callback, so false has to mean that no
// answer will follow.
bool TFrmMain::requestRecordSave() {
    if (selectedZoneNode() < 0 || !selectedRecord()) {
        return false;
    }
    // Has to precede the check of the names below, which would otherwise not see a name still
    // being typed.
    m_recordEditor->commitOpenCell();
    if (!m_recordEditor->confirmTopLevelNames(this, m_editGuard->baseline().fieldValues)) {
        return false;
    }
    // The guard is told before the request goes out, so that it already counts the save as running
    // when the answer arrives.
    m_editGuard->saveStarted();
    m_dnsThread->RequestSaveRecord();
    return true;
}
