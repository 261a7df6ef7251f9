#pragma once

#include "FieldEditorGrid.h"
#include "RecordListView.h"
#include "worker/IMainView.h"

#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QItemSelection>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QWidget;

class DataNameHints;
class MessageBar;
class RecordListModel;
class TDnsThread;
class TFrmAbout;
class TFrmAddRec;
class TFrmCreateZone;

// The main window. It holds no DNS data: its handlers only hand requests to the worker, and the worker changes
// the controls through the view procedures below, always on the main thread while it waits.
class TFrmMain : public QMainWindow, public IMainView {
    Q_OBJECT

public:
    // Item data role of a zone node that holds its image index.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The dialogs are created after the main window; until they are attached their buttons do nothing.
    void attachDialogs(TFrmCreateZone* createZone, TFrmAddRec* addRecord, TFrmAbout* about);

    TDnsThread& dnsThread() { return *m_dnsThread; }
    // Asks the worker to stop and waits until it has ended.
    void stopWorker();
    // Shows the group in its box and makes it the one the next connect lists, without listing anything now.
    void useGroupId(qint32 groupId);

    const QList<QIcon>& imgList() const { return m_imgList; }

    // A log line: the stamp "dd.MM.yy hh:mm:ss", a tab and the message unchanged.
    static QString logLine(const QDateTime& when, const QString& message);

