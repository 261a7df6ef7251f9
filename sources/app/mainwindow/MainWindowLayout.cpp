/*
 * Creates the main window's controls, menus and shortcuts in the constructor and keeps pointers to
 * them in members; no signal is connected here. Each build method makes one area and returns it
 * for its caller to place. A panel with nested builders is stored in its member before they run,
 * because they use that member as their parent. Controls come before menus, since the menu steps
 * attach actions to the zone tree, the record list and the list's context menu. Pane sizes are a
 * separate step, applyInitialPaneSizes, which reads the splitters' real sizes and so needs a
 * window that has been laid out.
 */
#include "app/mainwindow/MainWindowLayout.h"

#include "app/mainwindow/BevelSplitter.h"
#include "app/mainwindow/DigitsOnlyFilter.h"
#include "app/mainwindow/FieldEditorGrid.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/ZoneImages.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "app/startup/StartGeometry.h"
#include "model/RecordTypeCatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sizes are in pixels. ClientHeight leaves out the menu bar, whose height depends on the style and
// font and is added in placeOnScreen.
constexpr int ClientWidth = 772;
constexpr int ClientHeight = 534;
constexpr int ConnectionBarHeight = 32;
constexpr int ZonesPaneWidth = 201;
constexpr int GroupStripHeight = 27;
constexpr int ButtonStripHeight = 32;
constexpr int ZoneInfoHeight = 65;
constexpr int RecordFilterHeight = 26;
constexpr int ZoneFilterHeight = 26;
constexpr int RecordDataHeight = 176;
constexpr int RecordInfoHeight = 33;
constexpr int LogPaneHeight = 41;
constexpr int StatusBarHeight = 19;
constexpr int ConnectionEditMaxHeight = 18;
constexpr int ButtonWidth = 75;
// A button must fit its strip: ButtonStripHeight is 32, and a margin of 3 above and below leaves
// 26 for a button of 25. The connection bar is 32 high with margins of 2, which leaves 28.
constexpr int ButtonHeight = 25;

// Fill colours for edit boxes: one for the zone's editable settings, a grey for a value that can
// only be read, and one for the record's TTL and comments.
const QColor ZoneEditColour(223, 223, 255);
const QColor ReadOnlyEditColour(192, 192, 192);
const QColor RecordEditColour(221, 255, 238);

const QString MakerSite = u"https://www.varnel.example/"_s;

// Passing the owner to the constructor installs the layout on it, so the owner must not have a
// layout yet. The spacing starts at 0; a caller adds its gaps with addSpacing or sets a spacing of
// its own afterwards.
QHBoxLayout* newRow(QWidget* owner, int margin) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// A fixed height sets both the minimum and the maximum, so the strip never takes a share of extra
// room. initialRecordDataHeight relies on this when it reads a strip's minimumHeight as its real
// height.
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

// The window's texts keep the window's translation context.
QString translated(const char* text) {
    // A text without a loaded translation comes back as it was passed in, so the English literals
    // double as the fallback.
    return QCoreApplication::translate("TFrmMain", text);
}

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    return edit;
}

// QLabel by default guesses whether a text is rich text. Fixing the format to plain text shows a
// text that looks like markup literally, which matters for the labels that start empty and are
// filled later.
QLabel* newLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// All buttons share one fixed size whatever their caption, so a longer caption has to fit into 75
// pixels. With auto-default off, a button does not become the default one merely by taking the
// focus.
QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setAutoDefault(false);
    return button;
}

// The edit box is the filter's parent, so the filter lives exactly as long as the box it watches.
// Texts set by code, such as the initial group number, do not pass through it.
void makeDigitsOnly(QLineEdit* edit) {
    edit->installEventFilter(new DigitsOnlyFilter(edit));
}

// The palette is copied, changed and set again because palette() gives read-only access. setColor
// without a colour group covers the active, inactive and disabled states, so the tint is also set
// for the time when the body is disabled.
void setEditColour(QLineEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

}  // namespace

// The order matters. buildControls creates tvZones, lvRecords and mnuRecordList, which the next
// three steps add actions to. The duplicate action goes in before the batch actions, so it sits
// below Copy and above the separator that opens the batch group. placeOnScreen comes last because
// it measures the filled menu bar. The record model stays the caller's: setModel takes no
// ownership.
MainWindowLayout::MainWindowLayout(QMainWindow& window, QAbstractItemModel* recordModel) : m_window(window) {
    buildControls(recordModel);
    buildMenu();
    buildDuplicateAction();
    buildBatchActions();
    placeOnScreen();
    // Nothing is cut off at the smallest size: the layouts' own minimum, splitters that never hide a pane.
    for (QSplitter* splitter : splitters()) {
        splitter->setChildrenCollapsible(false);
    }
}

