/*
 * Builds the main window and turns what the user does there into requests to a worker, which
 * reports back through the view procedures further down. Actions that would replace the contents
 * of the record editors pass through leaveRecordEdits(), which runs them at once, after a save or
 * an answer, or drops them. m_editorRecord and m_editorBaseline say which record the editors hold
 * and with which values, and unsaved edits are whatever differs from them. While m_fillingViews is
 * set, selection changes come from the code and load nothing.
 */
#include "TFrmMain.h"

#include "AppTitle.h"
#include "ApplicationErrorBox.h"
#include "BevelSplitter.h"
#include "CaFileChoice.h"
#include "DigitsOnlyFilter.h"
#include "MessageBar.h"
#include "RecordListModel.h"
#include "StartGeometry.h"
#include "TFrmAbout.h"
#include "WindowSettings.h"
#include "ZoneImages.h"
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

// The designed size of the window without its menu bar; placeOnScreen() adds the bar's height
// before it fits the result to the screen.
constexpr int ClientWidth = 772;
constexpr int ClientHeight = 534;
constexpr int ConnectionBarHeight = 32;
constexpr int ZonesPaneWidth = 201;
constexpr int GroupStripHeight = 27;
constexpr int ButtonStripHeight = 32;
constexpr int ZoneInfoHeight = 65;
constexpr int RecordFilterHeight = 26;
constexpr int ZoneFilterHeight = 26;
constexpr int StatusNoteMs = 8000;
constexpr int RecordDataHeight = 176;
constexpr int RecordInfoHeight = 33;
constexpr int LogPaneHeight = 41;
constexpr int StatusBarHeight = 19;
constexpr int ConnectionEditMaxHeight = 18;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

const QColor ZoneEditColour(223, 223, 255);
const QColor ReadOnlyEditColour(192, 192, 192);
const QColor RecordEditColour(221, 255, 238);

// Shown as the text of lblStatus, and a click launches that same text, so the label has to hold
// the whole address and nothing else.
const QString MakerSite = u"https://www.varnel.example/"_s;

// The layout installs itself on owner through its constructor. The margin is the same on all four
// sides and there are no gaps: a caller that wants them sets the spacing or adds them one by one.
QHBoxLayout* newRow(QWidget* owner, int margin) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QWidget* newStrip(const QString& name, int height, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    strip->setFixedHeight(height);
    return strip;
}

QFrame* newSeparator(const QString& name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// The order of the steps matters. The menu adds actions to the zone tree, so the controls come
// first. connectShortcutDismissal() searches for the shortcuts that connectHandlers() makes.
// FormCreate() makes the worker, and showRememberedConnection() needs it, because useGroupId()
// passes the group on to it.
TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent), m_imgList(ZoneImages::makeImageList()) {
    setObjectName(u"FrmMain"_s);
    setWindowTitle(AppTitle::text());
    setWindowIcon(m_imgList.value(ZoneImages::PrimaryZone));
    setFont(WindowLook::font());
    buildControls();
    buildMenu();
    // Before connectHandlers(), because Qt calls slots in the order they were connected: a click
    // first dismisses the old message, and then its handler may show a new one. The other way
    // round, a message from the handler would vanish at once.
    connectMessageBarDismissal();
    connectHandlers();
    connectShortcutDismissal();
    buildDuplicateAction();
    attachFieldNameHints();
    placeOnScreen();
    // Nothing is cut off at the smallest size: the layouts' own minimum, splitters that never hide a pane.
    for (QSplitter* splitter : {splLog, splZones, splZone}) {
        splitter->setChildrenCollapsible(false);
    }
    setMinimumSize(minimumSizeHint());
    // After placeOnScreen(), so that a saved geometry replaces the default size and position.
    WindowSettings::restoreGeometry(*this);
    FormCreate();
    showRememberedConnection();
    CaFileChoice::applyRemembered();
}

TFrmMain::~TFrmMain() {
    // The worker calls into this window; it has to be gone before the controls are.
    m_dnsThread.reset();
    // The views' models signal while the controls are taken down; nothing of this window may answer then.
    for (const QObject* sender : std::initializer_list<const QObject*>{tvZones->model(), tvZones->selectionModel(),
                                                                       m_recordModel, lvRecords->selectionModel()}) {
        // The two nulls stand for all signals and all slots. Child widgets are destroyed in the
        // base class's destructor, when the members of this class are already gone, so a signal
        // sent then would run a handler on dead members.
        disconnect(sender, nullptr, this, nullptr);
    }
}

// Null is allowed for each: the handlers that would open a missing dialog return without doing
// anything.
void TFrmMain::attachDialogs(TFrmCreateZone* createZone, TFrmAddRec* addRecord, TFrmAbout* about) {
    m_frmCreateZone = createZone;
    m_frmAddRec = addRecord;
    m_frmAbout = about;
}

// The request to stop has to come before the wait, which otherwise would wait for a worker that
// nobody asked to end. Without a worker there is nothing to do.
void TFrmMain::stopWorker() {
    if (m_dnsThread) {
        m_dnsThread->Terminate();
        m_dnsThread->WaitFor();
    }
}

// Sets the box and the worker together, so that what the user reads is the group in use. It may be
// called only once FormCreate() has made the worker.
void TFrmMain::useGroupId(qint32 groupId) {
    edtGroupId->setText(QString::number(groupId));
    m_dnsThread->SetGroupId(groupId);
}

// Date and time, a tab, then the message. Without an AM/PM marker in the format, hh counts the
// hours from 00 to 23.
QString TFrmMain::logLine(const QDateTime& when, const QString& message) {
    return when.toString(u"dd.MM.yy hh:mm:ss"_s) + u'\t' + message;
}

// ---- building the window ----

void TFrmMain::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(u"pnlClient"_s);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildConnectionBar());

    splLog = new BevelSplitter(Qt::Vertical, 3, client);
    splLog->setObjectName(u"splLog"_s);
    splLog->addWidget(buildBody());
    splLog->addWidget(buildLogPane());
    // Extra height goes to the body alone; with a factor of 0 the log keeps its height until the
    // user drags the splitter.
    splLog->setStretchFactor(0, 1);
    splLog->setStretchFactor(1, 0);
    layout->addWidget(splLog, 1);

    layout->addWidget(buildStatusBar());
    setCentralWidget(client);
}

