#pragma once

#include "worker/IMainView.h"

#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPoint;
class QPushButton;
class QTimer;
class QWidget;

class CaFileChoice;
class DnssecCommands;
class HistoryCommands;
class MainWindowLayout;
class ProfileCommands;
class RecordEditorPanel;
class RecordAddCommands;
class RecordListModel;
class RecordBatchCommands;
class RecordListPanel;
class ReadOnlyGuard;
class SearchCommands;
class RecordListKeys;
class StatusNote;
class TDnsThread;
class TFrmAbout;
class TFrmAddRec;
class TFrmCreateZone;
class UnsavedEditGuard;
class ViewMoveTracker;
class ZoneFileDialogs;
class ZoneTreePanel;

// The main window. It holds no DNS data: its handlers only hand requests to the worker, and the worker changes
// the controls through the view procedures below, always on the main thread while it waits.
class TFrmMain : public QMainWindow, public IMainView {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The dialogs are created after the main window; until they are attached their buttons do nothing.
    void attachDialogs(TFrmCreateZone* createZone, TFrmAddRec* addRecord, TFrmAbout* about);

    TDnsThread& dnsThread() { return *m_dnsThread; }
    // Asks the worker to stop and waits until it has ended.
    void stopWorker();
    // Shows the group in its box and makes it the one the next connect lists, without listing anything now.
    void useGroupId(qint32 groupId);

    // The connection bar's boxes as given; a box not given keeps what it holds.
    void presetConnection(const std::optional<QString>& server, const std::optional<QString>& port,
                          const std::optional<QString>& password);
    // Connect is pressed once the event loop runs.
    void connectSoon();
    // The server profile this window works with (empty: none chosen); a read-only profile's window writes nothing.
    void setProfile(const QString& name, bool readOnly);
    bool readOnly() const;
    // The CA file this window's connections trust, for this run only (the remembered choice stays).
    void useCaFileForThisRun(const QString& path);
    const CaFileChoice& caFileChoice() const { return *m_caFile; }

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
    bool confirmBatch(const api::BatchPreview& preview) override;
    void dnssecReplied(const DnssecReply& reply) override;
    void searchReplied(const SearchReply& reply) override;
    void changesJournaled(const QList<JournalNote>& notes) override;
    api::OverwriteChoice chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused) override;

    // The search window's commands (the window once opened).
    SearchCommands& searchCommands() { return *m_search; }
    HistoryCommands& historyCommands() { return *m_history; }
    // The saved server profiles: the chooser, File > Servers... and the checks at Connect.
    ProfileCommands& profileCommands() { return *m_profiles; }

signals:
    // File > New Window: another main window is wanted.
    void newWindowRequested();
    // The window has closed and asked its worker to stop.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every move of a highlight raises the request that a click raises, so that the panes always show the
    // highlighted zone and record; a press of the mouse leaves it to the click that follows.
    void makePanels();
    void showRememberedConnection();

    void FormCreate();
    // Runs a handler; an error that escapes it ends in the application's error box, as on the main thread.
    void runHandler(const std::function<void()>& handler);

    // The signal wiring, by the controls it wires.
    void connectHandlers();
    void connectConnectionBar();
    void connectZoneCommands();
    void connectRecordCommands();
    void connectMenu();
    // A click runs handler; where the handler replaces what the record editors show, unsaved edits are settled first.
    void onClick(QPushButton* button, void (TFrmMain::*handler)());
    void onClickLeavingEdits(QPushButton* button, void (TFrmMain::*handler)());
    void onTrigger(QAction* action, void (TFrmMain::*handler)());
    void onTriggerLeavingEdits(QAction* action, void (TFrmMain::*handler)());
    // Keys that do what a button or menu item does, under the same rules.
    void clickIfEnabled(QPushButton* button, void (TFrmMain::*handler)());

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
    void mnuFileCaFileClick();
    void mnuFileCaFileClearClick();
    void mnuFileExitClick();
    void mnuHelpAboutClick();
    void lblStatusClick();

    // Adding records: the dialog, empty or filled with a record described before; a refused add or the highlighted
    // record come back in it.
    void actRecordDuplicateClick();

    void showFieldNameHints();
    // A search result: its zone highlighted in the tree and loaded, its record highlighted once listed; false when
    // the tree holds no such zone.

    QString selectedZoneNodeText() const;
    int selectedRecordRow() const;

    void emptyRecordEditor();

    // Buttons that act on the highlighted zone or record are enabled only while there is one.
    void connectTargetButtons();
    void updateTargetButtons();

    // Edits in the record editors that are not saved yet are never thrown away unasked: whatever would replace
    // them (another record or zone, a reload, Add, Refresh, Disconnect, closing) waits for the user's answer.
    RecordEdits editorValues();
    QString editedRecordCaption() const;
    bool requestRecordSave();

    std::unique_ptr<MainWindowLayout> m_ui;  // the controls
    // The parts of the window that look after their own controls; gone before the controls are.
    std::unique_ptr<ViewMoveTracker> m_moves;
    std::unique_ptr<ZoneTreePanel> m_zoneTree;
    std::unique_ptr<RecordListPanel> m_recordList;
    std::unique_ptr<RecordEditorPanel> m_recordEditor;
    std::unique_ptr<ZoneFileDialogs> m_zoneFiles;
    std::unique_ptr<DnssecCommands> m_dnssec;
    std::unique_ptr<SearchCommands> m_search;
    qint32 m_listedGroup = 0;  // the group whose zones the zone tree shows
    std::unique_ptr<RecordBatchCommands> m_batchCommands;
    std::unique_ptr<RecordAddCommands> m_recordAdd;
    std::unique_ptr<HistoryCommands> m_history;
    std::unique_ptr<StatusNote> m_statusNote;
    std::unique_ptr<CaFileChoice> m_caFile;  // before the profiles, which set it, and the worker, which trusts it
    std::unique_ptr<ProfileCommands> m_profiles;
    std::unique_ptr<RecordListKeys> m_recordKeys;  // keys and the context menu of the record list
    UnsavedEditGuard* m_editGuard = nullptr;
    ReadOnlyGuard* m_readOnly = nullptr;
    std::unique_ptr<TDnsThread> m_dnsThread;
    RecordListModel* m_recordModel = nullptr;
    QList<QIcon> m_imgList;
    TFrmCreateZone* m_frmCreateZone = nullptr;
    TFrmAbout* m_frmAbout = nullptr;
    bool m_initialSizesApplied = false;
    bool m_closeAllowed = false;  // the question was answered for closing the window
};