// Call this only after buildControls, which creates all three splitters.
QList<QSplitter*> MainWindowLayout::splitters() const {
    return {splZones, splZone, splLog};
}

// Stacks three rows: the connection bar, a splitter with the body above the log, and the status
// bar. The areas are created with the window as a temporary parent; the layout or splitter that
// takes them in becomes responsible for their place and gives them their final parent.
void MainWindowLayout::buildControls(QAbstractItemModel* recordModel) {
    auto* client = new QWidget(&m_window);
    client->setObjectName(u"pnlClient"_s);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildConnectionBar());

    splLog = new BevelSplitter(Qt::Vertical, 3, client);
    splLog->setObjectName(u"splLog"_s);
    splLog->addWidget(buildBody(recordModel));
    splLog->addWidget(buildLogPane());
    // Stretch factors are set after both panes are in, since an index without a pane is ignored.
    // With 1 and 0 the body takes all growth: a window 100 pixels taller gives the body 100 more
    // and leaves the log's height alone.
    splLog->setStretchFactor(0, 1);
    splLog->setStretchFactor(1, 0);
    // The bars above and below have fixed heights, so the splitter gets the rest: at the designed
    // client height, 534 - 32 - 19 = 483.
    layout->addWidget(splLog, 1);

    layout->addWidget(buildStatusBar());
    m_window.setCentralWidget(client);
}