QWidget* TFrmMain::buildConnectionBar() {
    pnlConnection = newStrip(u"pnlConnection"_s, ConnectionBarHeight, this);
    QHBoxLayout* row = newRow(pnlConnection, 2);

    lblConnServer = newLabel(u"lblConnServer"_s, u"   Server:   "_s, pnlConnection);
    edtConnServer = newEdit(u"edtConnServer"_s, pnlConnection);
    edtConnServer->setText(u"192.168.10.2"_s);
    edtConnServer->setFixedWidth(120);
    lblConnPort = newLabel(u"lblConnPort"_s, u"  Port: "_s, pnlConnection);
    edtConnPort = newEdit(u"edtConnPort"_s, pnlConnection);
    edtConnPort->setText(u"8053"_s);
    edtConnPort->setFixedWidth(39);
    lblConnPass = newLabel(u"lblConnPass"_s, u"   Password:   "_s, pnlConnection);
    edtConnPass = newEdit(u"edtConnPass"_s, pnlConnection);
    edtConnPass->setEchoMode(QLineEdit::Password);
    // Every character shows as "*", whatever the style's own choice.
    edtConnPass->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    edtConnPass->setFixedWidth(87);
    for (QLineEdit* edit : {edtConnServer, edtConnPort, edtConnPass}) {
        edit->setMaximumHeight(ConnectionEditMaxHeight);
    }
    btnConnConnect = newButton(u"btnConnConnect"_s, u"&Connect"_s, pnlConnection);
    btnConnDisconnect = newButton(u"btnConnDisconnect"_s, u"&Disconnect"_s, pnlConnection);
    // Nothing is connected at the start. setConnectionButtons() changes both buttons together
    // later on.
    btnConnDisconnect->setEnabled(false);

    for (QWidget* control : std::initializer_list<QWidget*>{lblConnServer, edtConnServer, lblConnPort, edtConnPort,
                                                            lblConnPass, edtConnPass}) {
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    row->addWidget(btnConnConnect, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(btnConnDisconnect, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return pnlConnection;
}

QWidget* TFrmMain::buildBody() {
    pnlBody = new QWidget(this);
    pnlBody->setObjectName(u"pnlBody"_s);
    auto* layout = new QHBoxLayout(pnlBody);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    splZones = new BevelSplitter(Qt::Horizontal, 4, pnlBody);
    splZones->setObjectName(u"splZones"_s);
    splZones->addWidget(buildZonesPane());
    splZones->addWidget(buildZonePane());
    splZones->setStretchFactor(0, 0);
    splZones->setStretchFactor(1, 1);
    layout->addWidget(splZones);

    // Disabled until setBodyEnabled(true). A disabled parent disables its children too, so this
    // one call blocks the zone and record controls together, and clickIfEnabled() and Ctrl+F
    // notice it as well.
    pnlBody->setEnabled(false);
    return pnlBody;
}

QWidget* TFrmMain::buildZonesPane() {
    // Assigned before the two strips are built, because their builders take pnlZones as the
    // parent.
    pnlZones = new QWidget(this);
    pnlZones->setObjectName(u"pnlZones"_s);
    auto* layout = new QVBoxLayout(pnlZones);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildGroupStrip());
    layout->addWidget(buildZoneFilterStrip());

    tvZones = new QTreeWidget(pnlZones);
    tvZones->setObjectName(u"tvZones"_s);
    tvZones->setHeaderHidden(true);
    tvZones->setColumnCount(1);
    tvZones->setIndentation(19);
    tvZones->setRootIsDecorated(false);
    tvZones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvZones->setSelectionMode(QAbstractItemView::SingleSelection);
    tvZones->setFrameShape(QFrame::NoFrame);
    tvZones->setIconSize(QSize(ZoneImages::ImageSize, ZoneImages::ImageSize));
    // An item view receives its mouse events on the viewport, not on itself, so a filter on the
    // tree would not see the clicks. The record list below is handled the same way.
    tvZones->viewport()->installEventFilter(this);
    layout->addWidget(tvZones, 1);

    pnlZonesControls = newStrip(u"pnlZonesControls"_s, ButtonStripHeight, pnlZones);
    QHBoxLayout* buttons = newRow(pnlZonesControls, 3);
    btnZoneCreate = newButton(u"btnZoneCreate"_s, u"&Create"_s, pnlZonesControls);
    btnZoneRemove = newButton(u"btnZoneRemove"_s, u"&Delete"_s, pnlZonesControls);
    buttons->addWidget(btnZoneCreate, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(btnZoneRemove, 0, Qt::AlignVCenter);
    layout->addWidget(pnlZonesControls);
    return pnlZones;
}

QWidget* TFrmMain::buildGroupStrip() {
    QWidget* strip = newStrip(u"pnlGroup"_s, GroupStripHeight, pnlZones);
    QHBoxLayout* row = newRow(strip, 3);
    row->setSpacing(4);
    row->addWidget(newLabel(u"lblGroupId"_s, u"Group ID:"_s, strip), 0, Qt::AlignVCenter);
    edtGroupId = newEdit(u"edtGroupId"_s, strip);
    edtGroupId->setText(u"0"_s);
    makeDigitsOnly(edtGroupId);
    row->addWidget(edtGroupId, 1, Qt::AlignVCenter);
    return strip;
}

QWidget* TFrmMain::buildZoneFilterStrip() {
    QWidget* strip = newStrip(u"pnlZoneFilter"_s, ZoneFilterHeight, pnlZones);
    QHBoxLayout* row = newRow(strip, 2);
    edtZoneFilter = newEdit(u"edtZoneFilter"_s, strip);
    edtZoneFilter->setPlaceholderText(tr("Find zones"));
    edtZoneFilter->setClearButtonEnabled(true);
    // Lets eventFilter() decide about Escape and Down before the box does.
    edtZoneFilter->installEventFilter(this);
    row->addWidget(edtZoneFilter, 1, Qt::AlignVCenter);
    return strip;
}

QWidget* TFrmMain::buildZonePane() {
    pnlZone = new QWidget(this);
    pnlZone->setObjectName(u"pnlZone"_s);
    auto* layout = new QVBoxLayout(pnlZone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlRecords = new QWidget(pnlZone);
    pnlRecords->setObjectName(u"pnlRecords"_s);
    auto* records = new QVBoxLayout(pnlRecords);
    records->setContentsMargins(0, 0, 0, 0);
    records->setSpacing(0);
    records->addWidget(buildZoneInfoStrip());
    records->addWidget(buildRecordFilterStrip());

    m_recordModel = new RecordListModel(this);
    lvRecords = new RecordListView(pnlRecords);
    lvRecords->setObjectName(u"lvRecords"_s);
    // setModel() also creates the view's selection model. connectHighlightMoves() and
    // connectTargetButtons() connect to that object, so setting a model again later would leave
    // their connections on a selection model that the view no longer uses.
    lvRecords->setModel(m_recordModel);
    lvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRecords->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRecords->setFrameShape(QFrame::NoFrame);
    lvRecords->header()->setStretchLastSection(true);  // Data takes the width the window gives
    // Ascending, descending, then the server's order again.
    lvRecords->header()->setSectionsClickable(true);
    lvRecords->header()->setSortIndicatorShown(true);
    lvRecords->header()->setSortIndicatorClearable(true);
    // Section -1 means that no column is sorted. This runs before connectKeys() connects
    // sortIndicatorChanged, so it does not start a sort.
    lvRecords->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lvRecords->header()->setSectionsMovable(false);
    lvRecords->header()->resizeSection(RecordListModel::NameColumn, 250);
    lvRecords->header()->resizeSection(RecordListModel::TypeColumn, 50);
    lvRecords->header()->resizeSection(RecordListModel::DataColumn, 250);
    // As with the zone tree, clicks arrive at the viewport; movedWithoutClick() compares against
    // this same object.
    lvRecords->viewport()->installEventFilter(this);
    // A few rows at the least, not the scroll area's tall minimum: a small window gives the field editor the room
    // for an SOA's fields.
    lvRecords->setMinimumHeight(lvRecords->header()->sizeHint().height() +
                                4 * lvRecords->verticalHeader()->defaultSectionSize());
    records->addWidget(buildMessageBar());
    records->addWidget(lvRecords, 1);
    buildRecordListMenu();

    splZone = new BevelSplitter(Qt::Vertical, 3, pnlZone);
    splZone->setObjectName(u"splZone"_s);
    splZone->setOpaqueResize(false);  // a line follows the drag; the panes resize on release
    splZone->addWidget(pnlRecords);
    splZone->addWidget(buildRecordDataArea());
    // A larger window gives the field editor room too, so that long records show without scrolling.
    splZone->setStretchFactor(0, 3);
    // Of 100 pixels of added height, about 60 go to the list and 40 to the field editor.
    splZone->setStretchFactor(1, 2);
    layout->addWidget(splZone);
    return pnlZone;
}

QWidget* TFrmMain::buildZoneInfoStrip() {
    pnlZoneInfo = newStrip(u"pnlZoneInfo"_s, ZoneInfoHeight, pnlRecords);
    auto* grid = new QGridLayout(pnlZoneInfo);
    grid->setContentsMargins(6, 6, 6, 6);
    // Narrow enough that the zone list pane keeps its designed width in the window's designed size.
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);

    edtZoneDefTTL = newEdit(u"edtZoneDefTTL"_s, pnlZoneInfo);
    edtZoneMinTTL = newEdit(u"edtZoneMinTTL"_s, pnlZoneInfo);
    edtZoneComments = newEdit(u"edtZoneComments"_s, pnlZoneInfo);
    edtZonePrimaryIP = newEdit(u"edtZonePrimaryIP"_s, pnlZoneInfo);
    lblZoneSecondary = newLabel(u"lblZoneSecondary"_s, u"..."_s, pnlZoneInfo);
    btnZoneSave = newButton(u"btnZoneSave"_s, u"&Save zone"_s, pnlZoneInfo);
    makeDigitsOnly(edtZoneDefTTL);
    makeDigitsOnly(edtZoneMinTTL);
    for (QLineEdit* edit : {edtZoneDefTTL, edtZoneMinTTL, edtZoneComments}) {
        setEditColour(edit, ZoneEditColour);
    }
    // For display only: zoneEdits() leaves this box out, so its text is not part of what a zone
    // save can read from the window.
    edtZonePrimaryIP->setReadOnly(true);
    setEditColour(edtZonePrimaryIP, ReadOnlyEditColour);
    edtZoneDefTTL->setFixedWidth(70);
    edtZoneMinTTL->setFixedWidth(70);
    edtZonePrimaryIP->setFixedWidth(100);
    QFont bold = lblZoneSecondary->font();
    bold.setBold(true);
    lblZoneSecondary->setFont(bold);

    grid->addWidget(newLabel(u"lblZoneDefTTL"_s, u"Default TTL:"_s, pnlZoneInfo), 0, 0);
    grid->addWidget(edtZoneDefTTL, 0, 1);
    grid->addWidget(newLabel(u"lblZoneMinTTL"_s, u"Minimum TTL:"_s, pnlZoneInfo), 0, 2);
    grid->addWidget(edtZoneMinTTL, 0, 3, Qt::AlignLeft);
    grid->addWidget(newLabel(u"lblZoneSecondaryCaption"_s, u"Secondary:"_s, pnlZoneInfo), 0, 4);
    grid->addWidget(lblZoneSecondary, 0, 5);
    grid->addWidget(newLabel(u"lblZoneComments"_s, u"Comments:"_s, pnlZoneInfo), 1, 0);
    // Spans columns 1 to 3, so it grows with column 3, the one that gets the stretch below. The
    // Minimum TTL box sits in that column too, but is aligned left at a fixed width and therefore
    // does not grow.
    grid->addWidget(edtZoneComments, 1, 1, 1, 3);
    grid->addWidget(newLabel(u"lblZonePrimaryIP"_s, u"Primary IP:"_s, pnlZoneInfo), 1, 4);
    grid->addWidget(edtZonePrimaryIP, 1, 5);
    // Two rows high, so that the button stands centred beside both rows of settings.
    grid->addWidget(btnZoneSave, 0, 6, 2, 1, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(5, 100);
    // The comments box takes the width a larger window gives; the other settings keep their sizes.
    grid->setColumnStretch(3, 1);
    return pnlZoneInfo;
}

QWidget* TFrmMain::buildRecordFilterStrip() {
    QWidget* strip = newStrip(u"pnlRecFilter"_s, RecordFilterHeight, pnlRecords);
    QHBoxLayout* row = newRow(strip, 2);
    row->setSpacing(6);
    edtRecFilter = new QLineEdit(strip);
    edtRecFilter->setObjectName(u"edtRecFilter"_s);
    edtRecFilter->setPlaceholderText(u"Find records by name, type or data (Ctrl+F)"_s);
    edtRecFilter->setClearButtonEnabled(true);
    edtRecFilter->installEventFilter(this);
    lblRecCount = newLabel(u"lblRecCount"_s, QString(), strip);
    row->addWidget(newLabel(u"lblRecFilter"_s, u"Find:"_s, strip), 0, Qt::AlignVCenter);
    row->addWidget(edtRecFilter, 1, Qt::AlignVCenter);
    row->addWidget(lblRecCount, 0, Qt::AlignVCenter);
    return strip;
}

QWidget* TFrmMain::buildRecordDataArea() {
    pnlRecordData = new QWidget(pnlZone);
    pnlRecordData->setObjectName(u"pnlRecordData"_s);
    auto* layout = new QVBoxLayout(pnlRecordData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildRecordInfoStrip());

    // Starts without rows; setFieldRows() makes them. Column 0 holds the fixed captions and column
    // 1 the values, and recordEdits() and showRecordEdits() touch column 1 alone.
    vleRecData = new FieldEditorGrid(0, 2, pnlRecordData);
    vleRecData->setObjectName(u"vleRecData"_s);
    vleRecData->horizontalHeader()->hide();
    vleRecData->verticalHeader()->hide();
    // The row height follows the font, with 6 pixels to spare. initialRecordDataHeight()
    // multiplies this same size by the number of fields, so a change here also changes how the
    // window is first divided.
    vleRecData->verticalHeader()->setDefaultSectionSize(vleRecData->fontMetrics().height() + 6);
    vleRecData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vleRecData->setFrameShape(QFrame::NoFrame);
    vleRecData->setSelectionMode(QAbstractItemView::SingleSelection);
    vleRecData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the grid for the next control and does not step from cell to cell.
    vleRecData->setTabKeyNavigation(false);
    layout->addWidget(vleRecData, 1);

    pnlControlRecords = newStrip(u"pnlControlRecords"_s, ButtonStripHeight, pnlRecordData);
    QHBoxLayout* buttons = newRow(pnlControlRecords, 3);
    btnRecordAdd = newButton(u"btnRecordAdd"_s, u"&Add"_s, pnlControlRecords);
    btnRecordSave = newButton(u"btnRecordSave"_s, u"&Save"_s, pnlControlRecords);
    btnRecordRemove = newButton(u"btnRecordRemove"_s, u"&Remove"_s, pnlControlRecords);
    buttons->addWidget(btnRecordAdd, 0, Qt::AlignVCenter);
    buttons->addSpacing(4);
    buttons->addWidget(btnRecordSave, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(btnRecordRemove, 0, Qt::AlignVCenter);
    layout->addWidget(pnlControlRecords);
    return pnlRecordData;
}

QWidget* TFrmMain::buildRecordInfoStrip() {
    pnlRecordInfo = newStrip(u"pnlRecordInfo"_s, RecordInfoHeight, pnlRecordData);
    QHBoxLayout* row = newRow(pnlRecordInfo, 6);
    row->setSpacing(6);
    lblRecTTL = newLabel(u"lblRecTTL"_s, u"Record TTL:"_s, pnlRecordInfo);
    edtRecTTL = newEdit(u"edtRecTTL"_s, pnlRecordInfo);
    edtRecTTL->setFixedWidth(70);
    makeDigitsOnly(edtRecTTL);
    lblRecComments = newLabel(u"lblRecComments"_s, u"Comments:"_s, pnlRecordInfo);
    edtRecComments = newEdit(u"edtRecComments"_s, pnlRecordInfo);
    setEditColour(edtRecTTL, RecordEditColour);
    setEditColour(edtRecComments, RecordEditColour);
    lblRecTtlShared = newLabel(u"lblRecTtlShared"_s, QString(), pnlRecordInfo);
    lblRecTtlShared->setForegroundRole(QPalette::PlaceholderText);
    // A longer note is cut off at this width; setRecordTtlNote() also puts the full text in the
    // tool tip.
    lblRecTtlShared->setMaximumWidth(260);
    lblRecTtlShared->hide();
    chkRecDisabled = new QCheckBox(tr("Out of service"), pnlRecordInfo);
    chkRecDisabled->setObjectName(u"chkRecDisabled"_s);
    chkRecDisabled->setToolTip(tr("The server keeps the record but does not serve it."));
    // setFieldRows() decides for each record it shows whether the box may be used.
    chkRecDisabled->setEnabled(false);
    row->addWidget(lblRecTTL, 0, Qt::AlignVCenter);
    row->addWidget(edtRecTTL, 0, Qt::AlignVCenter);
    row->addWidget(lblRecTtlShared, 0, Qt::AlignVCenter);
    row->addWidget(lblRecComments, 0, Qt::AlignVCenter);
    row->addWidget(edtRecComments, 1, Qt::AlignVCenter);
    row->addWidget(chkRecDisabled, 0, Qt::AlignVCenter);
    return pnlRecordInfo;
}

QWidget* TFrmMain::buildLogPane() {
    pnlLog = new QWidget(this);
    pnlLog->setObjectName(u"pnlLog"_s);
    pnlLog->setMinimumHeight(LogPaneHeight);  // the last lines stay in sight at the smallest window size
    auto* layout = new QVBoxLayout(pnlLog);
    layout->setContentsMargins(0, 0, 0, 0);
    memLog = new QPlainTextEdit(pnlLog);
    memLog->setObjectName(u"memLog"_s);
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setFrameShape(QFrame::NoFrame);
    memLog->setMinimumHeight(1);
    layout->addWidget(memLog);
    return pnlLog;
}

QFrame* TFrmMain::buildStatusBar() {
    pnlStatus = new QFrame(this);
    pnlStatus->setObjectName(u"pnlStatus"_s);
    pnlStatus->setFixedHeight(StatusBarHeight);
    pnlStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QHBoxLayout* row = newRow(pnlStatus, 1);

    lblStatusConnect = newLabel(u"lblStatusConnect"_s, u" Disconnected "_s, pnlStatus);
    bevStatusConnect = newSeparator(u"bevStatusConnect"_s, pnlStatus);
    lblStatusZones = newLabel(u"lblStatusZones"_s, u" 0 "_s, pnlStatus);
    bevStatus = newSeparator(u"bevStatus"_s, pnlStatus);
    lblStatus = newLabel(u"lblStatus"_s, MakerSite, pnlStatus);
    QPalette linkPalette = lblStatus->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblStatus->setPalette(linkPalette);
    QFont underlined = lblStatus->font();
    underlined.setUnderline(true);
    lblStatus->setFont(underlined);
    lblStatus->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter() watches for the release of the left button
    // on it.
    lblStatus->installEventFilter(this);
    for (QLabel* label : {lblStatusConnect, lblStatusZones, lblStatus}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addWidget(lblStatusConnect);
    row->addWidget(bevStatusConnect);
    row->addWidget(lblStatusZones);
    row->addWidget(bevStatus);
    row->addWidget(lblStatus, 1);
    lblStatusMessage = newLabel(u"lblStatusMessage"_s, QString(), pnlStatus);
    lblStatusMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblStatusMessage);
    row->addSpacing(4);
    m_statusNoteTimer = new QTimer(this);
    m_statusNoteTimer->setSingleShot(true);
    m_statusNoteTimer->setInterval(StatusNoteMs);
    connect(m_statusNoteTimer, &QTimer::timeout, lblStatusMessage, &QLabel::clear);
    return pnlStatus;
}

void TFrmMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"mnuMain"_s);
    QMenu* file = bar->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    mnuFileRefresh = file->addAction(u"&Refresh"_s);
    mnuFileRefresh->setObjectName(u"mnuFileRefresh"_s);
    file->addSeparator();
    actZoneExport = file->addAction(u"&Export zone..."_s);
    actZoneExport->setObjectName(u"actZoneExport"_s);
    // One action serves both the File menu and, through ActionsContextMenu below, the tree's
    // context menu, so a single connection covers both places.
    tvZones->addAction(actZoneExport);
    actZoneImport = file->addAction(u"&Import zone file..."_s);
    actZoneImport->setObjectName(u"actZoneImport"_s);
    tvZones->addAction(actZoneImport);
    tvZones->setContextMenuPolicy(Qt::ActionsContextMenu);
    file->addSeparator();
    mnuFileCaFile = file->addAction(u"&CA File..."_s);
    mnuFileCaFile->setObjectName(u"mnuFileCaFile"_s);
    mnuFileCaFileClear = file->addAction(u"&Trust System Authorities Only"_s);
    mnuFileCaFileClear->setObjectName(u"mnuFileCaFileClear"_s);
    // The command line may give a CA file after the window is made: the item follows whatever is in use.
    connect(file, &QMenu::aboutToShow, this,
            [this] { mnuFileCaFileClear->setEnabled(!CaFileChoice::current().isEmpty()); });
    file->addSeparator();
    mnuFileExit = file->addAction(u"&Exit"_s);
    mnuFileExit->setObjectName(u"mnuFileExit"_s);
    QMenu* help = bar->addMenu(u"&Help"_s);
    help->setObjectName(u"mnuHelp"_s);
    mnuHelpAbout = help->addAction(u"&About..."_s);
    mnuHelpAbout->setObjectName(u"mnuHelpAbout"_s);
}

// Everything the record list's context menu offers, in one place.
void TFrmMain::buildRecordListMenu() {
    mnuRecordList = new QMenu(lvRecords);
    mnuRecordList->setObjectName(u"mnuRecordList"_s);
    actRecordSave = mnuRecordList->addAction(tr("&Save"));
    actRecordSave->setObjectName(u"actRecordSave"_s);
    actRecordRemove = mnuRecordList->addAction(tr("&Remove"));
    actRecordRemove->setObjectName(u"actRecordRemove"_s);
    mnuRecordList->addSeparator();
    actRecordCopy = mnuRecordList->addAction(tr("&Copy"));
    actRecordCopy->setObjectName(u"actRecordCopy"_s);
    actRecordCopy->setShortcut(QKeySequence::Copy);
    actRecordCopy->setShortcutContext(Qt::WidgetShortcut);  // Ctrl+C in the list copies the record's line
    // A widget-only shortcut answers just for a widget that the action was added to, and only
    // while that widget has the focus. Being in the menu is not enough for Ctrl+C in the list.
    lvRecords->addAction(actRecordCopy);
    // The list then only signals that a menu is wanted, which gives showRecordListMenu() the
    // chance to set the state of the items before they appear.
    lvRecords->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFrmMain::connectHandlers() {
    // Binds a button to a member function. button and handler are parameters that are gone by the
    // time of the click, so the lambda keeps its own copy of the handler.
    const auto onClick = [this](QPushButton* button, void (TFrmMain::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    // These replace what the record editors show: unsaved edits are settled first.
    const auto onClickLeavingEdits = [this](QPushButton* button, void (TFrmMain::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            runHandler([this, handler] { leaveRecordEdits([this, handler] { (this->*handler)(); }); });
        });
    };
    onClick(btnConnConnect, &TFrmMain::btnConnConnectClick);
    onClickLeavingEdits(btnConnDisconnect, &TFrmMain::btnConnDisconnectClick);
    onClickLeavingEdits(btnZoneCreate, &TFrmMain::btnZoneCreateClick);
    onClickLeavingEdits(btnZoneRemove, &TFrmMain::btnZoneRemoveClick);
    onClick(btnZoneSave, &TFrmMain::btnZoneSaveClick);
    onClickLeavingEdits(btnRecordAdd, &TFrmMain::btnRecordAddClick);
    // Saving a record settles its edits by itself, and the edits of a record that is removed have
    // no further use, so neither goes through leaveRecordEdits() first.
    onClick(btnRecordSave, &TFrmMain::btnRecordSaveClick);
    onClick(btnRecordRemove, &TFrmMain::btnRecordRemoveClick);

    const auto onTrigger = [this](QAction* action, void (TFrmMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    // Refresh, like Exit below, calls leaveRecordEdits() inside its own handler, which is why a
    // plain connection is enough.
    onTrigger(mnuFileRefresh, &TFrmMain::mnuFileRefreshClick);
    onTrigger(actZoneExport, &TFrmMain::actZoneExportClick);
    // An import reloads the zone it changes: unsaved edits are settled first.
    connect(actZoneImport, &QAction::triggered, this,
            [this] { runHandler([this] { leaveRecordEdits([this] { actZoneImportClick(); }); }); });
    onTrigger(mnuFileCaFile, &TFrmMain::mnuFileCaFileClick);
    onTrigger(mnuFileCaFileClear, &TFrmMain::mnuFileCaFileClearClick);
    onTrigger(mnuFileExit, &TFrmMain::mnuFileExitClick);
    onTrigger(mnuHelpAbout, &TFrmMain::mnuHelpAboutClick);
    connect(actRecordSave, &QAction::triggered, this,
            [this] { clickIfEnabled(btnRecordSave, &TFrmMain::btnRecordSaveClick); });
    onTrigger(actRecordRemove, &TFrmMain::removeHighlightedRecord);
    onTrigger(actRecordCopy, &TFrmMain::copyHighlightedRecord);
    connect(lvRecords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { runHandler([this, position] { showRecordListMenu(position); }); });
    // Has to precede connectTargetButtons(): slots run in the order of connection, so the buttons
    // are updated after recordsSelectionChanged() or zonesSelectionChanged() may have put the
    // highlight back.
    connectHighlightMoves();
    connectTargetButtons();
    connectKeys();
}

void TFrmMain::connectTargetButtons() {
    // After the selection models' own handlers, which drop the selection of rows that are gone.
    const auto update = [this] { updateTargetButtons(); };
    connect(tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    // A selection model that is reset along with its model sends no selectionChanged, so resets
    // and removals are watched separately. Without them, buttons could stay enabled for a row that
    // is gone.
    connect(tvZones->model(), &QAbstractItemModel::modelReset, this, update);
    connect(tvZones->model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::modelReset, this, update);
    connect(m_recordModel, &QAbstractItemModel::layoutChanged, this, update);
    connect(m_recordModel, &QAbstractItemModel::rowsRemoved, this, update);
    // Sets the state for the start, when nothing is highlighted and all five buttons are off.
    updateTargetButtons();
}

void TFrmMain::updateTargetButtons() {
    const bool zone = selectedZoneNode() >= 0;
    // A record row counts only while a zone is highlighted, because saving and removing need both.
    const int row = zone ? selectedRecordRow() : -1;
    btnRecordAdd->setEnabled(zone);
    btnZoneSave->setEnabled(zone);
    btnZoneRemove->setEnabled(zone);
    btnRecordSave->setEnabled(row >= 0);
    // The SOA can be saved but not removed. btnRecordRemoveClick() and removeHighlightedRecord()
    // test for it again, as they can be reached without the button.
    btnRecordRemove->setEnabled(row >= 0 && m_recordModel->row(row).type != u"SOA"_s);
}

void TFrmMain::connectKeys() {
    mnuFileRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the same on every platform
    // Restricted to the list, so that Delete in an edit box still deletes text. The two null
    // arguments are the constructor's optional slots, not needed because the signal is connected
    // on the next line.
    auto* remove = new QShortcut(QKeySequence::Delete, lvRecords, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { runHandler([this] { removeHighlightedRecord(); }); });
    // Return is the main key and Enter the one on the keypad; Qt treats them as different keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), lvRecords, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] { runHandler([this] { openHighlightedRecord(); }); });
    }
    // Owned by the window and without a narrower context, so it works from every control in it,
    // also while a field is being edited.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this,
            [this] { clickIfEnabled(btnRecordSave, &TFrmMain::btnRecordSaveClick); });
    for (QLineEdit* edit : {edtConnServer, edtConnPort, edtConnPass}) {
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { clickIfEnabled(btnConnConnect, &TFrmMain::btnConnConnectClick); });
    }
    // The refresh handler reads the group from this very box, so Enter reloads with the number
    // just typed.
    connect(edtGroupId, &QLineEdit::returnPressed, this, [this] { runHandler([this] { mnuFileRefreshClick(); }); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        // The box is disabled together with pnlBody, and then Ctrl+F does nothing.
        if (edtRecFilter->isEnabled()) {
            edtRecFilter->setFocus(Qt::ShortcutFocusReason);
            edtRecFilter->selectAll();
        }
    });
    // The text may be captured by reference because runHandler() calls the lambda before it
    // returns. A handler that ran later would need a copy.
    connect(edtRecFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { runHandler([this, &text] { filterRecords(text); }); });
    connect(edtZoneFilter, &QLineEdit::textChanged, this, [this] { runHandler([this] { filterZones(); }); });
    connect(lvRecords->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        runHandler([this, column, order] { sortRecords(column, order); });
    });
}

// Lets a key or a menu item do what a button does, and nothing at all when the button could not be
// clicked. The handler is called directly, not through click(), so the button's clicked signal is
// not sent. The message bar is therefore dismissed by connections of its own, made in
// connectShortcutDismissal().
void TFrmMain::clickIfEnabled(QPushButton* button, void (TFrmMain::*handler)()) {
    // isEnabled() is false also while a parent is disabled, as for the button itself.
    if (button->isEnabled() && button->isVisible()) {
        runHandler([this, handler] { (this->*handler)(); });
    }
}

// The zone handler also gets the rows that lost the highlight, because it needs them to put the
// highlight back when edits are waiting. The record handler needs no such thing: m_editorRecord
// already says where to return to.
void TFrmMain::connectHighlightMoves() {
    // Arrow keys, Home/End, page keys and type-ahead all end in a selection change.
    connect(tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection& deselected) {
                runHandler([this, &deselected] { zonesSelectionChanged(deselected); });
            });
    connect(lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { runHandler([this] { recordsSelectionChanged(); }); });
}

// Tells a move by key from a click, which is handled when the button is released. Take a click on
// a row: the press stores the viewport, the selection changes and this gives false, and the
// release then loads the row once. Without the test, the row would be loaded at the press and
// again at the release.
bool TFrmMain::movedWithoutClick(const QAbstractItemView* view) const {
    return !m_fillingViews && m_pressedViewport != view->viewport();
}

void TFrmMain::trackMouseButton(QObject* watched, const QEvent* event) {
    // The type first: the filter sees events of controls built before the views.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return;
    }
    if (watched != tvZones->viewport() && watched != lvRecords->viewport()) {
        return;
    }
    // Only the left button clicks; a row that another button highlights is loaded at once, as by a key, so that a
    // context menu acts on what the panes show.
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
        return;
    }
    // Qt sends a double click in place of the second press, so it counts as a press here. A
    // release clears the note, whichever of the two views it came from.
    m_pressedViewport = type == QEvent::MouseButtonRelease ? nullptr : watched;
}

void TFrmMain::placeOnScreen() {
    // A main window's size includes its menu bar, so the height of the bar is added to that of the
    // client area.
    const QSize designed(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(designed);
        return;
    }
    // The available part of the screen leaves out taskbars and docks, so the window is not centred
    // underneath them.
    const QRect available = screen->availableGeometry();
    resize(StartGeometry::windowSize(available.size(), designed));
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

// Works only once the window has been laid out, because the splitters have no real width and
// height before that; showEvent() therefore calls it. A splitter 772 wide with a handle of 4
// leaves 768 to share: 201 for the zones and 567 for the rest. max() keeps a very small window
// from giving negative sizes.
void TFrmMain::applyInitialPaneSizes() {
    // The fixed panes get their designed sizes; the tree, the record list and the log take the rest.
    const int zonesTotal = splZones->width() - splZones->handleWidth();
    splZones->setSizes({ZonesPaneWidth, std::max(0, zonesTotal - ZonesPaneWidth)});
    const int logTotal = splLog->height() - splLog->handleWidth();
    splLog->setSizes({std::max(0, logTotal - LogPaneHeight), LogPaneHeight});
    const int zoneTotal = splZone->height() - splZone->handleWidth();
    const int recordData = initialRecordDataHeight(zoneTotal);
    splZone->setSizes({std::max(0, zoneTotal - recordData), recordData});
}

// Room for the fields of the longest record, an SOA, without scrolling, and a share of a tall window; the list
// above keeps at least the designed height that the design's record-data area leaves it.
int TFrmMain::initialRecordDataHeight(int zonePaneHeight) const {
    const RecordTypeInfo* soa = RecordTypeCatalogue::find(u"SOA"_s);
    // Seven rows are assumed if the catalogue knows no SOA.
    const int fieldRows = soa != nullptr ? soa->fieldCount() : 7;
    const int fields = fieldRows * vleRecData->verticalHeader()->defaultSectionSize() + 2;
    // With rows 20 high and seven fields, the fields take 7 * 20 + 2 = 142, and the strips of 33
    // and 32 bring that to 207. A pane 600 high offers two fifths, 240, which is more and so is
    // what is wanted.
    const int wanted =
        std::max(pnlRecordInfo->minimumHeight() + fields + pnlControlRecords->minimumHeight(), zonePaneHeight * 2 / 5);
    const int listAtLeast = pnlRecords->minimumSizeHint().height();
    // Continuing with a list that needs 150: in a pane of 600 the wanted 240 is below 450 and
    // stands. In a pane of 300, 207 is wanted but only 150 is left, and the floor then raises that
    // to 176. The floor thus has the last word over the list's share.
    return std::max(RecordDataHeight, std::min(wanted, zonePaneHeight - listAtLeast));
}

// Without a remembered connection the boxes keep the texts they were built with. There is no
// password among the remembered values, so that box stays empty.
void TFrmMain::showRememberedConnection() {
    const std::optional<WindowSettings::Connection> remembered = WindowSettings::rememberedConnection();
    if (remembered) {
        edtConnServer->setText(remembered->server);
        edtConnPort->setText(remembered->port);
        useGroupId(remembered->groupId);
    }
}

QLineEdit* TFrmMain::newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    return edit;
}

QLabel* TFrmMain::newLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Some labels later show texts that are data, such as notes or zone settings. As plain text, a
    // "<" in them appears as typed and is not read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* TFrmMain::newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setAutoDefault(false);
    return button;
}

