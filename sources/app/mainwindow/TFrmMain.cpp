#include "app/mainwindow/TFrmMain.h"

#include "app/mainwindow/FieldEditorGrid.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/recordlist/RecordListView.h"

#include "app/about/TFrmAbout.h"
#include "app/mainwindow/ApplicationErrorBox.h"
#include "app/mainwindow/BevelSplitter.h"
#include "app/mainwindow/DigitsOnlyFilter.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/ZoneImages.h"
#include "app/recordlist/RecordListModel.h"
#include "app/startup/AppTitle.h"
#include "app/startup/CaFileChoice.h"
#include "app/startup/StartGeometry.h"
#include "app/startup/WindowSettings.h"
#include "dialogs/DataNameHints.h"
#include "dialogs/TFrmAddRec.h"
#include "dialogs/TFrmCreateZone.h"
#include "dialogs/TFrmImportPreview.h"
#include "dialogs/WindowLook.h"
#include "model/MasterFileLine.h"
#include "model/RecordOwnerName.h"
#include "model/RecordTypeCatalogue.h"
#include "platform/ControlTrim.h"
#include "platform/LinkLauncher.h"
#include "worker/ConvertError.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int StatusNoteMs = 8000;

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent), m_imgList(ZoneImages::makeImageList()) {
    setObjectName(u"FrmMain"_s);
    setWindowTitle(AppTitle::text());
    setWindowIcon(m_imgList.value(ZoneImages::PrimaryZone));
    setFont(WindowLook::font());
    m_recordModel = new RecordListModel(this);
    m_ui = std::make_unique<MainWindowLayout>(*this, m_recordModel);
    watchControls();
    m_editGuard = new UnsavedEditGuard(
        *this, {[this] { return editorValues(); }, [this](const RecordEdits& edits) { showRecordEdits(edits); },
                [this] { return requestRecordSave(); }, [this] { return editedRecordCaption(); },
                [this](const std::function<void()>& then) { runHandler(then); }});
    m_statusNoteTimer = new QTimer(this);
    m_statusNoteTimer->setSingleShot(true);
    m_statusNoteTimer->setInterval(StatusNoteMs);
    connect(m_statusNoteTimer, &QTimer::timeout, m_ui->lblStatusMessage, &QLabel::clear);
    // The command line may give a CA file after the window is made: the item follows whatever is in use.
    connect(m_ui->mnuFile, &QMenu::aboutToShow, this,
            [this] { m_ui->mnuFileCaFileClear->setEnabled(!CaFileChoice::current().isEmpty()); });
    connectMessageBarDismissal();
    connectHandlers();
    connectShortcutDismissal();
    attachFieldNameHints();
    setMinimumSize(minimumSizeHint());
    WindowSettings::restoreGeometry(*this);
    FormCreate();
    showRememberedConnection();
    CaFileChoice::applyRemembered();
}

TFrmMain::~TFrmMain() {
    // The worker calls into this window; it has to be gone before the controls are.
    m_dnsThread.reset();
    // The views' models signal while the controls are taken down; nothing of this window may answer then.
    for (const QObject* sender :
         std::initializer_list<const QObject*>{m_ui->tvZones->model(), m_ui->tvZones->selectionModel(), m_recordModel,
                                               m_ui->lvRecords->selectionModel()}) {
        disconnect(sender, nullptr, this, nullptr);
    }
}

// Keys, clicks and the find boxes' keys come to the window first.
void TFrmMain::watchControls() {
    for (QObject* watched :
         std::initializer_list<QObject*>{m_ui->tvZones->viewport(), m_ui->edtZoneFilter, m_ui->lvRecords->viewport(),
                                         m_ui->edtRecFilter, m_ui->lblStatus}) {
        watched->installEventFilter(this);
    }
}

void TFrmMain::attachDialogs(TFrmCreateZone* createZone, TFrmAddRec* addRecord, TFrmAbout* about) {
    m_frmCreateZone = createZone;
    m_frmAddRec = addRecord;
    m_frmAbout = about;
}

void TFrmMain::stopWorker() {
    if (m_dnsThread) {
        m_dnsThread->Terminate();
        m_dnsThread->WaitFor();
    }
}

void TFrmMain::useGroupId(qint32 groupId) {
    m_ui->edtGroupId->setText(QString::number(groupId));
    m_dnsThread->SetGroupId(groupId);
}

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

void TFrmMain::connectSoon() {
    QTimer::singleShot(0, m_ui->btnConnConnect, &QPushButton::click);
}

QString TFrmMain::logLine(const QDateTime& when, const QString& message) {
    return when.toString(u"dd.MM.yy hh:mm:ss"_s) + u'\t' + message;
}