// Lays the controls out from left to right in a row whose spacing is 0. The blanks inside the
// captions make the gaps between the boxes, so trimming a caption also moves the controls closer
// together.
QWidget* MainWindowLayout::buildConnectionBar() {
    pnlConnection = newStrip(u"pnlConnection"_s, ConnectionBarHeight, &m_window);
    QHBoxLayout* row = newRow(pnlConnection, 2);

    // The saved server profiles, in front of the boxes they fill.
    lblConnProfile = newLabel(u"lblConnProfile"_s, translated(" Profile: "), pnlConnection);
    cmbConnProfile = new QComboBox(pnlConnection);
    cmbConnProfile->setObjectName(u"cmbConnProfile"_s);
    cmbConnProfile->setAccessibleName(translated("Server profile"));
    // The box grows with its longest profile name, and the minimum length keeps room for about ten
    // characters while the list is empty or its names are short.
    cmbConnProfile->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbConnProfile->setMinimumContentsLength(10);
    lblConnProfile->setBuddy(cmbConnProfile);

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
    // The bar leaves 28 pixels between its margins. The cap keeps the boxes at 18 or less, and the
    // centred alignment below puts them midway.
    for (QLineEdit* edit : {edtConnServer, edtConnPort, edtConnPass}) {
        edit->setMaximumHeight(ConnectionEditMaxHeight);
    }
    btnConnConnect = newButton(u"btnConnConnect"_s, u"&Connect"_s, pnlConnection);
    btnConnDisconnect = newButton(u"btnConnDisconnect"_s, u"&Disconnect"_s, pnlConnection);
    // Starts disabled to match the other initial states: the status bar says Disconnected and the
    // body is disabled.
    btnConnDisconnect->setEnabled(false);

    // The controls have different types, so the element type is spelled out; a bare braced list
    // would not compile. The order in this list is the order on screen.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblConnProfile, cmbConnProfile, lblConnServer, edtConnServer, lblConnPort,
                                         edtConnPort, lblConnPass, edtConnPass}) {
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    row->addWidget(btnConnConnect, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(btnConnDisconnect, 0, Qt::AlignVCenter);
    // The stretch at the end soaks up spare width, so the controls stay together on the left.
    row->addStretch(1);
    return pnlConnection;
}

QWidget* MainWindowLayout::buildBody(QAbstractItemModel* recordModel) {
    pnlBody = new QWidget(&m_window);
    pnlBody->setObjectName(u"pnlBody"_s);
    auto* layout = new QHBoxLayout(pnlBody);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    splZones = new BevelSplitter(Qt::Horizontal, 4, pnlBody);
    splZones->setObjectName(u"splZones"_s);
    splZones->addWidget(buildZonesPane());
    splZones->addWidget(buildZonePane(recordModel));
    // The zone tree's pane keeps its width when the window is resized, and the record side takes
    // the whole change. The user can still move the bar between them.
    splZones->setStretchFactor(0, 0);
    splZones->setStretchFactor(1, 1);
    layout->addWidget(splZones);

    // Disabling the panel disables everything inside it, the zone tree and the record editor
    // included, while the connection bar and the log stay usable. Enabling it again does not
    // enable a child that was disabled by its own setEnabled(false), such as chkRecDisabled.
    pnlBody->setEnabled(false);
    return pnlBody;
}

// pnlZones has to exist before the two strip builders run, as both use it as parent. The strips at
// the top and the bottom are fixed in height, so the tree between them takes all the remaining
// height.
QWidget* MainWindowLayout::buildZonesPane() {
    pnlZones = new QWidget(&m_window);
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
    // Top-level items get no expand arrow and no indentation for one.
    tvZones->setRootIsDecorated(false);
    tvZones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvZones->setSelectionMode(QAbstractItemView::SingleSelection);
    tvZones->setFrameShape(QFrame::NoFrame);
    tvZones->setIconSize(QSize(ZoneImages::ImageSize, ZoneImages::ImageSize));
    layout->addWidget(tvZones, 1);

    pnlZonesControls = newStrip(u"pnlZonesControls"_s, ButtonStripHeight, pnlZones);
    QHBoxLayout* buttons = newRow(pnlZonesControls, 3);
    btnZoneCreate = newButton(u"btnZoneCreate"_s, u"&Create"_s, pnlZonesControls);
    btnZoneRemove = newButton(u"btnZoneRemove"_s, u"&Delete"_s, pnlZonesControls);
    buttons->addWidget(btnZoneCreate, 0, Qt::AlignVCenter);
    // The stretch pushes Create to the left edge and Delete to the right. At the designed pane
    // width of 201, the margins leave 195, the two buttons use 150 and the gap between them is 45.
    buttons->addStretch(1);
    buttons->addWidget(btnZoneRemove, 0, Qt::AlignVCenter);
    layout->addWidget(pnlZonesControls);
    return pnlZones;
}

QWidget* MainWindowLayout::buildGroupStrip() {
    QWidget* strip = newStrip(u"pnlGroup"_s, GroupStripHeight, pnlZones);
    QHBoxLayout* row = newRow(strip, 3);
    row->setSpacing(4);
    row->addWidget(newLabel(u"lblGroupId"_s, u"Group ID:"_s, strip), 0, Qt::AlignVCenter);
    edtGroupId = newEdit(u"edtGroupId"_s, strip);
    // A preset value, so the box is not empty when it is first read.
    edtGroupId->setText(u"0"_s);
    makeDigitsOnly(edtGroupId);
    row->addWidget(edtGroupId, 1, Qt::AlignVCenter);
    return strip;
}

QWidget* MainWindowLayout::buildZoneFilterStrip() {
    QWidget* strip = newStrip(u"pnlZoneFilter"_s, ZoneFilterHeight, pnlZones);
    QHBoxLayout* row = newRow(strip, 2);
    edtZoneFilter = newEdit(u"edtZoneFilter"_s, strip);
    edtZoneFilter->setPlaceholderText(translated("Find zones"));
    edtZoneFilter->setClearButtonEnabled(true);
    row->addWidget(edtZoneFilter, 1, Qt::AlignVCenter);
    return strip;
}

// Builds the record side in two stacked panes: pnlRecords, with the zone's settings, the find
// strip, the message bar and the list, above the field editor. Both pnlZone and pnlRecords are set
// before the nested builders that use them as parents.
QWidget* MainWindowLayout::buildZonePane(QAbstractItemModel* recordModel) {
    pnlZone = new QWidget(&m_window);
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

    lvRecords = new RecordListView(pnlRecords);
    lvRecords->setObjectName(u"lvRecords"_s);
    // The model comes before the header settings below, because resizeSection ignores a column the
    // header does not have yet, and the columns come from the model.
    lvRecords->setModel(recordModel);
    lvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);  // Shift, Ctrl and Ctrl+A: several records
    lvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRecords->setFrameShape(QFrame::NoFrame);
    lvRecords->header()->setStretchLastSection(true);  // Data takes the width the window gives
    // Ascending, descending, then the server's order again.
    lvRecords->header()->setSectionsClickable(true);
    lvRecords->header()->setSortIndicatorShown(true);
    lvRecords->header()->setSortIndicatorClearable(true);
    // Section -1 stands for no column, so the list opens unsorted.
    lvRecords->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lvRecords->header()->setSectionsMovable(false);
    lvRecords->header()->resizeSection(RecordListModel::NameColumn, 250);
    lvRecords->header()->resizeSection(RecordListModel::TypeColumn, 50);
    lvRecords->header()->resizeSection(RecordListModel::DataColumn, 250);
    // A few rows at the least, not the scroll area's tall minimum: a small window gives the field editor the room
    // for an SOA's fields.
    lvRecords->setMinimumHeight(lvRecords->header()->sizeHint().height() +
                                4 * lvRecords->verticalHeader()->defaultSectionSize());
    // The list already exists, but the order of addWidget decides the place: the message bar sits
    // between the find strip and the list.
    records->addWidget(buildMessageBar());
    records->addWidget(lvRecords, 1);
    // Needs lvRecords, which becomes the menu's parent. buildDuplicateAction and buildBatchActions
    // later append to the same menu.
    buildRecordListMenu();

    splZone = new BevelSplitter(Qt::Vertical, 3, pnlZone);
    splZone->setObjectName(u"splZone"_s);
    splZone->setOpaqueResize(false);  // a line follows the drag; the panes resize on release
    splZone->addWidget(pnlRecords);
    splZone->addWidget(buildRecordDataArea());
    // A larger window gives the field editor room too, so that long records show without scrolling.
    splZone->setStretchFactor(0, 3);
    // Both factors are above 0, so both panes take part in a change of height, unlike the log and
    // the zone tree's pane, whose factor of 0 holds their size.
    splZone->setStretchFactor(1, 2);
    layout->addWidget(splZone);
    return pnlZone;
}