void TFrmMain::makeDigitsOnly(QLineEdit* edit) {
    edit->installEventFilter(new DigitsOnlyFilter(edit));
}

void TFrmMain::setEditColour(QLineEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    // Set without a colour group, the colour applies to all groups, so the box keeps it when it is
    // disabled or its window is not active.
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

// ---- events ----

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Unsettled edits veto the close. The event is ignored, and once the edits are saved or
    // discarded the continuation sets m_closeAllowed and closes again, which then passes this
    // test. If the user cancels or the save fails, nothing calls close() and the window stays
    // open.
    if (!m_closeAllowed && (m_recordSaveInFlight || hasUnsavedRecordEdits())) {
        event->ignore();
        leaveRecordEdits([this] {
            m_closeAllowed = true;
            close();
        });
        return;
    }
    // FormClose: ask the worker to stop; the closing goes ahead. A window that never showed has no sizes to keep.
    if (m_initialSizesApplied) {
        WindowSettings::saveLayout(*this, {splZones, splZone, splLog});
    }
    if (m_dnsThread) {
        m_dnsThread->Terminate();
    }
    event->accept();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only for the first showing: a window that is hidden and shown again keeps the sizes the user
    // gave its panes.
    if (!m_initialSizesApplied) {
        m_initialSizesApplied = true;
        applyInitialPaneSizes();
        WindowSettings::restoreSplitters({splZones, splZone, splLog});  // a saved layout wins over the design
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // For key presses in the two filter boxes the result of their handler is final: true swallows
    // the key, false leaves it to the box.
    if (watched == edtRecFilter && event->type() == QEvent::KeyPress) {
        return filterBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (watched == edtZoneFilter && event->type() == QEvent::KeyPress) {
        return zoneFilterBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    // Before the release is handled below, so that the handlers run with no button noted as
    // pressed. A highlight they move is then not mistaken for part of the click.
    trackMouseButton(watched, event);
    // A disabled control takes no clicks, but its event filters still see them.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == tvZones->viewport()) {
            runHandler([this] { zoneTreeClicked(); });
        } else if (watched == lvRecords->viewport()) {
            runHandler([this] { recordListClicked(); });
        } else if (watched == lblStatus) {
            runHandler([this] { lblStatusClick(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Exceptions must not travel through Qt's event loop, so handlers of user input are run through
// here and a failure ends in an error box. Only types derived from std::exception are caught, so a
// handler has to throw one of those for its text to be shown. The handler has finished when this
// returns.
void TFrmMain::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ApplicationErrorBox::show(this, QString::fromStdString(error.what()));
    }
}

// ---- handlers ----

void TFrmMain::FormCreate() {
    // Called late in the constructor, when the controls that the worker may fill are built. The
    // pointer is stored before Start(), so the worker does not run before the window can reach it.
    m_dnsThread = std::make_unique<TDnsThread>(*this, true);
    m_dnsThread->Start();
}

void TFrmMain::btnConnConnectClick() {
    m_dnsThread->RequestConnect(edtConnServer->text(), edtConnPort->text(), edtConnPass->text());
}

void TFrmMain::btnConnDisconnectClick() {
    m_dnsThread->RequestDisconnect();
}

// The request names no zone: it concerns the highlighted one. The highlight therefore has to be
// right before this is called, which is the order moveToZone() keeps. The same goes for records in
// lvRecordsClick() and moveToRecord().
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
    // Read before the question is asked, so that the zone removed is the one named in the box,
    // even if the highlight changes while the box is open.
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

// The common way to the Add dialog for the Add button, which has no draft, and for Duplicate and
// the message bar's button, which have one. An accepted dialog only queues the creation; if that
// fails later, showProblem() can offer a draft to start from again.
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
    const QList<QTreeWidgetItem*> selected = tvZones->selectedItems();
    // A zone's kind is known from the image number that setZoneNodes() and appendZoneNode() stored
    // with its node. With no zone highlighted nothing is refused here; openAddRecord() has tested
    // for that before.
    if (selected.isEmpty() || selected.first()->data(0, ImageIndexRole).toInt() != ZoneImages::SecondaryZone) {
        return false;
    }
    // The server would refuse it after all the typing: said before the dialog opens.
    frmMessageBar->showMessage(
        tr("Records can not be added to the secondary zone %1: it takes its records from its primary server.")
            .arg(selected.first()->text(0)));
    return true;
}

void TFrmMain::buildDuplicateAction() {
    actRecordDuplicate = new QAction(tr("&Duplicate..."), this);
    actRecordDuplicate->setObjectName(u"actRecordDuplicate"_s);
    actRecordDuplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Added to the window too, so that Ctrl+D works while the list's menu is closed.
    addAction(actRecordDuplicate);
    mnuRecordList->addAction(actRecordDuplicate);
    connect(actRecordDuplicate, &QAction::triggered, this, [this] {
        // This action is made after connectMessageBarDismissal() searched for actions, so it
        // dismisses the bar itself, and does so before the handler, which may show a new message.
        frmMessageBar->dismiss();
        runHandler([this] { leaveRecordEdits([this] { actRecordDuplicateClick(); }); });
    });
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
    // Starts with the owner and the type alone, and if the record is not in the editors yet, the
    // dialog opens with just these. The draft copies what it takes: shown refers into the model
    // and may not outlive a reload while the dialog is open.
    RecordDraft draft{RecordOwnerName::hostOf(shown.name, selectedZoneNodeText()), shown.type, {}};
    // The values as the record holds them: the editors show them once the record is highlighted.
    if (shown.record == m_editorRecord) {
        const QStringList& values = m_editorBaseline.fieldValues;
        // Limited by both lengths: values beyond the draft's places are left out, and places
        // without a value stay as they were made.
        for (qsizetype i = 0; i < values.size() && i < static_cast<qsizetype>(draft.values.size()); ++i) {
            draft.values[static_cast<size_t>(i)] = values.at(i);
        }
    }
    openAddRecord(draft);
}

// Keeps one wish at a time, which a later call replaces. The row is looked for by its name, type
// and data, not by its record, when the next filled list arrives.
void TFrmMain::highlightWhenListed(const RecordRow& row) {
    m_pendingHighlight = row;
}

void TFrmMain::highlightPendingAddition() {
    // A list that was merely emptied is not the one waited for, so the wish is kept for the next
    // call.
    if (!m_pendingHighlight || m_recordModel->totalCount() == 0) {
        return;
    }
    // Taken out before the search, so each wish is tried just once. A record missing from the
    // first filled list cannot seize the highlight at some later reload.
    const RecordRow wanted = *std::exchange(m_pendingHighlight, std::nullopt);
    // Goes through the rows on show only: a record that the filter hides is neither highlighted
    // nor loaded.
    for (int row = 0; row < m_recordModel->rowCount(); ++row) {
        const RecordRow& shown = m_recordModel->row(row);
        if (shown.name == wanted.name && shown.type == wanted.type && shown.data == wanted.data) {
            moveToRecord(shown.record);
            return;
        }
    }
}

QWidget* TFrmMain::buildMessageBar() {
    frmMessageBar = new MessageBar(pnlRecords);
    return frmMessageBar;
}

void TFrmMain::connectMessageBarDismissal() {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // The bar's own buttons are left out, because one of them may carry an action that belongs
        // to the message it would dismiss.
        if (!frmMessageBar->isAncestorOf(button)) {
            connect(button, &QPushButton::clicked, frmMessageBar, &MessageBar::dismiss);
        }
    }
    for (QAction* action : findChildren<QAction*>()) {
        connect(action, &QAction::triggered, frmMessageBar, &MessageBar::dismiss);
    }
    connect(tvZones, &QAbstractItemView::pressed, frmMessageBar, &MessageBar::dismiss);
    connect(lvRecords, &QAbstractItemView::pressed, frmMessageBar, &MessageBar::dismiss);
}

void TFrmMain::connectShortcutDismissal() {
    // Keys that act as a button does (save, remove, connect) count as the next action too.
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        connect(shortcut, &QShortcut::activated, frmMessageBar, &MessageBar::dismiss);
    }
    for (QLineEdit* edit : {edtConnServer, edtConnPort, edtConnPass, edtGroupId}) {
        connect(edit, &QLineEdit::returnPressed, frmMessageBar, &MessageBar::dismiss);
    }
}

// A problem without a draft is only shown. One with a draft also gets a button that reopens the
// Add dialog filled in, so that nothing has to be typed again.
void TFrmMain::showProblem(const Problem& problem) {
    if (!problem.addAgain) {
        frmMessageBar->showMessage(problem.text);
        return;
    }
    // Copied, because the button may be clicked long after problem is gone. Reopening the dialog
    // then goes through leaveRecordEdits(), just as the Add button does.
    const RecordDraft draft = *problem.addAgain;
    frmMessageBar->showMessage(problem.text, tr("Add again..."), [this, draft] {
        runHandler([this, draft] { leaveRecordEdits([this, draft] { openAddRecord(draft); }); });
    });
}

void TFrmMain::attachFieldNameHints() {
    m_fieldNameHints = new DataNameHints(vleRecData, 1);
}

// setFieldRows() calls this as its last step, so the hints follow what the grid shows. An empty
// type is passed when no record is highlighted or the grid has no rows.
void TFrmMain::showFieldNameHints() {
    const int row = selectedRecordRow();
    m_fieldNameHints->setZone(selectedZoneNodeText());
    m_fieldNameHints->setRecordType(row < 0 || vleRecData->rowCount() == 0 ? QString() : m_recordModel->row(row).type);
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
    // Read before leaveRecordEdits(), so that the refresh uses the group that stood in the box
    // when it was asked for, even if a question or a running save delays it.
    const qint32 groupId = ConvertError::toInt32(edtGroupId->text());
    leaveRecordEdits([this, groupId] { m_dnsThread->RequestRefresh(groupId); });
}

void TFrmMain::actZoneExportClick() {
    if (selectedZoneNode() < 0) {
        return;
    }
    const QString zoneName = selectedZoneNodeText();
    // Export and import share the folder used last, and begin in the home folder. It is changed
    // only after a file was chosen, so a cancelled dialog leaves it as it was.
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
    // Kept for confirmImport(), which is called later with the preview but without the path.
    m_importPath = path;
    m_dnsThread->QueueZoneImport(zoneName, path);
}

// The highlighted zone; without one, the zone the user names, offered from the file's $ORIGIN or its name.
QString TFrmMain::zoneToImportInto(const QString& path) {
    if (selectedZoneNode() >= 0) {
        return selectedZoneNodeText();
    }
    // This is the file name up to its last dot. A file "alpha.beta.zone" offers "alpha.beta". A
    // file "alpha.beta.zone.txt" gives "alpha.beta.zone", from which the five characters of
    // ".zone" are then cut.
    QString offered = QFileInfo(path).completeBaseName();
    if (offered.endsWith(u".zone"_s)) {
        offered.chop(5);
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // With MultilineOption, ^ matches at the start of every line, so the directive need not be
        // on the first one. The first match within the 64 KiB read below wins over the file's
        // name. A file that cannot be opened, or has no such line, leaves the name as it is.
        static const QRegularExpression Origin(u"^\\$ORIGIN\\s+(\\S+)"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = Origin.match(QString::fromUtf8(file.read(64 * 1024)));
        if (match.hasMatch()) {
            offered = match.captured(1);
        }
    }
    if (offered.endsWith(u'.')) {
        // An absolute name such as "alpha.beta." is offered without its final dot. An origin that
        // is the root alone, ".", leaves the box empty.
        offered.chop(1);
    }
    QInputDialog dialog(this);
    dialog.setObjectName(u"dlgImportZoneName"_s);
    dialog.setWindowTitle(u"Import Zone File"_s);
    dialog.setLabelText(u"Zone to load the file into (a new zone is offered if the group has none of this name):"_s);
    dialog.setTextValue(offered);
    if (dialog.exec() != QDialog::Accepted) {
        // Empty means that no zone was named: actZoneImportClick() then stops, for a cancelled
        // dialog as for an emptied box.
        return {};
    }
    return platform::trimControlCharacters(dialog.textValue());
}

bool TFrmMain::confirmImport(const api::ImportPreview& preview, bool& removeMissing) {
    TFrmImportPreview dialog(preview, m_importPath, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Written only when the dialog is accepted; after a refusal the caller's variable is
    // unchanged.
    removeMissing = dialog.removeMissing();
    return true;
}

bool TFrmMain::confirmZoneFromFile(const QString& zoneName, const QString& path) {
    // No is the default button and also the answer that Escape gives, so a zone is created only on
    // an explicit Yes.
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
    // By the time this runs the edits are settled, and m_closeAllowed keeps closeEvent() from
    // asking about them a second time. closeEvent() calls Terminate() once more, so the worker has
    // to accept the request twice.
    leaveRecordEdits([this] {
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
    platform::LinkLauncher::LaunchLink(lblStatus->text());
}

// From the selection model: the view's own selection leaves out a node that the zone filter hides.
QString TFrmMain::selectedZoneNodeText() const {
    const QModelIndexList selected = tvZones->selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

int TFrmMain::selectedRecordRow() const {
    const QModelIndexList rows = lvRecords->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int row = rows.first().row();
    // A highlighted row that carries no record also gives -1, so callers that test for a negative
    // row never act on it.
    return m_recordModel->row(row).record ? row : -1;
}

// ---- view procedures for the worker ----

void TFrmMain::LogMsg(const QString& message) {
    memLog->appendPlainText(logLine(QDateTime::currentDateTime(), message));
    // The outcome of what the user just did is always in sight, also after scrolling back.
    QScrollBar* scroll = memLog->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TFrmMain::setBodyEnabled(bool enabled) {
    pnlBody->setEnabled(enabled);
}

void TFrmMain::setConnectionButtons(bool connectEnabled, bool disconnectEnabled) {
    btnConnConnect->setEnabled(connectEnabled);
    btnConnDisconnect->setEnabled(disconnectEnabled);
}

void TFrmMain::setStatusConnectCaption(const QString& caption) {
    lblStatusConnect->setText(caption);
}

void TFrmMain::setStatusZonesCaption(const QString& caption) {
    lblStatusZones->setText(caption);
}

// Keeps server, port and group for showRememberedConnection() at the next start. The password is
// not passed in and so is not remembered.
void TFrmMain::connectionEstablished(const QString& server, const QString& port, qint32 groupId) {
    WindowSettings::rememberConnection({server, port, groupId});
}

void TFrmMain::setZoneNodes(const QList<ZoneNode>& nodes) {
    // Clearing and filling the tree can move its highlight, and with the flag set
    // zonesSelectionChanged() ignores that. The rollback restores the earlier value however the
    // method is left, so nested uses do not lower the flag too soon.
    const QScopedValueRollback filling(m_fillingViews, true);
    tvZones->setUpdatesEnabled(false);
    tvZones->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const ZoneNode& node : nodes) {
        auto* item = new QTreeWidgetItem(QStringList{node.name});
        const int image = node.secondary ? ZoneImages::SecondaryZone : ZoneImages::PrimaryZone;
        item->setIcon(0, m_imgList.value(image));
        // An icon cannot be asked which picture it is, so the number is stored beside it;
        // refuseAddToSecondary() reads it to recognise a secondary zone.
        item->setData(0, ImageIndexRole, image);
        items.append(item);
    }
    // Added in one call, so that the model announces a single insertion and not one for every
    // zone.
    tvZones->addTopLevelItems(items);
    tvZones->setUpdatesEnabled(true);
    // New items start visible, so the text in the filter box has to be applied to them again.
    filterZones();
}

void TFrmMain::appendZoneNode(const ZoneNode& node) {
    const QScopedValueRollback filling(m_fillingViews, true);
    auto* item = new QTreeWidgetItem(QStringList{node.name});
    const int image = node.secondary ? ZoneImages::SecondaryZone : ZoneImages::PrimaryZone;
    item->setIcon(0, m_imgList.value(image));
    item->setData(0, ImageIndexRole, image);
    tvZones->addTopLevelItem(item);
    // The same test as in filterZones(), applied to the new node alone, which is always the last
    // row. The other rows keep their state.
    if (filterHidesZone(node.name, edtZoneFilter->text().trimmed())) {
        tvZones->setRowHidden(tvZones->topLevelItemCount() - 1, {}, true);
    }
}

// Moves the highlight without loading the zone, because the flag silences the selection handler.
// An index outside the list yields no item and clears the highlight.
void TFrmMain::selectZoneNode(int index) {
    const QScopedValueRollback filling(m_fillingViews, true);
    QTreeWidgetItem* item = tvZones->topLevelItem(index);
    if (item == nullptr) {
        tvZones->selectionModel()->clear();
        return;
    }
    tvZones->setCurrentItem(item);
    item->setSelected(true);
}

void TFrmMain::removeZoneNode(int index) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // Taking an item only detaches it and makes the caller its owner, hence the delete. An index
    // outside the list gives null, which delete accepts.
    delete tvZones->takeTopLevelItem(index);
    // The view hands the highlight to a neighbour; that zone was never chosen.
    tvZones->selectionModel()->clear();
}

int TFrmMain::zoneNodeCount() const {
    return tvZones->topLevelItemCount();
}

int TFrmMain::selectedZoneNode() const {
    const QModelIndexList selected = tvZones->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

IMainView::ZoneEdits TFrmMain::zoneEdits() const {
    return {edtZoneDefTTL->text(), edtZoneMinTTL->text(), edtZoneComments->text()};
}

void TFrmMain::showZoneSettings(const ZoneSettings& settings) {
    edtZoneDefTTL->setText(settings.defaultTtl);
    edtZoneMinTTL->setText(settings.minimumTtl);
    edtZoneComments->setText(settings.comments);
    edtZonePrimaryIP->setText(settings.primaryIp);
    lblZoneSecondary->setText(settings.secondaryCaption);
}

void TFrmMain::setRecordRows(const RecordRowList& rows) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // What was being looked for holds across reloads of the same zone, not into another zone.
    const QString zone = selectedZoneNodeText();
    // An empty list changes neither the filter nor the zone it belongs to. Say "mail" is typed
    // while zone A is shown: the list is emptied and filled with A again, the names are equal and
    // the filter stays. When rows of zone B arrive, the names differ and it is cleared.
    if (!rows.rows().isEmpty() && zone != m_filteredZone) {
        // Without the blocker, clearing the box would run filterRecords() on rows that are about
        // to be replaced. With it the model hears nothing, so its filter text is cleared by hand
        // below.
        const QSignalBlocker quiet(edtRecFilter);
        edtRecFilter->clear();
        m_recordModel->setFilterText(QString());
    }
    if (!rows.rows().isEmpty()) {
        m_filteredZone = zone;
    }
    // The pin names a record of the old rows, so it goes before the new ones come.
    m_recordModel->setPinnedRecord({});
    m_recordModel->setRows(rows);
    showRecordCount();
    // Last, because it searches the new rows. It can load a record although m_fillingViews is set,
    // since moveToRecord() makes the request itself and does not rely on the selection handler.
    highlightPendingAddition();
}

void TFrmMain::removeRecordRow(RecordId record) {
    const QScopedValueRollback filling(m_fillingViews, true);
    m_recordModel->removeRecord(record);
    showRecordCount();
    // The view hands the highlight to the next row; that record was never chosen.
    lvRecords->selectionModel()->clear();
}

void TFrmMain::updateRecordRows(const QList<RecordRow>& rows) {
    m_recordModel->updateRecords(rows);
}

RecordId TFrmMain::selectedRecord() const {
    const int row = selectedRecordRow();
    return row < 0 ? RecordId() : m_recordModel->row(row).record;
}

// Returns one value for each row of the grid, with empty text where an item is missing, so that
// values and fields keep matching by position. It reads the items, and text in a cell that is
// still being edited is not there yet: hasUnsavedRecordEdits() and requestRecordSave() commit the
// open editor first.
IMainView::RecordEdits TFrmMain::recordEdits() const {
    RecordEdits edits{edtRecTTL->text(), edtRecComments->text(), {}, chkRecDisabled->isChecked()};
    for (int row = 0; row < vleRecData->rowCount(); ++row) {
        const QTableWidgetItem* value = vleRecData->item(row, 1);
        edits.fieldValues.append(value != nullptr ? value->text() : QString());
    }
    return edits;
}

// Does not touch the baseline. setFieldRows() has to follow, because it takes the baseline from
// these controls; called the other way round, freshly loaded values would count as unsaved edits.
void TFrmMain::setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) {
    edtRecTTL->setText(ttl);
    edtRecComments->setText(comments);
    chkRecDisabled->setChecked(disabled);
}

void TFrmMain::setRecordTtlNote(const QString& note) {
    lblRecTtlShared->setText(note);
    lblRecTtlShared->setToolTip(note);
    lblRecTtlShared->setVisible(!note.isEmpty());
}

void TFrmMain::setFieldRows(const QList<FieldRow>& rows) {
    // Down to no rows first, which deletes the old items, so that nothing of the previous record
    // is left in rows that would otherwise be reused.
    vleRecData->setRowCount(0);
    vleRecData->setRowCount(static_cast<int>(rows.size()));
    const QBrush keyShade = vleRecData->palette().button();
    for (int row = 0; row < rows.size(); ++row) {
        auto* key = new QTableWidgetItem(rows.at(row).first);
        key->setFlags(Qt::ItemIsEnabled);  // captions are fixed: not editable, not selectable
        key->setBackground(keyShade);
        vleRecData->setItem(row, 0, key);
        auto* value = new QTableWidgetItem(rows.at(row).second);
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        vleRecData->setItem(row, 1, value);
    }
    // The rows are taken to belong to the record highlighted at this moment, so the highlight has
    // to be in place before the call. No rows means that the editors hold no record.
    m_editorRecord = rows.isEmpty() ? RecordId() : selectedRecord();
    // Read back from the controls and not taken from rows, so that both sides of a later
    // comparison come from the same source and whatever a control does to a text does not look
    // like an edit.
    m_editorBaseline = recordEdits();
    // An SOA is never out of service: a zone without one is not served at all.
    const int shownRow = m_recordModel->rowOf(m_editorRecord);
    chkRecDisabled->setEnabled(shownRow >= 0 && m_recordModel->row(shownRow).type != u"SOA"_s);
    // The request is cleared whichever record arrives, so Enter on a record that was overtaken by
    // another does not move the focus later. The second test keeps two null records from counting
    // as a match.
    if (std::exchange(m_focusEditorFor, {}) == m_editorRecord && m_editorRecord) {
        focusFieldEditor();
    }
    showFieldNameHints();
}

void TFrmMain::recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) {
    m_recordSaveInFlight = false;
    // The baseline becomes what the save took, not what the editors show now. If it took a TTL of
    // 300 and the box says 600 by now, the baseline is 300 and the 600 still counts as unsaved. If
    // the editors hold another record by then, their baseline is left alone.
    if (saved && record && record == m_editorRecord) {
        m_editorBaseline = edits;
    }
    // Taken out whether the save succeeded or not: after a failure the postponed action is
    // dropped, and the user stays with the edits.
    const std::function<void()> then = std::exchange(m_afterRecordSave, {});
    if (saved && then) {
        // After the worker's call has returned: what follows may open a dialog.
        QTimer::singleShot(0, this, [this, then] { runHandler(then); });
    }
}

// Refreshes the editors only if they still hold this record and nothing has been typed since;
// otherwise the user's text would be overwritten.
void TFrmMain::showRecordAsOnServer(RecordId record, const RecordEdits& onServer) {
    if (!record || record != m_editorRecord || hasUnsavedRecordEdits()) {
        return;
    }
    showRecordEdits(onServer);
    m_editorBaseline = recordEdits();
}

// ---- finding and sorting records ----

void TFrmMain::filterRecords(const QString& text) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // The record whose edits are on screen stays in the list until they are saved or discarded.
    m_recordModel->setPinnedRecord(hasUnsavedRecordEdits() ? m_editorRecord : RecordId());
    // After the pin, or the record being edited would drop out of the list and lose its highlight.
    m_recordModel->setFilterText(text);
    // When this empties the editors it also sets m_editorRecord to null, so the next test does not
    // try to highlight a record that is hidden.
    emptyRecordEditorIfHidden();
    if (!selectedRecord() && m_editorRecord) {
        highlightRecord(m_editorRecord);  // shown again: highlighted again, as before it was hidden
    }
    keepHighlightInView();
    showRecordCount();
}

void TFrmMain::sortRecords(int column, Qt::SortOrder order) {
    const QScopedValueRollback filling(m_fillingViews, true);
    // The column is -1 when the user has cleared the sort indicator. As the highlighted row may
    // now be somewhere else, it is scrolled back into sight afterwards.
    m_recordModel->sortBy(column, order);
    keepHighlightInView();
}

void TFrmMain::keepHighlightInView() {
    const QModelIndex current = lvRecords->currentIndex();
    if (current.isValid()) {
        lvRecords->scrollTo(current);
    }
}

// With 12 records and no filter the label reads "12 records"; with 3 of them left by the filter,
// "3 of 12 records".
void TFrmMain::showRecordCount() {
    const int shown = m_recordModel->rowCount();
    const int all = m_recordModel->totalCount();
    const QString count =
        shown == all ? QString::number(all) : QString::number(shown) + u" of "_s + QString::number(all);
    lblRecCount->setText(count + u" records"_s);
}

// True means that the key was used and the box does not see it. Escape clears a box that holds
// text and is passed on from an empty one. Down goes to the list, provided it has a row to go to.
bool TFrmMain::filterBoxKey(int key) {
    if (key == Qt::Key_Escape && !edtRecFilter->text().isEmpty()) {
        edtRecFilter->clear();
        return true;
    }
    if (key == Qt::Key_Down && m_recordModel->rowCount() > 0) {
        lvRecords->setFocus(Qt::TabFocusReason);
        highlightFirstRecord();
        return true;
    }
    return false;
}

// A move like any other: the record is loaded, unless edits of another record wait for an answer first.
void TFrmMain::highlightFirstRecord() {
    const QModelIndex first = m_recordModel->index(0, RecordListModel::NameColumn);
    // m_fillingViews is left alone, so recordsSelectionChanged() treats this as a move by the
    // user. The Rows flag selects all columns, which is needed because selectedRows() reports only
    // rows that are selected completely.
    lvRecords->selectionModel()->setCurrentIndex(first,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvRecords->scrollTo(first);
}

// Edits that wait keep their record in the list (it is pinned); without any, the editors show no hidden record.
void TFrmMain::emptyRecordEditorIfHidden() {
    if (!m_editorRecord || m_recordModel->rowOf(m_editorRecord) >= 0) {
        return;
    }
    setRecordBoxes(QString(), QString(), false);
    setRecordTtlNote(QString());
    setFieldRows({});
}

// ---- finding zones ----

void TFrmMain::filterZones() {
    // Only visibility changes here. A highlighted zone that gets hidden stays highlighted and its
    // records stay on show; zoneFilterBoxKey() takes that case into account.
    const QString text = edtZoneFilter->text().trimmed();
    const int count = tvZones->topLevelItemCount();
    tvZones->setUpdatesEnabled(false);
    // By row: an item's own calls look its row up, once per item, which for thousands of zones adds up.
    for (int row = 0; row < count; ++row) {
        const bool hide = filterHidesZone(tvZones->topLevelItem(row)->text(0), text);
        // Rows that already have the right state are skipped, which spares the tree needless work
        // while the user types.
        if (tvZones->isRowHidden(row, {}) != hide) {
            tvZones->setRowHidden(row, {}, hide);
        }
    }
    tvZones->setUpdatesEnabled(true);
}

// Finds the text anywhere in the name, whatever its case: "exam" keeps a zone named "Example" and
// hides one named "Test". An empty text hides nothing. Callers trim the text first, so blanks
// alone count as empty.
bool TFrmMain::filterHidesZone(const QString& zone, const QString& text) {
    return !text.isEmpty() && !zone.contains(text, Qt::CaseInsensitive);
}

bool TFrmMain::zoneFilterBoxKey(int key) {
    if (key == Qt::Key_Escape && !edtZoneFilter->text().isEmpty()) {
        edtZoneFilter->clear();
        return true;
    }
    if (key != Qt::Key_Down) {
        return false;
    }
    const int first = firstShownZoneRow();
    // Down is swallowed even if the filter leaves no zone to go to.
    if (first < 0) {
        return true;
    }
    tvZones->setFocus(Qt::TabFocusReason);
    const int highlighted = selectedZoneNode();
    // A highlighted zone that is still visible is kept, and only the focus moves to the tree,
    // without loading anything again.
    if (highlighted < 0 || tvZones->isRowHidden(highlighted, {})) {
        // A move like a key in the tree: the zone is loaded, under the rules for unsaved record edits.
        tvZones->selectionModel()->setCurrentIndex(tvZones->model()->index(first, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    }
    return true;
}

int TFrmMain::firstShownZoneRow() const {
    const int count = tvZones->topLevelItemCount();
    for (int row = 0; row < count; ++row) {
        if (!tvZones->isRowHidden(row, {})) {
            return row;
        }
    }
    return -1;
}

// ---- keys and the context menu of the record list ----

// Enter takes the keyboard into the record's fields; a record still loading gets them once it is shown.
void TFrmMain::openHighlightedRecord() {
    const RecordId record = selectedRecord();
    if (!record) {
        return;
    }
    // Already in the editors, so no load is needed and the focus can move at once.
    if (record == m_editorRecord) {
        focusFieldEditor();
        return;
    }
    // Noted before the load is requested, for setFieldRows() to act on when the fields arrive. The
    // request goes through recordListClicked() and not straight to the worker, so that it is
    // dropped while a question or a save is pending.
    m_focusEditorFor = record;
    recordListClicked();
}

void TFrmMain::focusFieldEditor() {
    if (vleRecData->rowCount() == 0) {
        return;
    }
    vleRecData->setFocus(Qt::OtherFocusReason);
    // Column 1 is the first field's value; the caption in column 0 cannot be selected.
    vleRecData->setCurrentCell(0, 1);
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
    // Goes through the button's own state, so that nothing is requested while the body is
    // disabled, even though a row is highlighted.
    clickIfEnabled(btnRecordRemove, &TFrmMain::btnRecordRemoveClick);
}

// The record as the server holds it (the values the editors were filled with), not edits that are not saved.
void TFrmMain::copyHighlightedRecord() {
    const int row = selectedRecordRow();
    if (row < 0) {
        showStatusNote(tr("Nothing to copy: highlight a record in the list first."));
        return;
    }
    const IMainView::RecordRow& shown = m_recordModel->row(row);
    // The baseline belongs to m_editorRecord. Used for another highlighted record, it would put
    // one record's values behind another's name.
    if (shown.record != m_editorRecord) {
        showStatusNote(tr("The record is still loading; copy it again in a moment."));
        return;
    }
    // toInt() gives 0 for a text that is not a number, so a record shown with an empty TTL box is
    // copied with a TTL of 0.
    const QString line =
        MasterFileLine::format(shown.name, m_editorBaseline.ttl.toInt(), shown.type, m_editorBaseline.fieldValues);
    QGuiApplication::clipboard()->setText(line);
    showStatusNote(tr("Copied: %1").arg(line));
}

void TFrmMain::showRecordListMenu(const QPoint& position) {
    // Save and Remove take their state from the buttons each time the menu opens, so the rules
    // stay in updateTargetButtons(). Copy has no button and depends only on there being a
    // highlighted record.
    actRecordSave->setEnabled(btnRecordSave->isEnabled());
    actRecordRemove->setEnabled(btnRecordRemove->isEnabled());
    actRecordCopy->setEnabled(!selectedRecord().isNull());
    // For a scrolling view the requested position is relative to the viewport, not to the view
    // with its header, so the viewport does the mapping. popup() returns at once, without waiting
    // for a choice.
    mnuRecordList->popup(lvRecords->viewport()->mapToGlobal(position));
}

void TFrmMain::showStatusNote(const QString& note) {
    lblStatusMessage->setText(note);
    // Starting a running timer begins its interval anew, so a second note also stays for the full
    // 8 seconds and is not cleared by the first one's timeout.
    m_statusNoteTimer->start();
}

// ---- unsaved record edits ----

bool TFrmMain::hasUnsavedRecordEdits() {
    // A cell still being edited holds text that its item lacks, and recordEdits() would miss it.
    // Asking the question thus ends the editing of that cell. Editors without a record never count
    // as changed.
    vleRecData->commitOpenEditor();
    return m_editorRecord && recordEdits() != m_editorBaseline;
}

// The gate for everything that would replace what the editors hold. then runs at once if nothing
// is unsaved, and otherwise after a successful save or after Discard; after Cancel or a failed
// save it does not run. As it may run much later, it has to capture what it needs by value.
void TFrmMain::leaveRecordEdits(const std::function<void()>& then) {
    if (m_askingAboutEdits) {
        return;  // one question at a time; what asked meanwhile is dropped
    }
    if (m_recordSaveInFlight) {
        // Decided when the save is done: the editors may hold more than the save took.
        m_afterRecordSave = [this, then] { leaveRecordEdits(then); };
        return;
    }
    if (!hasUnsavedRecordEdits()) {
        then();
        return;
    }
    // Set here and not when the box opens, so that a second request in the time between is dropped
    // too and cannot replace the first one's continuation.
    m_askingAboutEdits = true;
    m_afterAnswer = then;
    // Asked once the event that moved the highlight has been handled, not inside it.
    QTimer::singleShot(0, this, [this] { runHandler([this] { askAboutRecordEdits(); }); });
}

void TFrmMain::askAboutRecordEdits() {
    // Taken out before the box opens, because exec() runs an event loop in which other handlers
    // can be called.
    const std::function<void()> then = std::exchange(m_afterAnswer, {});
    const int row = m_recordModel->rowOf(m_editorRecord);
    const QString record =
        row < 0 ? u"the record"_s : m_recordModel->row(row).name + u' ' + m_recordModel->row(row).type;
    QMessageBox box(QMessageBox::Question, AppTitle::text(), u"Save the changes to "_s + record + u"?"_s,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(u"UnsavedRecordEdits"_s);
    box.setInformativeText(u"The record editors hold changes that are not saved yet."_s);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // Lowered before the answer is acted on: what then() does may pass through leaveRecordEdits()
    // again, which would drop it while the flag is set.
    m_askingAboutEdits = false;
    if (answer == QMessageBox::Save) {
        // False means that no save was requested, for lack of a highlighted record or because the
        // check of the names said no. The postponed action is then forgotten and the edits stay.
        // Otherwise recordSaveFinished() runs it.
        if (requestRecordSave()) {
            m_afterRecordSave = then;
        }
    } else if (answer == QMessageBox::Discard) {
        // Restoring the baseline first makes hasUnsavedRecordEdits() false, so whatever then()
        // leads to does not meet the same edits and ask again.
        showRecordEdits(m_editorBaseline);
        then();
    }
}

void TFrmMain::showRecordEdits(const RecordEdits& edits) {
    edtRecTTL->setText(edits.ttl);
    edtRecComments->setText(edits.comments);
    chkRecDisabled->setChecked(edits.disabled);
    // Stops at the shorter of grid and list. Rows beyond the given values keep their text.
    for (int row = 0; row < vleRecData->rowCount() && row < edits.fieldValues.size(); ++row) {
        if (QTableWidgetItem* value = vleRecData->item(row, 1)) {
            value->setText(edits.fieldValues.at(row));
        }
    }
}

// True if a save is on its way; its outcome comes later through recordSaveFinished(). False leaves
// everything as it was, apart from committing the open cell.
bool TFrmMain::requestRecordSave() {
    if (selectedZoneNode() < 0 || !selectedRecord()) {
        return false;
    }
    // Before the check of the names and the request, so that both see the text of a cell that is
    // still open.
    vleRecData->commitOpenEditor();
    if (!m_fieldNameHints->confirmTopLevelNames(this, m_editorBaseline.fieldValues)) {
        return false;
    }
    // Raised before the request, so that an answer finds it set however soon it comes. Set
    // afterwards, it could be raised again after recordSaveFinished() had cleared it, and every
    // later move would then wait for a save that is already over.
    m_recordSaveInFlight = true;
    m_dnsThread->RequestSaveRecord();
    return true;
}

// Decides what a moved highlight means. Say the editors hold record A with unsaved edits and the
// Down key goes to B: the target is B, the highlight returns to A, the question is asked, and
// after Save or Discard moveToRecord() goes to B. Without edits, a move by key loads B at once,
// while a click leaves the loading to the release of the button.
void TFrmMain::recordsSelectionChanged() {
    if (m_fillingViews) {
        return;
    }
    const RecordId target = selectedRecord();
    const bool editsWait = m_askingAboutEdits || m_recordSaveInFlight || hasUnsavedRecordEdits();
    if (m_editorRecord && target == m_editorRecord) {
        // Back on the record the editors hold: a reload would overwrite what is typed there.
        if (!editsWait && movedWithoutClick(lvRecords)) {
            lvRecordsClick();
        }
        return;
    }
    if (editsWait) {
        // The highlight goes back at once, so that list and editors agree while the question is
        // open. highlightRecord() raises m_fillingViews, which keeps this change from calling the
        // handler into itself.
        highlightRecord(m_editorRecord);
        leaveRecordEdits([this, target] { moveToRecord(target); });
        return;
    }
    if (movedWithoutClick(lvRecords)) {
        lvRecordsClick();
    }
}

// The same decision for the zone tree. There is no counterpart to m_editorRecord here, so the
// place to return to comes from the rows that have just lost the highlight.
void TFrmMain::zonesSelectionChanged(const QItemSelection& deselected) {
    if (m_fillingViews) {
        return;
    }
    if (m_askingAboutEdits || m_recordSaveInFlight || hasUnsavedRecordEdits()) {
        // Remembered by name and not by row, since rows can shift before the answer is given.
        const QString target = selectedZoneNodeText();
        {
            // In a block of its own, so that the flag has its former value again before
            // leaveRecordEdits() is called.
            const QScopedValueRollback filling(m_fillingViews, true);
            const QModelIndexList before = deselected.indexes();
            // Nothing was highlighted before this move, so going back means having no highlight.
            if (before.isEmpty()) {
                tvZones->selectionModel()->clear();
            } else {
                tvZones->selectionModel()->setCurrentIndex(before.first(), QItemSelectionModel::ClearAndSelect);
            }
        }
        leaveRecordEdits([this, target] { moveToZone(target); });
        return;
    }
    if (movedWithoutClick(tvZones)) {
        tvZonesClick();
    }
}

// Moves the highlight without loading anything. A null record, or one that is not in the list,
// clears it.
void TFrmMain::highlightRecord(RecordId record) {
    const QScopedValueRollback filling(m_fillingViews, true);
    const int row = m_recordModel->rowOf(record);
    if (row < 0) {
        lvRecords->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_recordModel->index(row, RecordListModel::NameColumn);
    lvRecords->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvRecords->scrollTo(index);
}

// The load is requested explicitly, because highlightRecord() silences the handler that would
// otherwise do it. If the record has gone in the meantime, the request is made with nothing
// highlighted.
void TFrmMain::moveToRecord(RecordId record) {
    highlightRecord(record);
    lvRecordsClick();
}

void TFrmMain::moveToZone(const QString& name) {
    const QScopedValueRollback filling(m_fillingViews, true);
    const QList<QTreeWidgetItem*> found = tvZones->findItems(name, Qt::MatchExactly);
    // The zone may have been removed or renamed while the move was waiting, or the move may have
    // been to no zone at all. The highlight is then cleared and no zone is requested.
    if (name.isEmpty() || found.isEmpty()) {
        tvZones->selectionModel()->clear();
        return;
    }
    tvZones->setCurrentItem(found.first());
    found.first()->setSelected(true);
    tvZonesClick();
}

void TFrmMain::recordListClicked() {
    // On a click the selection handler has already run at the press, and may have put the
    // highlight back and postponed the move. Loading now would fetch the old record again, over
    // the edits being asked about.
    if (m_askingAboutEdits || m_afterRecordSave) {
        return;  // a move waits for the question or the save; the highlight was put back
    }
    const RecordId clicked = selectedRecord();
    if (clicked && clicked == m_editorRecord && (m_recordSaveInFlight || hasUnsavedRecordEdits())) {
        return;  // a click on the record being edited keeps its edits
    }
    lvRecordsClick();
}

// Clicking the zone that is already highlighted changes no selection, so zonesSelectionChanged()
// does not run and unsaved edits have to be settled here before the zone is loaded again.
void TFrmMain::zoneTreeClicked() {
    if (m_askingAboutEdits || m_afterRecordSave) {
        return;
    }
    leaveRecordEdits([this] { tvZonesClick(); });
}
