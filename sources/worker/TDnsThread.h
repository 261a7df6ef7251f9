#pragma once

#include "model/TDataValues.h"
#include "model/TDnsObj.h"
#include "platform/TThread.h"
#include "worker/ChangeRecorder.h"
#include "worker/EditWrites.h"
#include "worker/IMainView.h"
#include "worker/OverwriteWatch.h"
#include "worker/QueuedRequests.h"
#include "worker/RecordEditor.h"
#include "worker/WorkerCalls.h"
#include "worker/ZoneFileRequests.h"
#include "worker/ZoneListPanes.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class TDnsZone;

namespace platform {
class WindowAuthorities;
}

// The background worker: owns the server connection and serves the window's requests one after the other,
// in a fixed order, every 200 ms. The window raises requests only through the Request*/Queue* functions
// (thread-safe); results reach the window through procedures run on the main thread while the worker waits.
class TDnsThread : public platform::TThread, private WorkerCalls {
public:
    TDnsThread(IMainView& view, bool createSuspended);
    ~TDnsThread() override;

    // Request slots. Guarded by m_requestMutex: written only through the functions below, read and cleared by
    // the worker. A flag or a non-empty marker text means the request is pending.
    bool ConnectRequested = false;
    bool DisconnectRequested = false;
    bool ZoneSelectRequested = false;
    bool RecordSelectRequested = false;
    bool RefreshRequested = false;
    QString ConnServer;
    QString ConnPort;
    QString ConnPassword;  // never logged
    QString StatusText;    // worker's (or a main-thread procedure's) next log line; read by LogStatus
    QString ZoneToRemove;
    QString NewZoneName;
    QString NewZoneIp;
    QString ZoneToSave;
    QString ZoneToExport;
    QString ExportPath;
    QString ZoneToImport;
    QString ImportPath;
    QString NewRecordName;
    QString NewRecordType;
    TDataValues NewRecordValues;
    TDnsObj Dns;                      // used by the worker thread only (and by main-thread procedures)
    TDnsZone* CurrentZone = nullptr;  // the zone whose settings and records the window shows; never dangling
    qint32 GroupId = 0;
    bool SaveRecordRequested = false;
    bool RemoveRecordRequested = false;

    // Called by the window on the main thread; each stores its arguments and returns at once.
    void RequestConnect(const QString& server, const QString& port, const QString& password);
    void RequestDisconnect();
    void RequestZoneSelect();
    void RequestRecordSelect();
    void RequestRefresh(qint32 groupId);
    // The group that the next connect lists, known before any connect (remembered or given at start). Unlike
    // RequestRefresh it raises no request: nothing is listed now.
    void SetGroupId(qint32 groupId);
    void RequestSaveRecord();
    void RequestRemoveRecord();
    void QueueZoneCreate(const QString& name, const QString& ip);
    void QueueZoneRemove(const QString& name);
    void QueueZoneSave(const QString& name);
    // Writes the zone, as the server holds it when the request is served, to the file as a master file.
    void QueueZoneExport(const QString& name, const QString& path);
    // Loads the master file into the zone after the user confirmed its preview (IMainView::confirmImport), or makes
    // the zone from it when the group has no zone of that name and the user agrees (IMainView::confirmZoneFromFile).
    void QueueZoneImport(const QString& name, const QString& path);
    void QueueRecordCreate(const QString& name, const QString& type, const TDataValues& values);
    // A zone's DNSSEC: served in order, each answered through IMainView::dnssecReplied. Returns the request's serial.
    quint64 QueueDnssec(DnssecRequest request);
    // A search over the server's zones, answered through IMainView::searchReplied. Returns the request's serial.
    quint64 QueueSearch(SearchRequest request);
    // A change of many records of the zone shown, applied after the user confirmed its preview
    // (IMainView::confirmBatch). A request not served yet is replaced.
    void QueueRecordBatch(RecordBatchRequest request);
    // Undo, redo, revert or apply again a change of the journal; served in order.
    void QueueChange(const ChangeRequest& request);

    // From now on every write to the server is refused before anything is sent (the connection's own guard), also
    // a request raised past the window's disabled controls; reads go on. Thread-safe.
    void SetReadOnly(bool readOnly) { Dns.Connection.setReadOnly(readOnly); }
    // The CA file the worker's secure connections trust: its window's. Given before Start().
    void TrustAuthorities(std::shared_ptr<const platform::WindowAuthorities> authorities) {
        m_authorities = std::move(authorities);
    }