void TFrmMain::connectHandlers() {
    const auto onClick = [this](QPushButton* button, void (TFrmMain::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    // These replace what the record editors show: unsaved edits are settled first.
    const auto onClickLeavingEdits = [this](QPushButton* button, void (TFrmMain::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            runHandler([this, handler] { m_editGuard->leave([this, handler] { (this->*handler)(); }); });
        });
    };
    onClick(m_ui->btnConnConnect, &TFrmMain::btnConnConnectClick);
    onClickLeavingEdits(m_ui->btnConnDisconnect, &TFrmMain::btnConnDisconnectClick);
    onClickLeavingEdits(m_ui->btnZoneCreate, &TFrmMain::btnZoneCreateClick);
    onClickLeavingEdits(m_ui->btnZoneRemove, &TFrmMain::btnZoneRemoveClick);
    onClick(m_ui->btnZoneSave, &TFrmMain::btnZoneSaveClick);
    onClickLeavingEdits(m_ui->btnRecordAdd, &TFrmMain::btnRecordAddClick);
    onClick(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick);
    onClick(m_ui->btnRecordRemove, &TFrmMain::btnRecordRemoveClick);

    const auto onTrigger = [this](QAction* action, void (TFrmMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    onTrigger(m_ui->mnuFileRefresh, &TFrmMain::mnuFileRefreshClick);
    onTrigger(m_ui->actZoneExport, &TFrmMain::actZoneExportClick);
    // An import reloads the zone it changes: unsaved edits are settled first.
    connect(m_ui->actZoneImport, &QAction::triggered, this,
            [this] { runHandler([this] { m_editGuard->leave([this] { actZoneImportClick(); }); }); });
    onTrigger(m_ui->mnuFileCaFile, &TFrmMain::mnuFileCaFileClick);
    onTrigger(m_ui->mnuFileCaFileClear, &TFrmMain::mnuFileCaFileClearClick);
    onTrigger(m_ui->mnuFileExit, &TFrmMain::mnuFileExitClick);
    onTrigger(m_ui->mnuHelpAbout, &TFrmMain::mnuHelpAboutClick);
    connect(m_ui->actRecordSave, &QAction::triggered, this,
            [this] { clickIfEnabled(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick); });
    onTrigger(m_ui->actRecordRemove, &TFrmMain::removeHighlightedRecord);
    onTrigger(m_ui->actRecordCopy, &TFrmMain::copyHighlightedRecord);
    connect(m_ui->actRecordDuplicate, &QAction::triggered, this,
            [this] { runHandler([this] { m_editGuard->leave([this] { actRecordDuplicateClick(); }); }); });
    connect(m_ui->lvRecords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { runHandler([this, position] { showRecordListMenu(position); }); });
    connectHighlightMoves();
    connectTargetButtons();
    connectKeys();
}

void TFrmMain::connectTargetButtons() {
    // After the selection models' own handlers, which drop the selection of rows that are gone.
    const auto update = [this] { updateTargetButtons(); };
    connect(m_ui->tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(m_ui->tvZones->model(), &QAbstractItemModel::modelReset, this, update);
    connect(m_ui->tvZones->model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(m_ui->lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::modelReset, this, update);
    connect(m_recordModel, &QAbstractItemModel::layoutChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::rowsRemoved, this, update);
    updateTargetButtons();
}

void TFrmMain::updateTargetButtons() {
    const bool zone = selectedZoneNode() >= 0;
    const int row = zone ? selectedRecordRow() : -1;
    m_ui->btnRecordAdd->setEnabled(zone);
    m_ui->btnZoneSave->setEnabled(zone);
    m_ui->btnZoneRemove->setEnabled(zone);
    m_ui->btnRecordSave->setEnabled(row >= 0);
    m_ui->btnRecordRemove->setEnabled(row >= 0 && m_recordModel->row(row).type != u"SOA"_s);
}

void TFrmMain::connectKeys() {
    auto* remove = new QShortcut(QKeySequence::Delete, m_ui->lvRecords, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { runHandler([this] { removeHighlightedRecord(); }); });
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), m_ui->lvRecords, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] { runHandler([this] { openHighlightedRecord(); }); });
    }
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this,
            [this] { clickIfEnabled(m_ui->btnRecordSave, &TFrmMain::btnRecordSaveClick); });
    for (QLineEdit* edit : {m_ui->edtConnServer, m_ui->edtConnPort, m_ui->edtConnPass}) {
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { clickIfEnabled(m_ui->btnConnConnect, &TFrmMain::btnConnConnectClick); });
    }
    connect(m_ui->edtGroupId, &QLineEdit::returnPressed, this,
            [this] { runHandler([this] { mnuFileRefreshClick(); }); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (m_ui->edtRecFilter->isEnabled()) {
            m_ui->edtRecFilter->setFocus(Qt::ShortcutFocusReason);
            m_ui->edtRecFilter->selectAll();
        }
    });
    connect(m_ui->edtRecFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { runHandler([this, &text] { filterRecords(text); }); });
    connect(m_ui->edtZoneFilter, &QLineEdit::textChanged, this, [this] { runHandler([this] { filterZones(); }); });
    connect(
        m_ui->lvRecords->header(), &QHeaderView::sortIndicatorChanged, this,
        [this](int column, Qt::SortOrder order) { runHandler([this, column, order] { sortRecords(column, order); }); });
}

void TFrmMain::clickIfEnabled(QPushButton* button, void (TFrmMain::*handler)()) {
    // isEnabled() is false also while a parent is disabled, as for the button itself.
    if (button->isEnabled() && button->isVisible()) {
        runHandler([this, handler] { (this->*handler)(); });
    }
}

void TFrmMain::connectHighlightMoves() {
    // Arrow keys, Home/End, page keys and type-ahead all end in a selection change.
    connect(m_ui->tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection& deselected) {
                runHandler([this, &deselected] { zonesSelectionChanged(deselected); });
            });
    connect(m_ui->lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { runHandler([this] { recordsSelectionChanged(); }); });
}

