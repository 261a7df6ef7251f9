#pragma once

#include <QList>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWidget;

class FieldEditorGrid;
class MessageBar;
class RecordListView;

// The main window's controls: made, laid out and named here, with their captions, colours, sizes and shortcuts.
// What they do is the window's business; only it holds this layout.
class MainWindowLayout {
public:
    // Builds every control into window, the record list on records, and gives the window its designed size.
    MainWindowLayout(QMainWindow& window, QAbstractItemModel* recordModel);

    // The splitters whose sizes are remembered between runs.
    QList<QSplitter*> splitters() const;
    // The fixed panes get their designed sizes once the window has its size.
    void applyInitialPaneSizes();

    // Controls, under the names that are also their object names.
    QWidget* pnlConnection = nullptr;
    QLabel* lblConnProfile = nullptr;
    QComboBox* cmbConnProfile = nullptr;  // the saved server profiles; choosing one fills the boxes after it
    QLabel* lblConnServer = nullptr;
    QLineEdit* edtConnServer = nullptr;
    QLabel* lblConnPort = nullptr;
    QLineEdit* edtConnPort = nullptr;
    QLabel* lblConnPass = nullptr;
    QLineEdit* edtConnPass = nullptr;
    QPushButton* btnConnConnect = nullptr;
    QPushButton* btnConnDisconnect = nullptr;

    QSplitter* splLog = nullptr;
    QWidget* pnlBody = nullptr;
    QSplitter* splZones = nullptr;
    QWidget* pnlZones = nullptr;
    QLineEdit* edtGroupId = nullptr;
    QLineEdit* edtZoneFilter = nullptr;
    QTreeWidget* tvZones = nullptr;
    QWidget* pnlZonesControls = nullptr;
    QPushButton* btnZoneCreate = nullptr;
    QPushButton* btnZoneRemove = nullptr;

    QWidget* pnlZone = nullptr;
    QSplitter* splZone = nullptr;
    QWidget* pnlRecords = nullptr;
    QWidget* pnlZoneInfo = nullptr;
    QLineEdit* edtZoneDefTTL = nullptr;
    QLineEdit* edtZoneMinTTL = nullptr;
    QLineEdit* edtZoneComments = nullptr;
    QLabel* lblZoneSecondary = nullptr;
    QLabel* lblZoneDnssec = nullptr;  // whether the server signs the zone, NSEC or NSEC3
    QLineEdit* edtZonePrimaryIP = nullptr;
    QPushButton* btnZoneSave = nullptr;
    QLineEdit* edtRecFilter = nullptr;
    MessageBar* frmMessageBar = nullptr;  // above the record list: why the last request did not happen
    RecordListView* lvRecords = nullptr;
    QLabel* lblRecCount = nullptr;
    QMenu* mnuRecordList = nullptr;  // the record list's context menu
    QAction* actRecordSave = nullptr;
    QAction* actRecordRemove = nullptr;
    QAction* actRecordCopy = nullptr;
    QAction* actRecordDuplicate = nullptr;  // the add dialog filled with the highlighted record
    // Changes of several highlighted records at once; enabled while more than one record is highlighted.
    QAction* actRecordsSetTtl = nullptr;
    QAction* actRecordsDisable = nullptr;
    QAction* actRecordsEnable = nullptr;

    QWidget* pnlRecordData = nullptr;
    QWidget* pnlRecordInfo = nullptr;
    QLabel* lblRecTTL = nullptr;
    QLineEdit* edtRecTTL = nullptr;
    QLabel* lblRecTtlShared = nullptr;  // the other records of the RRset share the TTL
    QLabel* lblRecComments = nullptr;
    QLineEdit* edtRecComments = nullptr;
    QCheckBox* chkRecDisabled = nullptr;
    FieldEditorGrid* vleRecData = nullptr;
    QWidget* pnlControlRecords = nullptr;
    QPushButton* btnRecordAdd = nullptr;
    QPushButton* btnRecordSave = nullptr;
    QPushButton* btnRecordRemove = nullptr;

    QWidget* pnlLog = nullptr;
    QPlainTextEdit* memLog = nullptr;

    QFrame* pnlStatus = nullptr;
    QLabel* lblStatusConnect = nullptr;
    QFrame* bevStatusConnect = nullptr;
    QLabel* lblStatusZones = nullptr;
    QFrame* bevStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblStatusMessage = nullptr;   // a short note on what a key or menu item did not do, and why
    QLabel* lblStatusReadOnly = nullptr;  // shown while the window writes nothing

    QMenu* mnuFile = nullptr;
    QAction* actNewWindow = nullptr;  // another main window, with a connection of its own
    QAction* mnuFileRefresh = nullptr;
    QAction* actZoneExport = nullptr;    // in the File menu and the zone tree's context menu
    QAction* actZoneImport = nullptr;    // likewise
    QAction* actZoneDnssec = nullptr;    // likewise: the DNSSEC window
    QAction* actZoneSign = nullptr;      // likewise
    QAction* actZoneUnsign = nullptr;    // likewise
    QAction* actZoneRollover = nullptr;  // likewise: the guided key rollover
    QAction* actSearch = nullptr;        // File menu: the search over every zone
    QAction* actServers = nullptr;       // the saved server profiles
    QAction* mnuFileCaFile = nullptr;
    QAction* mnuFileCaFileClear = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* actUndo = nullptr;     // this window's last applied change taken back; its text names the change
    QAction* actRedo = nullptr;     // the last change undone made again
    QAction* actHistory = nullptr;  // the History window: every change of the journal

private:
    void buildControls(QAbstractItemModel* recordModel);
    QWidget* buildConnectionBar();
    QWidget* buildBody(QAbstractItemModel* recordModel);
    QWidget* buildZonesPane();
    QWidget* buildGroupStrip();
    QWidget* buildZoneFilterStrip();
    QWidget* buildZonePane(QAbstractItemModel* recordModel);
    QWidget* buildZoneInfoStrip();
    QWidget* buildRecordFilterStrip();
    QWidget* buildMessageBar();
    QWidget* buildRecordDataArea();
    QWidget* buildRecordInfoStrip();
    QWidget* buildLogPane();
    QFrame* buildStatusBar();
    void buildMenu();
    void buildDnssecActions(QMenu& file);
    void buildSearchAction(QMenu& file);
    void buildEditMenu(QMenuBar& bar);
    void buildRecordListMenu();
    void buildBatchActions();
    void buildDuplicateAction();
    void placeOnScreen();
    int initialRecordDataHeight(int zonePaneHeight) const;

    QMainWindow& m_window;
};