    // Passes finished so far (served or ended by an error) and pauses taken after them; for diagnostics.
    quint64 passCount() const { return m_passCount.load(std::memory_order_acquire); }
    quint64 pauseCount() const { return m_pauseCount.load(std::memory_order_acquire); }

protected:
    void Execute() override;

private:
    // Holds the request lock while the window writes a request, then wakes the loop's pause.
    class RaisingLock {
    public:
        explicit RaisingLock(TDnsThread& thread);
        RaisingLock(const RaisingLock&) = delete;
        RaisingLock& operator=(const RaisingLock&) = delete;
        ~RaisingLock();

    private:
        TDnsThread& m_thread;
        std::unique_lock<std::mutex> m_lock;
    };

    void runPass();
    void PauseBetweenPasses();
    bool anyRequestPending() const;  // with m_requestMutex held
    // Whether the slot holds a request, while the thread is not asked to stop.
    template <class Slot>
    bool isPending(const Slot& slot) {
        std::lock_guard lock(m_requestMutex);
        return holdsRequest(slot) && !Terminated();
    }
    static bool holdsRequest(bool flag) { return flag; }
    static bool holdsRequest(const QString& marker) { return !marker.isEmpty(); }
    void clearRequest(bool& flag);
    QString takeRequest(QString& marker);  // the marker's text; the marker is cleared
    void reportPassError(const std::exception_ptr& error);

    // What the helpers ask of the thread (WorkerCalls).
    const TDnsZone* shownZone() const override;
    void onMainThread(const std::function<void()>& fn) override;
    void logText(const QString& text) override;
    void logProblem(const QString& text) override;
    bool connectedFor(const QString& requestWords) override;
    QString lastLogged() const override { return StatusText; }
    bool stopRequested() const override { return Terminated(); }
    void journalWords(const QString& words) override { m_recorder.setWords(words); }
    void journalDnssec(const QString& zone, const QString& words) override;
    void serveChanges();

    // Connection requests.
    void DoConnect();
    void DoDisconnect();
    void DoRefresh();
    void LogStatus();
    void ShowConnected();
    void ShowDisconnected();
    void ReportConnectionEstablished();
    void FillZoneTree();
    struct ZoneListing {
        bool listed = false;    // the zones of the group are listed and shown
        bool replaced = false;  // the old list was freed, also by a listing that failed half-way
    };
    ZoneListing listZones(qint32 groupId);

    // Zone and record requests.
    void DoSelectZone();
    void ShowZone();
    void DoSelectRecord();
    void DoCreateZone();
    void ShowZoneCreated(const QString& zoneName);
    void DoRemoveZone();
    void ShowZoneRemoved(int position);
    void DoSaveZone();
    void DoExportZone();
    void DoImportZone();
    void DoCreateRecord();
    void ReloadSelectedZone();
    void DoSaveRecord();
    struct RecordSaveEnd {
        RecordId record;
        bool saved = false;
        IMainView::RecordEdits edits;
    };
    void saveShownRecord(RecordSaveEnd& end);
    void reportRecordSaveEnd(const RecordSaveEnd& end);
    void DoRemoveRecord();
    void ShowRecordRemoved(RecordId record);

    // The zone the user sees.
    TDnsZone* zoneAtNode(int position) const;
    bool showsZone(const TDnsZone* zone) const;
    struct HighlightedRecord {
        TDnsZone* zone = nullptr;
        RecordId id;
        int index = -1;
    };
    HighlightedRecord highlightedRecord(IMainView::RecordEdits* edits);

    IMainView& m_view;
    std::mutex m_requestMutex;
    std::condition_variable m_requestRaised;  // a request was written; ends the pause between passes
    quint64 m_newZoneSerial = 0;              // guarded by m_requestMutex; tells a re-raised create-zone request apart
    std::atomic<quint64> m_passCount{0};
    std::atomic<quint64> m_pauseCount{0};
    // Helpers of the procedures. The editors' record is set by DoSelectRecord and emptied by the Show* procedures.
    RecordEditor m_editor;
    ZoneListPanes m_zonePanes;  // main thread
    ZoneFileRequests m_zoneFiles;
    EditWrites m_writes;
    ChangeRecorder m_recorder;
    OverwriteWatch m_overwrites;
    QueuedRequests m_queued;
    std::optional<RecordDraft> m_refusedAdd;  // the add whose failure the pass is reporting
    // Set by a disconnect request: the server call running now, and those begun before the disconnect is served,
    // give up at once (platform::ThreadStop::cancelRequested). Cleared once the disconnect is served, or when a new
    // connection is asked for.
    std::atomic<bool> m_cancelCalls{false};
    std::shared_ptr<const platform::WindowAuthorities> m_authorities;  // set before the thread starts
};