// Places the settings in a grid of two rows and seven columns. Of the strip's 65 pixels, margins
// of 6 at the top and bottom and a row gap of 6 leave 47 for the two rows, so a third row would
// need a higher strip.
QWidget* MainWindowLayout::buildZoneInfoStrip() {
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
    // The dots stand in until a real value is set.
    lblZoneSecondary = newLabel(u"lblZoneSecondary"_s, u"..."_s, pnlZoneInfo);
    btnZoneSave = newButton(u"btnZoneSave"_s, u"&Save zone"_s, pnlZoneInfo);
    makeDigitsOnly(edtZoneDefTTL);
    makeDigitsOnly(edtZoneMinTTL);
    for (QLineEdit* edit : {edtZoneDefTTL, edtZoneMinTTL, edtZoneComments}) {
        setEditColour(edit, ZoneEditColour);
    }
    // Read-only rather than disabled, so the address can still be selected and copied; the grey
    // fill tells the user that it cannot be edited.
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
    // Column 3 is the one that stretches, for the comments box below. Without the left alignment
    // this box, fixed at 70 wide, would drift to the middle of the wider cell, away from its
    // caption.
    grid->addWidget(edtZoneMinTTL, 0, 3, Qt::AlignLeft);
    grid->addWidget(newLabel(u"lblZoneSecondaryCaption"_s, u"Secondary:"_s, pnlZoneInfo), 0, 4);
    grid->addWidget(lblZoneSecondary, 0, 5);
    grid->addWidget(newLabel(u"lblZoneComments"_s, u"Comments:"_s, pnlZoneInfo), 1, 0);
    // The signing sits at the end of the comments' row, which gives up the width it takes.
    lblZoneDnssec = newLabel(u"lblZoneDnssec"_s, QString(), pnlZoneInfo);
    // Created without a parent; addLayout below hands it to the grid. The box and the label in it
    // already belong to pnlZoneInfo.
    auto* commentsRow = new QHBoxLayout();
    commentsRow->setSpacing(6);
    commentsRow->addWidget(edtZoneComments, 1);
    commentsRow->addWidget(lblZoneDnssec);
    // Row 1, starting at column 1, one row high and three columns wide. The comments therefore run
    // below the default TTL box, the minimum TTL caption and the minimum TTL box.
    grid->addLayout(commentsRow, 1, 1, 1, 3);
    grid->addWidget(newLabel(u"lblZonePrimaryIP"_s, u"Primary IP:"_s, pnlZoneInfo), 1, 4);
    grid->addWidget(edtZonePrimaryIP, 1, 5);
    // The button spans both rows in the last column and is centred between them.
    grid->addWidget(btnZoneSave, 0, 6, 2, 1, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(5, 100);
    // The comments box takes the width a larger window gives; the other settings keep their sizes.
    grid->setColumnStretch(3, 1);
    return pnlZoneInfo;
}

QWidget* MainWindowLayout::buildRecordFilterStrip() {
    QWidget* strip = newStrip(u"pnlRecFilter"_s, RecordFilterHeight, pnlRecords);
    QHBoxLayout* row = newRow(strip, 2);
    row->setSpacing(6);
    // Made directly instead of through newEdit, so this box keeps its frame. The count label at
    // the end of the row starts empty and takes only the width its text needs; the find box gets
    // the rest.
    edtRecFilter = new QLineEdit(strip);
    edtRecFilter->setObjectName(u"edtRecFilter"_s);
    edtRecFilter->setPlaceholderText(u"Find records by name, type or data (Ctrl+F)"_s);
    edtRecFilter->setClearButtonEnabled(true);
    lblRecCount = newLabel(u"lblRecCount"_s, QString(), strip);
    row->addWidget(newLabel(u"lblRecFilter"_s, u"Find:"_s, strip), 0, Qt::AlignVCenter);
    row->addWidget(edtRecFilter, 1, Qt::AlignVCenter);
    row->addWidget(lblRecCount, 0, Qt::AlignVCenter);
    return strip;
}

// Stacks the record's TTL and comments strip, the field grid and the button strip. pnlRecordInfo
// and pnlControlRecords are fixed in height, so the grid takes up each change;
// initialRecordDataHeight adds up the same three parts.
QWidget* MainWindowLayout::buildRecordDataArea() {
    pnlRecordData = new QWidget(pnlZone);
    pnlRecordData->setObjectName(u"pnlRecordData"_s);
    auto* layout = new QVBoxLayout(pnlRecordData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildRecordInfoStrip());

    // Starts without rows; the two columns hold the captions and the values.
    vleRecData = new FieldEditorGrid(0, 2, pnlRecordData);
    vleRecData->setObjectName(u"vleRecData"_s);
    vleRecData->horizontalHeader()->hide();
    vleRecData->verticalHeader()->hide();
    // Rows are as high as the text plus 6, so they follow the font: a text height of 16 gives rows
    // of 22. initialRecordDataHeight multiplies this default, so a row resized on its own would
    // not be counted there.
    vleRecData->verticalHeader()->setDefaultSectionSize(vleRecData->fontMetrics().height() + 6);
    vleRecData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vleRecData->setFrameShape(QFrame::NoFrame);
    vleRecData->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a cell opens its editor at once. The trigger for a changed current cell is left
    // out, so moving through the grid with the arrow keys opens nothing.
    vleRecData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the grid for the next control instead of stepping from cell to cell, so the
    // keyboard user is not held inside it.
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
    // Keeps Remove at the far edge, away from Add and Save.
    buttons->addStretch(1);
    buttons->addWidget(btnRecordRemove, 0, Qt::AlignVCenter);
    layout->addWidget(pnlControlRecords);
    return pnlRecordData;
}

// The row's margins of 6 leave 21 of the strip's 33 pixels for the controls. The comments box is
// the only one with a stretch, so it gives or takes the width when the pane changes.
QWidget* MainWindowLayout::buildRecordInfoStrip() {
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
    // An empty note in the muted placeholder colour, beside the TTL box. While hidden it takes no
    // room in the row; once shown it is limited to 260 pixels, so that a long text does not
    // squeeze out the comments box.
    lblRecTtlShared = newLabel(u"lblRecTtlShared"_s, QString(), pnlRecordInfo);
    lblRecTtlShared->setForegroundRole(QPalette::PlaceholderText);
    lblRecTtlShared->setMaximumWidth(260);
    lblRecTtlShared->hide();
    chkRecDisabled = new QCheckBox(translated("Out of service"), pnlRecordInfo);
    chkRecDisabled->setObjectName(u"chkRecDisabled"_s);
    chkRecDisabled->setToolTip(translated("The server keeps the record but does not serve it."));
    // Disabled on its own account, so enabling pnlBody is not enough to make it usable; it needs
    // its own setEnabled(true).
    chkRecDisabled->setEnabled(false);
    row->addWidget(lblRecTTL, 0, Qt::AlignVCenter);
    row->addWidget(edtRecTTL, 0, Qt::AlignVCenter);
    row->addWidget(lblRecTtlShared, 0, Qt::AlignVCenter);
    row->addWidget(lblRecComments, 0, Qt::AlignVCenter);
    row->addWidget(edtRecComments, 1, Qt::AlignVCenter);
    row->addWidget(chkRecDisabled, 0, Qt::AlignVCenter);
    return pnlRecordInfo;
}

QWidget* MainWindowLayout::buildLogPane() {
    pnlLog = new QWidget(&m_window);
    pnlLog->setObjectName(u"pnlLog"_s);
    pnlLog->setMinimumHeight(LogPaneHeight);  // the last lines stay in sight at the smallest window size
    auto* layout = new QVBoxLayout(pnlLog);
    layout->setContentsMargins(0, 0, 0, 0);
    memLog = new QPlainTextEdit(pnlLog);
    memLog->setObjectName(u"memLog"_s);
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With the bar always present, the wrapping width does not change at the moment the log
    // outgrows the pane, so the lines do not wrap anew.
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setFrameShape(QFrame::NoFrame);
    // An explicit minimum takes the place of the text box's own minimum size hint in the layout,
    // so that the pane's LogPaneHeight decides how small the log can get.
    memLog->setMinimumHeight(1);
    layout->addWidget(memLog);
    return pnlLog;
}

// A plain framed panel in the central widget, not the window's QStatusBar. From left to right it
// holds the connection state, a zone figure, the link label, and on the right a message and a
// read-only note.
QFrame* MainWindowLayout::buildStatusBar() {
    pnlStatus = new QFrame(&m_window);
    pnlStatus->setObjectName(u"pnlStatus"_s);
    pnlStatus->setFixedHeight(StatusBarHeight);
    pnlStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QHBoxLayout* row = newRow(pnlStatus, 1);

    lblStatusConnect = newLabel(u"lblStatusConnect"_s, u" Disconnected "_s, pnlStatus);
    bevStatusConnect = newSeparator(u"bevStatusConnect"_s, pnlStatus);
    lblStatusZones = newLabel(u"lblStatusZones"_s, u" 0 "_s, pnlStatus);
    bevStatus = newSeparator(u"bevStatus"_s, pnlStatus);
    lblStatus = newLabel(u"lblStatus"_s, MakerSite, pnlStatus);
    // Blue text, an underline and the hand cursor give the label the look of a link. This is
    // appearance only: a plain-text label opens nothing by itself.
    QPalette linkPalette = lblStatus->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblStatus->setPalette(linkPalette);
    QFont underlined = lblStatus->font();
    underlined.setUnderline(true);
    lblStatus->setFont(underlined);
    lblStatus->setCursor(Qt::PointingHandCursor);
    for (QLabel* label : {lblStatusConnect, lblStatusZones, lblStatus}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addWidget(lblStatusConnect);
    row->addWidget(bevStatusConnect);
    row->addWidget(lblStatusZones);
    row->addWidget(bevStatus);
    // The stretch makes this label fill the free width and pushes the message to the right end.
    // The hand cursor therefore shows over the whole stretched area, not just over the text.
    row->addWidget(lblStatus, 1);
    lblStatusMessage = newLabel(u"lblStatusMessage"_s, QString(), pnlStatus);
    lblStatusMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblStatusMessage);
    lblStatusReadOnly = newLabel(u"lblStatusReadOnly"_s, QString(), pnlStatus);
    // Takes no room until it is shown.
    lblStatusReadOnly->hide();
    row->addWidget(lblStatusReadOnly);
    row->addSpacing(4);
    return pnlStatus;
}

// Needs tvZones, since the zone actions are put into the File menu and onto the tree. Both places
// share one QAction, so its enabled state and its trigger are the same wherever the user picks it.
void MainWindowLayout::buildMenu() {
    QMenuBar* bar = m_window.menuBar();
    bar->setObjectName(u"mnuMain"_s);
    QMenu* file = bar->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    mnuFile = file;
    actNewWindow = file->addAction(translated("New Window"));
    actNewWindow->setObjectName(u"actNewWindow"_s);
    actNewWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    mnuFileRefresh = file->addAction(u"&Refresh"_s);
    mnuFileRefresh->setObjectName(u"mnuFileRefresh"_s);
    mnuFileRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    file->addSeparator();
    actZoneExport = file->addAction(u"&Export zone..."_s);
    actZoneExport->setObjectName(u"actZoneExport"_s);
    tvZones->addAction(actZoneExport);
    actZoneImport = file->addAction(u"&Import zone file..."_s);
    actZoneImport->setObjectName(u"actZoneImport"_s);
    tvZones->addAction(actZoneImport);
    buildDnssecActions(*file);
    buildSearchAction(*file);
    // With this policy Qt builds the tree's context menu from the actions added to the tree, in
    // the order they were added: export, import, a separator, then the DNSSEC actions. To appear
    // there, an action must be added to tvZones as well as to the File menu.
    tvZones->setContextMenuPolicy(Qt::ActionsContextMenu);
    file->addSeparator();
    actServers = file->addAction(translated("Servers..."));
    actServers->setObjectName(u"actServers"_s);
    mnuFileCaFile = file->addAction(u"&CA File..."_s);
    mnuFileCaFile->setObjectName(u"mnuFileCaFile"_s);
    mnuFileCaFileClear = file->addAction(u"&Trust System Authorities Only"_s);
    mnuFileCaFileClear->setObjectName(u"mnuFileCaFileClear"_s);
    file->addSeparator();
    mnuFileExit = file->addAction(u"&Exit"_s);
    mnuFileExit->setObjectName(u"mnuFileExit"_s);
    mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the same on every platform
    // Called between File and Help because menus appear on the bar in the order they are added.
    buildEditMenu(*bar);
    QMenu* help = bar->addMenu(u"&Help"_s);
    help->setObjectName(u"mnuHelp"_s);
    mnuHelpAbout = help->addAction(u"&About..."_s);
    mnuHelpAbout->setObjectName(u"mnuHelpAbout"_s);
}

// In the File menu and the zone tree's context menu; disabled until a zone is highlighted.
void MainWindowLayout::buildDnssecActions(QMenu& file) {
    file.addSeparator();
    actZoneDnssec = file.addAction(translated("DNSSEC..."));
    actZoneDnssec->setObjectName(u"actZoneDnssec"_s);
    actZoneSign = file.addAction(translated("Sign zone..."));
    actZoneSign->setObjectName(u"actZoneSign"_s);
    actZoneUnsign = file.addAction(translated("Unsign zone..."));
    actZoneUnsign->setObjectName(u"actZoneUnsign"_s);
    actZoneRollover = file.addAction(translated("Key rollover..."));
    actZoneRollover->setObjectName(u"actZoneRollover"_s);
    // The File menu's separator belongs to that menu alone, so the tree gets a separator action of
    // its own to divide the same groups.
    auto* separator = new QAction(tvZones);
    separator->setSeparator(true);
    tvZones->addAction(separator);
    for (QAction* action : {actZoneDnssec, actZoneSign, actZoneUnsign, actZoneRollover}) {
        action->setEnabled(false);
        tvZones->addAction(action);
    }
}

// In the File menu after the zone actions: a search over every zone of the server.
void MainWindowLayout::buildSearchAction(QMenu& file) {
    file.addSeparator();
    actSearch = file.addAction(translated("Search all zones..."));
    actSearch->setObjectName(u"actSearch"_s);
    actSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // The key works wherever the focus is in the window. The action is not added to the tree,
    // since it does not depend on a chosen zone.
    actSearch->setShortcutContext(Qt::WindowShortcut);
}

// The Edit menu: undo and redo of this window's applied changes, and the history of every change.
void MainWindowLayout::buildEditMenu(QMenuBar& bar) {
    mnuEdit = bar.addMenu(translated("&Edit"));
    mnuEdit->setObjectName(u"mnuEdit"_s);
    actUndo = mnuEdit->addAction(translated("&Undo"));
    actUndo->setObjectName(u"actUndo"_s);
    actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRedo = mnuEdit->addAction(translated("&Redo"));
    actRedo->setObjectName(u"actRedo"_s);
    actRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    mnuEdit->addSeparator();
    actHistory = mnuEdit->addAction(translated("History..."));
    actHistory->setObjectName(u"actHistory"_s);
    actHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    for (QAction* action : {actUndo, actRedo, actHistory}) {
        // The keys apply to the whole window. Qt's editable text boxes claim Ctrl+Z for their own
        // text while they have the focus, so there the key undoes typing first.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // There is nothing to undo or redo at the start. The history stays available.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
}

// Everything the record list's context menu offers, in one place.
void MainWindowLayout::buildRecordListMenu() {
    mnuRecordList = new QMenu(lvRecords);
    mnuRecordList->setObjectName(u"mnuRecordList"_s);
    actRecordSave = mnuRecordList->addAction(translated("&Save"));
    actRecordSave->setObjectName(u"actRecordSave"_s);
    actRecordRemove = mnuRecordList->addAction(translated("&Remove"));
    actRecordRemove->setObjectName(u"actRecordRemove"_s);
    mnuRecordList->addSeparator();
    actRecordCopy = mnuRecordList->addAction(translated("&Copy"));
    actRecordCopy->setObjectName(u"actRecordCopy"_s);
    actRecordCopy->setShortcut(QKeySequence::Copy);
    actRecordCopy->setShortcutContext(Qt::WidgetShortcut);  // Ctrl+C in the list copies the record's line
    // A key with widget context works only while a widget holding the action has the focus, so
    // being in the menu is not enough: the action must be on the list itself.
    lvRecords->addAction(actRecordCopy);
    // Unlike the zone tree, the list does not build a menu from its actions. It only emits
    // customContextMenuRequested, and a handler has to open mnuRecordList; the actions added to
    // the list serve for their keys.
    lvRecords->setContextMenuPolicy(Qt::CustomContextMenu);
}

// In the record list's context menu, with keys of their own in the list (Ctrl+D duplicates, Del removes).
void MainWindowLayout::buildBatchActions() {
    mnuRecordList->addSeparator();
    actRecordsSetTtl = mnuRecordList->addAction(translated("Set TTL..."));
    actRecordsSetTtl->setObjectName(u"actRecordsSetTtl"_s);
    actRecordsSetTtl->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    actRecordsDisable = mnuRecordList->addAction(translated("Disable"));
    actRecordsDisable->setObjectName(u"actRecordsDisable"_s);
    actRecordsDisable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    actRecordsEnable = mnuRecordList->addAction(translated("Enable"));
    actRecordsEnable->setObjectName(u"actRecordsEnable"_s);
    actRecordsEnable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // As with Copy, the keys work only while the list has the focus, which is why each action is
    // added to the list besides the menu. They start disabled, and a disabled action ignores its
    // key too.
    for (QAction* action : {actRecordsSetTtl, actRecordsDisable, actRecordsEnable}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(false);
        lvRecords->addAction(action);
    }
}

QWidget* MainWindowLayout::buildMessageBar() {
    frmMessageBar = new MessageBar(pnlRecords);
    return frmMessageBar;
}

// The action is put on the window and keeps the default window context, so Ctrl+D works from other
// controls as well, unlike the batch keys. Needs mnuRecordList from buildRecordListMenu.
void MainWindowLayout::buildDuplicateAction() {
    actRecordDuplicate = new QAction(translated("&Duplicate..."), &m_window);
    actRecordDuplicate->setObjectName(u"actRecordDuplicate"_s);
    actRecordDuplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_window.addAction(actRecordDuplicate);
    mnuRecordList->addAction(actRecordDuplicate);
}

// Sizes and centres the window before it is shown. The menu bar's height is asked for at run time:
// a hint of 22 makes the designed size 772 by 556.
void MainWindowLayout::placeOnScreen() {
    const QSize designed(ClientWidth, ClientHeight + m_window.menuBar()->sizeHint().height());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to fit or centre on, so the window just gets its designed
    // size.
    if (screen == nullptr) {
        m_window.resize(designed);
        return;
    }
    const QRect available = screen->availableGeometry();
    m_window.resize(StartGeometry::windowSize(available.size(), designed));
    // The window is centred in the area free of task bars and docks. For a free area of 1920 by
    // 1040 at the origin and a window of 772 by 556, the centre is (959, 519) and the top left
    // corner becomes (574, 242).
    QRect frame(QPoint(0, 0), m_window.size());
    frame.moveCenter(available.center());
    m_window.move(frame.topLeft());
}

// Call this once the layout has given the splitters their real sizes; the constructor does not
// call it. Each total leaves out the handle, and the pane that takes the rest is held at 0 or
// more, so that a splitter smaller than its fixed pane yields no negative size.
void MainWindowLayout::applyInitialPaneSizes() {
    // The fixed panes get their designed sizes; the tree, the record list and the log take the rest.
    const int zonesTotal = splZones->width() - splZones->handleWidth();
    // At a width of 772 and a handle of 4, the total is 768: 201 for the zones and 567 for the
    // records.
    splZones->setSizes({ZonesPaneWidth, std::max(0, zonesTotal - ZonesPaneWidth)});
    const int logTotal = splLog->height() - splLog->handleWidth();
    // The log is split off before the zone splitter is measured, because the height left to the
    // body sets the height of splZone.
    splLog->setSizes({std::max(0, logTotal - LogPaneHeight), LogPaneHeight});
    const int zoneTotal = splZone->height() - splZone->handleWidth();
    const int recordData = initialRecordDataHeight(zoneTotal);
    splZone->setSizes({std::max(0, zoneTotal - recordData), recordData});
}

// Room for the fields of the longest record, an SOA, without scrolling, and a share of a tall window; the list
// above keeps at least the designed height that the design's record-data area leaves it.
int MainWindowLayout::initialRecordDataHeight(int zonePaneHeight) const {
    // An unknown type gives null, and seven rows are assumed then.
    const RecordTypeInfo* soa = RecordTypeCatalogue::find(u"SOA"_s);
    const int fieldRows = soa != nullptr ? soa->fieldCount() : 7;
    // With rows of 22, seven fields need 7 * 22 + 2 = 156. The strips of 33 and 32 bring that to
    // 221, which wins over two fifths of a pane 436 high, 174. In a pane of 1000 the share of 400
    // wins instead.
    const int fields = fieldRows * vleRecData->verticalHeader()->defaultSectionSize() + 2;
    const int wanted =
        std::max(pnlRecordInfo->minimumHeight() + fields + pnlControlRecords->minimumHeight(), zonePaneHeight * 2 / 5);
    const int listAtLeast = pnlRecords->minimumSizeHint().height();
    // The wanted height is first cut to what the list's minimum leaves, then raised to at least
    // 176. With a pane of 436 and a list minimum of 216, 221 is cut to 220, and that is the
    // result.
    return std::max(RecordDataHeight, std::min(wanted, zonePaneHeight - listAtLeast));
}