bool TFrmMain::movedWithoutClick(const QAbstractItemView* view) const {
    return !m_fillingViews && m_pressedViewport != view->viewport();
}

void TFrmMain::trackMouseButton(QObject* watched, const QEvent* event) {
    // The type first: the filter sees events of controls built before the views.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return;
    }
    if (watched != m_ui->tvZones->viewport() && watched != m_ui->lvRecords->viewport()) {
        return;
    }
    // Only the left button clicks; a row that another button highlights is loaded at once, as by a key, so that a
    // context menu acts on what the panes show.
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
        return;
    }
    m_pressedViewport = type == QEvent::MouseButtonRelease ? nullptr : watched;
}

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
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_initialSizesApplied) {
        m_initialSizesApplied = true;
        m_ui->applyInitialPaneSizes();
        WindowSettings::restoreSplitters(m_ui->splitters());  // a saved layout wins over the design
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->edtRecFilter && event->type() == QEvent::KeyPress) {
        return filterBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (watched == m_ui->edtZoneFilter && event->type() == QEvent::KeyPress) {
        return zoneFilterBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    trackMouseButton(watched, event);
    // A disabled control takes no clicks, but its event filters still see them.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_ui->tvZones->viewport()) {
            runHandler([this] { zoneTreeClicked(); });
        } else if (watched == m_ui->lvRecords->viewport()) {
            runHandler([this] { recordListClicked(); });
        } else if (watched == m_ui->lblStatus) {
            runHandler([this] { lblStatusClick(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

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
    m_dnsThread->Start();
}

void TFrmMain::btnConnConnectClick() {
    m_dnsThread->RequestConnect(m_ui->edtConnServer->text(), m_ui->edtConnPort->text(), m_ui->edtConnPass->text());
}

void TFrmMain::btnConnDisconnectClick() {
    m_dnsThread->RequestDisconnect();
}

void TFrmMain::tvZonesClick() {
    m_dnsThread->RequestZoneSelect();
}

void TFrmMain::lvRecordsClick() {
    m_dnsThread->RequestRecordSelect();
}

void TFrmMain::btnZoneCreateClick() {
    if (m_frmCreateZone == nullptr || m_frmCreateZone->exec() != QDialog::Accepted) {
        return;
    }
    const QString zoneName = m_frmCreateZone->zoneName();
    m_dnsThread->QueueZoneCreate(zoneName, m_frmCreateZone->ipText());
    LogMsg(u"Try create new zone: "_s + zoneName);
}

void TFrmMain::btnZoneRemoveClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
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
    m_dnsThread->QueueZoneSave(selectedZoneNodeText());
}

void TFrmMain::btnRecordAddClick() {
    openAddRecord(std::nullopt);
}

void TFrmMain::openAddRecord(const std::optional<RecordDraft>& draft) {
    if (selectedZoneNode() < 0 || m_frmAddRec == nullptr || refuseAddToSecondary()) {
        return;
    }
    m_frmAddRec->setZoneName(selectedZoneNodeText());
    if (draft) {
        m_frmAddRec->showDraft(*draft);
    }
    if (m_frmAddRec->exec() != QDialog::Accepted) {
        return;
    }
    const TDataValues values = m_frmAddRec->values();
    m_dnsThread->QueueRecordCreate(m_frmAddRec->recordHost(), m_frmAddRec->recordType(), values);
}

bool TFrmMain::refuseAddToSecondary() {
    const QList<QTreeWidgetItem*> selected = m_ui->tvZones->selectedItems();
    if (selected.isEmpty() || selected.first()->data(0, ImageIndexRole).toInt() != ZoneImages::SecondaryZone) {
        return false;
    }
    // The server would refuse it after all the typing: said before the dialog opens.
    m_ui->frmMessageBar->showMessage(
        tr("Records can not be added to the secondary zone %1: it takes its records from its primary server.")
            .arg(selected.first()->text(0)));
    return true;
}

void TFrmMain::actRecordDuplicateClick() {
    const int row = selectedRecordRow();
    if (selectedZoneNode() < 0 || row < 0) {
        return;
    }
    const RecordRow& shown = m_recordModel->row(row);
    if (!AddableRecordTypes().contains(shown.type)) {
        return;  // the SOA, or a type the dialog does not offer
    }
    RecordDraft draft{RecordOwnerName::hostOf(shown.name, selectedZoneNodeText()), shown.type, {}};
    // The values as the record holds them: the editors show them once the record is highlighted.
    if (shown.record == m_editGuard->editorRecord()) {
        const QStringList& values = m_editGuard->baseline().fieldValues;
        for (qsizetype i = 0; i < values.size() && i < static_cast<qsizetype>(draft.values.size()); ++i) {
            draft.values[static_cast<size_t>(i)] = values.at(i);
        }
    }
    openAddRecord(draft);
}

void TFrmMain::highlightWhenListed(const RecordRow& row) {
    m_pendingHighlight = row;
}

void TFrmMain::highlightPendingAddition() {
    if (!m_pendingHighlight || m_recordModel->totalCount() == 0) {
        return;
    }
    const RecordRow wanted = *std::exchange(m_pendingHighlight, std::nullopt);
    for (int row = 0; row < m_recordModel->rowCount(); ++row) {
        const RecordRow& shown = m_recordModel->row(row);
        if (shown.name == wanted.name && shown.type == wanted.type && shown.data == wanted.data) {
            moveToRecord(shown.record);
            return;
        }
    }
}

void TFrmMain::connectMessageBarDismissal() {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (!m_ui->frmMessageBar->isAncestorOf(button)) {
            connect(button, &QPushButton::clicked, m_ui->frmMessageBar, &MessageBar::dismiss);
        }
    }
    for (QAction* action : findChildren<QAction*>()) {
        connect(action, &QAction::triggered, m_ui->frmMessageBar, &MessageBar::dismiss);
    }
    connect(m_ui->tvZones, &QAbstractItemView::pressed, m_ui->frmMessageBar, &MessageBar::dismiss);
    connect(m_ui->lvRecords, &QAbstractItemView::pressed, m_ui->frmMessageBar, &MessageBar::dismiss);
}

void TFrmMain::connectShortcutDismissal() {
    // Keys that act as a button does (save, remove, connect) count as the next action too.
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        connect(shortcut, &QShortcut::activated, m_ui->frmMessageBar, &MessageBar::dismiss);
    }
    for (QLineEdit* edit : {m_ui->edtConnServer, m_ui->edtConnPort, m_ui->edtConnPass, m_ui->edtGroupId}) {
        connect(edit, &QLineEdit::returnPressed, m_ui->frmMessageBar, &MessageBar::dismiss);
    }
}

void TFrmMain::showProblem(const Problem& problem) {
    if (!problem.addAgain) {
        m_ui->frmMessageBar->showMessage(problem.text);
        return;
    }
    const RecordDraft draft = *problem.addAgain;
    m_ui->frmMessageBar->showMessage(problem.text, tr("Add again..."), [this, draft] {
        runHandler([this, draft] { m_editGuard->leave([this, draft] { openAddRecord(draft); }); });
    });
}

void TFrmMain::attachFieldNameHints() {
    m_fieldNameHints = new DataNameHints(m_ui->vleRecData, 1);
}

void TFrmMain::showFieldNameHints() {
    const int row = selectedRecordRow();
    m_fieldNameHints->setZone(selectedZoneNodeText());
    m_fieldNameHints->setRecordType(row < 0 || m_ui->vleRecData->rowCount() == 0 ? QString()
                                                                                 : m_recordModel->row(row).type);
}

void TFrmMain::btnRecordSaveClick() {
    requestRecordSave();
}

void TFrmMain::btnRecordRemoveClick() {
    const int row = selectedRecordRow();
    if (selectedZoneNode() < 0 || row < 0) {
        return;
    }
    if (m_recordModel->row(row).type == u"SOA"_s) {
        return;
    }
    m_dnsThread->RequestRemoveRecord();
}

void TFrmMain::mnuFileRefreshClick() {
    const qint32 groupId = ConvertError::toInt32(m_ui->edtGroupId->text());
    m_editGuard->leave([this, groupId] { m_dnsThread->RequestRefresh(groupId); });
}

void TFrmMain::actZoneExportClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
    const QString zoneName = selectedZoneNodeText();
    const QString folder = m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder;
    const QString path =
        QFileDialog::getSaveFileName(this, u"Export Zone "_s + zoneName, QDir(folder).filePath(zoneName + u".zone"_s),
                                     u"Zone files (*.zone *.db *.txt);;All files (*)"_s);
    if (path.isEmpty()) {
        return;
    }
    m_exportFolder = QFileInfo(path).absolutePath();
    m_dnsThread->QueueZoneExport(zoneName, path);
}