    // IMainView
    void LogMsg(const QString& message) override;
    void showProblem(const Problem& problem) override;
    void tvZonesClick() override;
    void setBodyEnabled(bool enabled) override;
    void setConnectionButtons(bool connectEnabled, bool disconnectEnabled) override;
    void setStatusConnectCaption(const QString& caption) override;
    void setStatusZonesCaption(const QString& caption) override;
    void connectionEstablished(const QString& server, const QString& port, qint32 groupId) override;
    void setZoneNodes(const QList<ZoneNode>& nodes) override;
    void appendZoneNode(const ZoneNode& node) override;
    void selectZoneNode(int index) override;
    void removeZoneNode(int index) override;
    int zoneNodeCount() const override;
    int selectedZoneNode() const override;
    ZoneEdits zoneEdits() const override;
    void showZoneSettings(const ZoneSettings& settings) override;
    void setRecordRows(const RecordRowList& rows) override;
    void removeRecordRow(RecordId record) override;
    void updateRecordRows(const QList<RecordRow>& rows) override;
    RecordId selectedRecord() const override;
    void highlightWhenListed(const RecordRow& row) override;
    RecordEdits recordEdits() const override;
    void setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) override;
    void setRecordTtlNote(const QString& note) override;
    void setFieldRows(const QList<FieldRow>& rows) override;
    void recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) override;
    void showRecordAsOnServer(RecordId record, const RecordEdits& onServer) override;
    bool confirmImport(const api::ImportPreview& preview, bool& removeMissing) override;
    bool confirmZoneFromFile(const QString& zoneName, const QString& path) override;

    // Controls, under the names that are also their object names.
    QWidget* pnlConnection = nullptr;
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
    QLabel* lblStatusMessage = nullptr;  // a short note on what a key or menu item did not do, and why

    QAction* mnuFileRefresh = nullptr;
    QAction* actZoneExport = nullptr;  // in the File menu and the zone tree's context menu
    QAction* actZoneImport = nullptr;  // likewise
    QAction* mnuFileCaFile = nullptr;
    QAction* mnuFileCaFileClear = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* actRecordDuplicate = nullptr;  // the add dialog filled with the highlighted record

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildConnectionBar();
    QWidget* buildBody();
    QWidget* buildZonesPane();
    QWidget* buildGroupStrip();
    QWidget* buildZoneFilterStrip();
    QWidget* buildZonePane();
    QWidget* buildZoneInfoStrip();
    QWidget* buildRecordFilterStrip();
    QWidget* buildRecordDataArea();
    QWidget* buildRecordInfoStrip();
    QWidget* buildLogPane();
    QFrame* buildStatusBar();
    void buildMenu();
    void buildRecordListMenu();
    void connectHandlers();
    void placeOnScreen();
    void applyInitialPaneSizes();
    int initialRecordDataHeight(int zonePaneHeight) const;
    void showRememberedConnection();
    QLineEdit* newEdit(const QString& name, QWidget* parent);
    QLabel* newLabel(const QString& name, const QString& caption, QWidget* parent);
    QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent);
    void makeDigitsOnly(QLineEdit* edit);
    static void setEditColour(QLineEdit* edit, const QColor& colour);

    void FormCreate();
    // Runs a handler; an error that escapes it ends in the application's error box, as on the main thread.
    void runHandler(const std::function<void()>& handler);

    void btnConnConnectClick();
    void btnConnDisconnectClick();
    void lvRecordsClick();
    void btnZoneCreateClick();
    void btnZoneRemoveClick();
    void btnZoneSaveClick();
    void btnRecordAddClick();
    void btnRecordSaveClick();
    void btnRecordRemoveClick();
    void mnuFileRefreshClick();
    void actZoneExportClick();
    void actZoneImportClick();
    QString zoneToImportInto(const QString& path);
    void mnuFileCaFileClick();
    void mnuFileCaFileClearClick();
    void mnuFileExitClick();
    void mnuHelpAboutClick();
    void lblStatusClick();

    // Adding records: the dialog, empty or filled with a record described before; a refused add or the highlighted
    // record come back in it.
    void openAddRecord(const std::optional<RecordDraft>& draft);
    bool refuseAddToSecondary();
    void buildDuplicateAction();
    void actRecordDuplicateClick();
    void highlightPendingAddition();

    // Problems stay in sight until the user's next action; connected before the handlers, so that what a handler
    // itself shows stays.
    QWidget* buildMessageBar();
    void connectMessageBarDismissal();
    void connectShortcutDismissal();

    // The field editor shows beside each domain-name field the name the server will hold.
    void attachFieldNameHints();
    void showFieldNameHints();

    // Every move of a highlight raises the request that a click raises, so that the panes always show the
    // highlighted zone and record; a press of the mouse leaves it to the click that follows.
    void connectHighlightMoves();
    bool movedWithoutClick(const QAbstractItemView* view) const;
    void trackMouseButton(QObject* watched, const QEvent* event);

    QString selectedZoneNodeText() const;
    int selectedRecordRow() const;

    // Keys that do what a button or menu item does, under the same rules.
    void connectKeys();
    void clickIfEnabled(QPushButton* button, void (TFrmMain::*handler)());

    // Finding and sorting records: the rows shown change, the highlight stays on its record.
    void filterRecords(const QString& text);
    void sortRecords(int column, Qt::SortOrder order);
    void keepHighlightInView();
    void showRecordCount();
    bool filterBoxKey(int key);
    void highlightFirstRecord();
    void emptyRecordEditorIfHidden();

    // Finding zones: rows are hidden, never rebuilt, so that thousands of zones stay quick to filter.
    void filterZones();
    static bool filterHidesZone(const QString& zone, const QString& text);
    bool zoneFilterBoxKey(int key);
    int firstShownZoneRow() const;

    // The keyboard's way through the record list, and its context menu.
    void openHighlightedRecord();
    void focusFieldEditor();
    void removeHighlightedRecord();
    void copyHighlightedRecord();
    void showRecordListMenu(const QPoint& position);
    void showStatusNote(const QString& note);

    // Buttons that act on the highlighted zone or record are enabled only while there is one.
    void connectTargetButtons();
    void updateTargetButtons();

    // Edits in the record editors that are not saved yet are never thrown away unasked: whatever would replace
    // them (another record or zone, a reload, Add, Refresh, Disconnect, closing) waits for the user's answer.
    bool hasUnsavedRecordEdits();
    void leaveRecordEdits(const std::function<void()>& then);
    void askAboutRecordEdits();
    void showRecordEdits(const IMainView::RecordEdits& edits);
    bool requestRecordSave();
    void recordsSelectionChanged();
    void zonesSelectionChanged(const QItemSelection& deselected);
    void highlightRecord(RecordId record);
    void moveToRecord(RecordId record);
    void moveToZone(const QString& name);
    void recordListClicked();
    void zoneTreeClicked();

    std::unique_ptr<TDnsThread> m_dnsThread;
    RecordListModel* m_recordModel = nullptr;
    QList<QIcon> m_imgList;
    TFrmCreateZone* m_frmCreateZone = nullptr;
    TFrmAddRec* m_frmAddRec = nullptr;
    TFrmAbout* m_frmAbout = nullptr;
    bool m_initialSizesApplied = false;
    QString m_exportFolder;                   // where the last export went, offered for the next one
    QString m_importPath;                     // the file being imported, named in the preview
    QString m_filteredZone;                   // the zone whose records the find box was last applied to
    RecordId m_editorRecord;                  // the record the editors were filled with
    IMainView::RecordEdits m_editorBaseline;  // what the editors held then, or after its last save
    bool m_recordSaveInFlight = false;        // a record save was asked for and has not finished
    bool m_askingAboutEdits = false;          // the question is queued or open: the highlight stays
    bool m_closeAllowed = false;              // the question was answered for closing the window
    std::function<void()> m_afterAnswer;      // what waits for the answer to the question
    std::function<void()> m_afterRecordSave;  // what waits for the record save to be done
    bool m_fillingViews = false;              // the worker changes the tree or the list: no move of the user's
    QObject* m_pressedViewport = nullptr;     // the view's viewport under a held mouse button, if any
    RecordId m_focusEditorFor;                // Enter asked for this record's editor before it was loaded
    QTimer* m_statusNoteTimer = nullptr;
    // A record just added, until the list shows it.
    std::optional<RecordRow> m_pendingHighlight;
    DataNameHints* m_fieldNameHints = nullptr;
};