void TFrmMain::actZoneImportClick() {
    const QString folder = m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder;
    const QString path = QFileDialog::getOpenFileName(this, u"Import Zone File"_s, folder,
                                                      u"Zone files (*.zone *.db *.txt);;All files (*)"_s);
    if (path.isEmpty()) {
        return;
    }
    m_exportFolder = QFileInfo(path).absolutePath();
    const QString zoneName = zoneToImportInto(path);
    if (zoneName.isEmpty()) {
        return;
    }
    m_importPath = path;
    m_dnsThread->QueueZoneImport(zoneName, path);
}

// The highlighted zone; without one, the zone the user names, offered from the file's $ORIGIN or its name.
QString TFrmMain::zoneToImportInto(const QString& path) {
    if (selectedZoneNode() >= 0) {
        return selectedZoneNodeText();
    }
    QString offered = QFileInfo(path).completeBaseName();
    if (offered.endsWith(u".zone"_s)) {
        offered.chop(5);
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        static const QRegularExpression Origin(u"^\\$ORIGIN\\s+(\\S+)"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = Origin.match(QString::fromUtf8(file.read(64 * 1024)));
        if (match.hasMatch()) {
            offered = match.captured(1);
        }
    }
    if (offered.endsWith(u'.')) {
        offered.chop(1);
    }
    QInputDialog dialog(this);
    dialog.setObjectName(u"dlgImportZoneName"_s);
    dialog.setWindowTitle(u"Import Zone File"_s);
    dialog.setLabelText(u"Zone to load the file into (a new zone is offered if the group has none of this name):"_s);
    dialog.setTextValue(offered);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return platform::trimControlCharacters(dialog.textValue());
}

bool TFrmMain::confirmImport(const api::ImportPreview& preview, bool& removeMissing) {
    TFrmImportPreview dialog(preview, m_importPath, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    removeMissing = dialog.removeMissing();
    return true;
}

bool TFrmMain::confirmZoneFromFile(const QString& zoneName, const QString& path) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, u"Import Zone File"_s,
                              u"The group has no zone %1. Create it on the server from %2?"_s.arg(zoneName, path),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void TFrmMain::mnuFileCaFileClick() {
    if (CaFileChoice::choose(this)) {
        LogMsg(CaFileChoice::describe());
    }
}

void TFrmMain::mnuFileCaFileClearClick() {
    CaFileChoice::forget();
    LogMsg(CaFileChoice::describe());
}

void TFrmMain::mnuFileExitClick() {
    m_editGuard->leave([this] {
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
    platform::LinkLauncher::LaunchLink(m_ui->lblStatus->text());
}

// From the selection model: the view's own selection leaves out a node that the zone filter hides.
QString TFrmMain::selectedZoneNodeText() const {
    const QModelIndexList selected = m_ui->tvZones->selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

int TFrmMain::selectedRecordRow() const {
    const QModelIndexList rows = m_ui->lvRecords->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int row = rows.first().row();
    return m_recordModel->row(row).record != nullptr ? row : -1;
}

// ---- view procedures for the worker ----

void TFrmMain::LogMsg(const QString& message) {
    m_ui->memLog->appendPlainText(logLine(QDateTime::currentDateTime(), message));
    // The outcome of what the user just did is always in sight, also after scrolling back.
    QScrollBar* scroll = m_ui->memLog->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TFrmMain::setBodyEnabled(bool enabled) {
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
    WindowSettings::rememberConnection({server, port, groupId});
}

// A zone's node: its name, and the image of a primary or secondary zone, also kept as the node's data.
QTreeWidgetItem* TFrmMain::newZoneItem(const ZoneNode& node) const {
    auto* item = new QTreeWidgetItem(QStringList{node.name});
    const int image = node.secondary ? ZoneImages::SecondaryZone : ZoneImages::PrimaryZone;
    item->setIcon(0, m_imgList.value(image));
    item->setData(0, ImageIndexRole, image);
    return item;
}

void TFrmMain::setZoneNodes(const QList<ZoneNode>& nodes) {
    const QScopedValueRollback filling(m_fillingViews, true);
    m_ui->tvZones->setUpdatesEnabled(false);
    m_ui->tvZones->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const ZoneNode& node : nodes) {
        items.append(newZoneItem(node));
    }
    m_ui->tvZones->addTopLevelItems(items);
    m_ui->tvZones->setUpdatesEnabled(true);
    filterZones();
}

void TFrmMain::appendZoneNode(const ZoneNode& node) {
    const QScopedValueRollback filling(m_fillingViews, true);
    m_ui->tvZones->addTopLevelItem(newZoneItem(node));
    if (filterHidesZone(node.name, m_ui->edtZoneFilter->text().trimmed())) {
        m_ui->tvZones->setRowHidden(m_ui->tvZones->topLevelItemCount() - 1, {}, true);
    }
}

void TFrmMain::selectZoneNode(int index) {
    const QScopedValueRollback filling(m_fillingViews, true);
    QTreeWidgetItem* item = m_ui->tvZones->topLevelItem(index);
    if (item == nullptr) {
        m_ui->tvZones->selectionModel()->clear();
        return;
    }
    m_ui->tvZones->setCurrentItem(item);
    item->setSelected(true);
}

void TFrmMain::removeZoneNode(int index) {
    const QScopedValueRollback filling(m_fillingViews, true);
    delete m_ui->tvZones->takeTopLevelItem(index);
    // The view hands the highlight to a neighbour; that zone was never chosen.
    m_ui->tvZones->selectionModel()->clear();
}

int TFrmMain::zoneNodeCount() const {
    return m_ui->tvZones->topLevelItemCount();
}

int TFrmMain::selectedZoneNode() const {
    const QModelIndexList selected = m_ui->tvZones->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

IMainView::ZoneEdits TFrmMain::zoneEdits() const {
    return {m_ui->edtZoneDefTTL->text(), m_ui->edtZoneMinTTL->text(), m_ui->edtZoneComments->text()};
}

void TFrmMain::showZoneSettings(const ZoneSettings& settings) {
    m_ui->edtZoneDefTTL->setText(settings.defaultTtl);
    m_ui->edtZoneMinTTL->setText(settings.minimumTtl);
    m_ui->edtZoneComments->setText(settings.comments);
    m_ui->edtZonePrimaryIP->setText(settings.primaryIp);
    m_ui->lblZoneSecondary->setText(settings.secondaryCaption);
}

void TFrmMain::setRecordRows(const RecordRowList& rows) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // What was being looked for holds across reloads of the same zone, not into another zone.
    const QString zone = selectedZoneNodeText();
    if (!rows.rows().isEmpty() && zone != m_filteredZone) {
        const QSignalBlocker quiet(m_ui->edtRecFilter);
        m_ui->edtRecFilter->clear();
        m_recordModel->setFilterText(QString());
    }
    if (!rows.rows().isEmpty()) {
        m_filteredZone = zone;
    }
    m_recordModel->setPinnedRecord(nullptr);
    m_recordModel->setRows(rows);
    showRecordCount();
    highlightPendingAddition();
}

void TFrmMain::removeRecordRow(const TDnsRecord* record) {
    const QScopedValueRollback filling(m_fillingViews, true);
    m_recordModel->removeRecord(record);
    showRecordCount();
    // The view hands the highlight to the next row; that record was never chosen.
    m_ui->lvRecords->selectionModel()->clear();
}

void TFrmMain::updateRecordRows(const QList<RecordRow>& rows) {
    m_recordModel->updateRecords(rows);
}

const TDnsRecord* TFrmMain::selectedRecord() const {
    const int row = selectedRecordRow();
    return row < 0 ? nullptr : m_recordModel->row(row).record;
}

IMainView::RecordEdits TFrmMain::recordEdits() const {
    RecordEdits edits{m_ui->edtRecTTL->text(), m_ui->edtRecComments->text(), {}, m_ui->chkRecDisabled->isChecked()};
    for (int row = 0; row < m_ui->vleRecData->rowCount(); ++row) {
        const QTableWidgetItem* value = m_ui->vleRecData->item(row, 1);
        edits.fieldValues.append(value != nullptr ? value->text() : QString());
    }
    return edits;
}

void TFrmMain::setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) {
    m_ui->edtRecTTL->setText(ttl);
    m_ui->edtRecComments->setText(comments);
    m_ui->chkRecDisabled->setChecked(disabled);
}

void TFrmMain::setRecordTtlNote(const QString& note) {
    m_ui->lblRecTtlShared->setText(note);
    m_ui->lblRecTtlShared->setToolTip(note);
    m_ui->lblRecTtlShared->setVisible(!note.isEmpty());
}

void TFrmMain::setFieldRows(const QList<FieldRow>& rows) {
    m_ui->vleRecData->setRowCount(0);
    m_ui->vleRecData->setRowCount(static_cast<int>(rows.size()));
    const QBrush keyShade = m_ui->vleRecData->palette().button();
    for (int row = 0; row < rows.size(); ++row) {
        auto* key = new QTableWidgetItem(rows.at(row).first);
        key->setFlags(Qt::ItemIsEnabled);  // captions are fixed: not editable, not selectable
        key->setBackground(keyShade);
        m_ui->vleRecData->setItem(row, 0, key);
        auto* value = new QTableWidgetItem(rows.at(row).second);
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_ui->vleRecData->setItem(row, 1, value);
    }
    m_editGuard->editorFilled(rows.isEmpty() ? nullptr : selectedRecord(), recordEdits());
    // An SOA is never out of service: a zone without one is not served at all.
    const int shownRow = m_recordModel->rowOf(m_editGuard->editorRecord());
    m_ui->chkRecDisabled->setEnabled(shownRow >= 0 && m_recordModel->row(shownRow).type != u"SOA"_s);
    if (std::exchange(m_focusEditorFor, nullptr) == m_editGuard->editorRecord() &&
        m_editGuard->editorRecord() != nullptr) {
        focusFieldEditor();
    }
    showFieldNameHints();
}

void TFrmMain::recordSaveFinished(const TDnsRecord* record, bool saved, const RecordEdits& edits) {
    m_editGuard->saveFinished(record, saved, edits);
}

void TFrmMain::showRecordAsOnServer(const TDnsRecord* record, const RecordEdits& onServer) {
    m_editGuard->showAsOnServer(record, onServer);
}

// ---- finding and sorting records ----

void TFrmMain::filterRecords(const QString& text) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // The record whose edits are on screen stays in the list until they are saved or discarded.
    m_recordModel->setPinnedRecord(m_editGuard->hasUnsavedEdits() ? m_editGuard->editorRecord() : nullptr);
    m_recordModel->setFilterText(text);
    emptyRecordEditorIfHidden();
    if (selectedRecord() == nullptr && m_editGuard->editorRecord() != nullptr) {
        highlightRecord(m_editGuard->editorRecord());  // shown again: highlighted again, as before it was hidden
    }
    keepHighlightInView();
    showRecordCount();
}

void TFrmMain::sortRecords(int column, Qt::SortOrder order) {
    const QScopedValueRollback filling(m_fillingViews, true);
    m_recordModel->sortBy(column, order);
    keepHighlightInView();
}

void TFrmMain::keepHighlightInView() {
    const QModelIndex current = m_ui->lvRecords->currentIndex();
    if (current.isValid()) {
        m_ui->lvRecords->scrollTo(current);
    }
}

void TFrmMain::showRecordCount() {
    const int shown = m_recordModel->rowCount();
    const int all = m_recordModel->totalCount();
    const QString count =
        shown == all ? QString::number(all) : QString::number(shown) + u" of "_s + QString::number(all);
    m_ui->lblRecCount->setText(count + u" records"_s);
}

bool TFrmMain::filterBoxKey(int key) {
    if (key == Qt::Key_Escape && !m_ui->edtRecFilter->text().isEmpty()) {
        m_ui->edtRecFilter->clear();
        return true;
    }
    if (key == Qt::Key_Down && m_recordModel->rowCount() > 0) {
        m_ui->lvRecords->setFocus(Qt::TabFocusReason);
        highlightFirstRecord();
        return true;
    }
    return false;
}

// A move like any other: the record is loaded, unless edits of another record wait for an answer first.
void TFrmMain::highlightFirstRecord() {
    const QModelIndex first = m_recordModel->index(0, RecordListModel::NameColumn);
    m_ui->lvRecords->selectionModel()->setCurrentIndex(first,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_ui->lvRecords->scrollTo(first);
}

// Edits that wait keep their record in the list (it is pinned); without any, the editors show no hidden record.
void TFrmMain::emptyRecordEditorIfHidden() {
    if (m_editGuard->editorRecord() == nullptr || m_recordModel->rowOf(m_editGuard->editorRecord()) >= 0) {
        return;
    }
    emptyRecordEditor();
}

// As before any record was chosen.
void TFrmMain::emptyRecordEditor() {
    setRecordBoxes(QString(), QString(), false);
    setRecordTtlNote(QString());
    setFieldRows({});
}

// ---- finding zones ----

void TFrmMain::filterZones() {
    const QString text = m_ui->edtZoneFilter->text().trimmed();
    const int count = m_ui->tvZones->topLevelItemCount();
    m_ui->tvZones->setUpdatesEnabled(false);
    // By row: an item's own calls look its row up, once per item, which for thousands of zones adds up.
    for (int row = 0; row < count; ++row) {
        const bool hide = filterHidesZone(m_ui->tvZones->topLevelItem(row)->text(0), text);
        if (m_ui->tvZones->isRowHidden(row, {}) != hide) {
            m_ui->tvZones->setRowHidden(row, {}, hide);
        }
    }
    m_ui->tvZones->setUpdatesEnabled(true);
}

bool TFrmMain::filterHidesZone(const QString& zone, const QString& text) {
    return !text.isEmpty() && !zone.contains(text, Qt::CaseInsensitive);
}

bool TFrmMain::zoneFilterBoxKey(int key) {
    if (key == Qt::Key_Escape && !m_ui->edtZoneFilter->text().isEmpty()) {
        m_ui->edtZoneFilter->clear();
        return true;
    }
    if (key != Qt::Key_Down) {
        return false;
    }
    const int first = firstShownZoneRow();
    if (first < 0) {
        return true;
    }
    m_ui->tvZones->setFocus(Qt::TabFocusReason);
    const int highlighted = selectedZoneNode();
    if (highlighted < 0 || m_ui->tvZones->isRowHidden(highlighted, {})) {
        // A move like a key in the tree: the zone is loaded, under the rules for unsaved record edits.
        m_ui->tvZones->selectionModel()->setCurrentIndex(m_ui->tvZones->model()->index(first, 0),
                                                         QItemSelectionModel::ClearAndSelect);
    }
    return true;
}

int TFrmMain::firstShownZoneRow() const {
    const int count = m_ui->tvZones->topLevelItemCount();
    for (int row = 0; row < count; ++row) {
        if (!m_ui->tvZones->isRowHidden(row, {})) {
            return row;
        }
    }
    return -1;
}

// ---- keys and the context menu of the record list ----

// Enter takes the keyboard into the record's fields; a record still loading gets them once it is shown.
void TFrmMain::openHighlightedRecord() {
    const TDnsRecord* record = selectedRecord();
    if (record == nullptr) {
        return;
    }
    if (record == m_editGuard->editorRecord()) {
        focusFieldEditor();
        return;
    }
    m_focusEditorFor = record;
    recordListClicked();
}

void TFrmMain::focusFieldEditor() {
    if (m_ui->vleRecData->rowCount() == 0) {
        return;
    }
    m_ui->vleRecData->setFocus(Qt::OtherFocusReason);
    m_ui->vleRecData->setCurrentCell(0, 1);
}

// Remove asked for by a key or the menu: a word on why nothing happens where the button would simply be disabled.
void TFrmMain::removeHighlightedRecord() {
    const int row = selectedZoneNode() >= 0 ? selectedRecordRow() : -1;
    if (row < 0) {
        showStatusNote(tr("Nothing to remove: highlight a record in the list first."));
        return;
    }
    if (m_recordModel->row(row).type == u"SOA"_s) {
        showStatusNote(tr("The SOA record belongs to the zone and cannot be removed."));
        return;
    }
    clickIfEnabled(m_ui->btnRecordRemove, &TFrmMain::btnRecordRemoveClick);
}

// The record as the server holds it (the values the editors were filled with), not edits that are not saved.
void TFrmMain::copyHighlightedRecord() {
    const int row = selectedRecordRow();
    if (row < 0) {
        showStatusNote(tr("Nothing to copy: highlight a record in the list first."));
        return;
    }
    const IMainView::RecordRow& shown = m_recordModel->row(row);
    if (shown.record != m_editGuard->editorRecord()) {
        showStatusNote(tr("The record is still loading; copy it again in a moment."));
        return;
    }
    const QString line = MasterFileLine::format(shown.name, m_editGuard->baseline().ttl.toInt(), shown.type,
                                                m_editGuard->baseline().fieldValues);
    QGuiApplication::clipboard()->setText(line);
    showStatusNote(tr("Copied: %1").arg(line));
}

void TFrmMain::showRecordListMenu(const QPoint& position) {
    m_ui->actRecordSave->setEnabled(m_ui->btnRecordSave->isEnabled());
    m_ui->actRecordRemove->setEnabled(m_ui->btnRecordRemove->isEnabled());
    m_ui->actRecordCopy->setEnabled(selectedRecord() != nullptr);
    m_ui->mnuRecordList->popup(m_ui->lvRecords->viewport()->mapToGlobal(position));
}

void TFrmMain::showStatusNote(const QString& note) {
    m_ui->lblStatusMessage->setText(note);
    m_statusNoteTimer->start();
}

// ---- unsaved record edits ----

IMainView::RecordEdits TFrmMain::editorValues() {
    m_ui->vleRecData->commitOpenEditor();
    return recordEdits();
}

QString TFrmMain::editedRecordCaption() const {
    const int row = m_recordModel->rowOf(m_editGuard->editorRecord());
    return row < 0 ? u"the record"_s : m_recordModel->row(row).name + u' ' + m_recordModel->row(row).type;
}

void TFrmMain::showRecordEdits(const RecordEdits& edits) {
    m_ui->edtRecTTL->setText(edits.ttl);
    m_ui->edtRecComments->setText(edits.comments);
    m_ui->chkRecDisabled->setChecked(edits.disabled);
    for (int row = 0; row < m_ui->vleRecData->rowCount() && row < edits.fieldValues.size(); ++row) {
        if (QTableWidgetItem* value = m_ui->vleRecData->item(row, 1)) {
            value->setText(edits.fieldValues.at(row));
        }
    }
}

bool TFrmMain::requestRecordSave() {
    if (selectedZoneNode() < 0 || selectedRecord() == nullptr) {
        return false;
    }
    m_ui->vleRecData->commitOpenEditor();
    if (!m_fieldNameHints->confirmTopLevelNames(this, m_editGuard->baseline().fieldValues)) {
        return false;
    }
    m_editGuard->saveStarted();
    m_dnsThread->RequestSaveRecord();
    return true;
}

void TFrmMain::recordsSelectionChanged() {
    if (m_fillingViews) {
        return;
    }
    const TDnsRecord* target = selectedRecord();
    const bool editsWait = m_editGuard->editsWait();
    if (m_editGuard->editorRecord() != nullptr && target == m_editGuard->editorRecord()) {
        // Back on the record the editors hold: a reload would overwrite what is typed there.
        if (!editsWait && movedWithoutClick(m_ui->lvRecords)) {
            lvRecordsClick();
        }
        return;
    }
    if (editsWait) {
        highlightRecord(m_editGuard->editorRecord());
        m_editGuard->leave([this, target] { moveToRecord(target); });
        return;
    }
    if (target == nullptr) {
        emptyRecordEditor();  // a Ctrl-click took the highlight away: the editor shows no record either
        return;
    }
    if (movedWithoutClick(m_ui->lvRecords)) {
        lvRecordsClick();
    }
}

void TFrmMain::zonesSelectionChanged(const QItemSelection& deselected) {
    if (m_fillingViews) {
        return;
    }
    if (m_editGuard->editsWait()) {
        const QString target = selectedZoneNodeText();
        {
            const QScopedValueRollback filling(m_fillingViews, true);
            const QModelIndexList before = deselected.indexes();
            if (before.isEmpty()) {
                m_ui->tvZones->selectionModel()->clear();
            } else {
                m_ui->tvZones->selectionModel()->setCurrentIndex(before.first(), QItemSelectionModel::ClearAndSelect);
            }
        }
        m_editGuard->leave([this, target] { moveToZone(target); });
        return;
    }
    if (movedWithoutClick(m_ui->tvZones)) {
        tvZonesClick();
    }
}

void TFrmMain::highlightRecord(const TDnsRecord* record) {
    const QScopedValueRollback filling(m_fillingViews, true);
    const int row = m_recordModel->rowOf(record);
    if (row < 0) {
        m_ui->lvRecords->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_recordModel->index(row, RecordListModel::NameColumn);
    m_ui->lvRecords->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_ui->lvRecords->scrollTo(index);
}

void TFrmMain::moveToRecord(const TDnsRecord* record) {
    highlightRecord(record);
    if (record == nullptr) {
        emptyRecordEditor();
        return;
    }
    lvRecordsClick();
}

void TFrmMain::moveToZone(const QString& name) {
    const QScopedValueRollback filling(m_fillingViews, true);
    const QList<QTreeWidgetItem*> found = m_ui->tvZones->findItems(name, Qt::MatchExactly);
    if (name.isEmpty() || found.isEmpty()) {
        m_ui->tvZones->selectionModel()->clear();
        return;
    }
    m_ui->tvZones->setCurrentItem(found.first());
    found.first()->setSelected(true);
    tvZonesClick();
}

void TFrmMain::recordListClicked() {
    if (m_editGuard->moveWaits()) {
        return;  // a move waits for the question or the save; the highlight was put back
    }
    const TDnsRecord* clicked = selectedRecord();
    if (clicked != nullptr && clicked == m_editGuard->editorRecord() &&
        (m_editGuard->saveInFlight() || m_editGuard->hasUnsavedEdits())) {
        return;  // a click on the record being edited keeps its edits
    }
    lvRecordsClick();
}

void TFrmMain::zoneTreeClicked() {
    if (m_editGuard->moveWaits()) {
        return;
    }
    m_editGuard->leave([this] { tvZonesClick(); });
}
