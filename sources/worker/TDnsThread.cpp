#include "worker/TDnsThread.h"

#include "model/TDnsZone.h"
#include "platform/ComRuntime.h"
#include "platform/ThreadStop.h"
#include "platform/TrustedAuthorities.h"
#include "worker/ErrorMessage.h"
#include "worker/RecordIdIndex.h"
#include "worker/RecordRows.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds PassPause{200};

}  // namespace

TDnsThread::TDnsThread(IMainView& view, bool createSuspended)
    : m_view(view),
      m_editor(view),
      m_zonePanes(view, m_editor),
      m_zoneFiles(Dns, view, *this),
      m_writes(Dns, view, m_editor, *this),
      m_recorder(Dns, view, *this),
      m_overwrites(Dns, m_recorder, *this),
      m_queued(Dns, view, m_editor, *this, m_recorder, m_requestMutex) {
    if (!createSuspended) {
        Start();
    }
}

TDnsThread::~TDnsThread() {
    // The loop must be gone before the connection object it uses.
    Terminate();
    WaitFor();
    Dns.Disconnect();
}

// ---- Requests raised by the window -------------------------------------------------------------------------

void TDnsThread::RequestConnect(const QString& server, const QString& port, const QString& password) {
    const RaisingLock lock(*this);
    ConnServer = server;
    ConnPort = port;
    ConnPassword = password;
    ConnectRequested = true;
    m_cancelCalls = false;
}

void TDnsThread::RequestDisconnect() {
    const RaisingLock lock(*this);
    DisconnectRequested = true;
    m_cancelCalls = true;
}

void TDnsThread::RequestZoneSelect() {
    const RaisingLock lock(*this);
    ZoneSelectRequested = true;
}

void TDnsThread::RequestRecordSelect() {
    const RaisingLock lock(*this);
    RecordSelectRequested = true;
}

void TDnsThread::RequestRefresh(qint32 groupId) {
    const RaisingLock lock(*this);
    GroupId = groupId;
    RefreshRequested = true;
}

void TDnsThread::SetGroupId(qint32 groupId) {
    std::lock_guard lock(m_requestMutex);
    GroupId = groupId;
}

void TDnsThread::RequestSaveRecord() {
    const RaisingLock lock(*this);
    SaveRecordRequested = true;
}

void TDnsThread::RequestRemoveRecord() {
    const RaisingLock lock(*this);
    RemoveRecordRequested = true;
}

void TDnsThread::QueueZoneCreate(const QString& name, const QString& ip) {
    const RaisingLock lock(*this);
    NewZoneIp = ip;
    NewZoneName = name;
    ++m_newZoneSerial;
}

void TDnsThread::QueueZoneRemove(const QString& name) {
    const RaisingLock lock(*this);
    ZoneToRemove = name;
}

void TDnsThread::QueueZoneSave(const QString& name) {
    const RaisingLock lock(*this);
    ZoneToSave = name;
}

void TDnsThread::QueueZoneExport(const QString& name, const QString& path) {
    const RaisingLock lock(*this);
    ExportPath = path;
    ZoneToExport = name;
}

void TDnsThread::QueueZoneImport(const QString& name, const QString& path) {
    const RaisingLock lock(*this);
    ImportPath = path;
    ZoneToImport = name;
}

void TDnsThread::QueueRecordBatch(RecordBatchRequest request) {
    const RaisingLock lock(*this);
    m_queued.setBatch(std::move(request));
}

void TDnsThread::QueueChange(const ChangeRequest& request) {
    const RaisingLock lock(*this);
    m_queued.addChange(request);
}

void TDnsThread::QueueRecordCreate(const QString& name, const QString& type, const TDataValues& values) {
    const RaisingLock lock(*this);
    NewRecordType = type;
    NewRecordValues = values;
    NewRecordName = name;
}

quint64 TDnsThread::QueueDnssec(DnssecRequest request) {
    const RaisingLock lock(*this);
    return m_queued.addDnssec(std::move(request));
}

quint64 TDnsThread::QueueSearch(SearchRequest request) {
    const RaisingLock lock(*this);
    return m_queued.addSearch(std::move(request));
}

// ---- The loop ---------------------------------------------------------------------------------------------

void TDnsThread::Execute() {
    bool joined = false;
    try {
        platform::CoInitializeEx(platform::ApartmentModel::Multithreaded);
        joined = true;
    } catch (...) {
        // Without the apartment every server call fails with its own clear message; the loop still serves.
    }
    platform::ThreadStop::installCancel(&m_cancelCalls);
    platform::TrustedAuthorities::bindToThisThread(m_authorities);
    while (!Terminated()) {
        try {
            runPass();
            m_passCount.fetch_add(1, std::memory_order_release);
            PauseBetweenPasses();
            m_pauseCount.fetch_add(1, std::memory_order_release);
        } catch (...) {
            reportPassError(std::current_exception());
            m_passCount.fetch_add(1, std::memory_order_release);
        }
    }
    platform::ThreadStop::installCancel(nullptr);
    platform::TrustedAuthorities::bindToThisThread(nullptr);
    if (joined) {
        platform::CoUninitialize();
    }
}

void TDnsThread::runPass() {
    if (isPending(ConnectRequested)) {
        DoConnect();
    }
    if (isPending(DisconnectRequested)) {
        DoDisconnect();
    }
    if (isPending(ZoneSelectRequested)) {
        DoSelectZone();
    }
    if (isPending(RecordSelectRequested)) {
        Synchronize([this] { DoSelectRecord(); });
    }
    if (isPending(NewZoneName)) {
        m_recorder.journalAround([this] { DoCreateZone(); });
    }
    if (isPending(ZoneToRemove)) {
        m_recorder.journalAround([this] { DoRemoveZone(); });
    }
    if (isPending(ZoneToSave)) {
        m_recorder.journalAround([this] { DoSaveZone(); });
    }
    if (isPending(ZoneToExport)) {
        DoExportZone();
    }
    if (isPending(ZoneToImport)) {
        m_recorder.journalAround([this] { DoImportZone(); });
    }
    m_queued.serveDnssecAndSearches();
    if (isPending(NewRecordName)) {
        m_recorder.journalAround([this] { DoCreateRecord(); });
    }
    if (isPending(SaveRecordRequested)) {
        m_recorder.journalAround([this] { DoSaveRecord(); });
    }
    if (isPending(RemoveRecordRequested)) {
        m_recorder.journalAround([this] { DoRemoveRecord(); });
    }
    m_recorder.journalAround([this] { m_queued.serveBatch(CurrentZone); });
    m_recorder.journalAround([this] { serveChanges(); });
    if (isPending(RefreshRequested)) {
        DoRefresh();
    }
    if (Dns.Connected && !Terminated()) {
        m_overwrites.checkDue();
    }
}

void TDnsThread::journalDnssec(const QString& zone, const QString& words) {
    m_recorder.journalDnssec(zone, words);
}

// A change taken back or made again: the window follows what the server now holds.
void TDnsThread::serveChanges() {
    while (const std::optional<ChangeRequests::Outcome> outcome = m_queued.serveNextChange()) {
        if (!outcome->written) {
            continue;
        }
        if (outcome->zoneListChanged) {
            const ZoneListing listing = listZones(Dns.GroupId);
            if (!listing.listed && listing.replaced) {
                FillZoneTree();
            }
        } else if (CurrentZone != nullptr && CurrentZone->ZoneName.compare(outcome->zone, Qt::CaseInsensitive) == 0) {
            ReloadSelectedZone();
        }
    }
}

// Once the thread is asked to stop, no further request of the pass is begun: the window is going away.
TDnsThread::RaisingLock::RaisingLock(TDnsThread& thread) : m_thread(thread), m_lock(thread.m_requestMutex) {}

TDnsThread::RaisingLock::~RaisingLock() {
    m_lock.unlock();
    m_thread.m_requestRaised.notify_all();
}

void TDnsThread::PauseBetweenPasses() {
    // A request raised during the pause ends it: a click is served at once instead of after the rest of the
    // pause. The stop request is looked at every few milliseconds, since Terminate() does not notify us.
    constexpr std::chrono::milliseconds StopCheck{20};
    const auto deadline = std::chrono::steady_clock::now() + PassPause;
    std::unique_lock lock(m_requestMutex);
    while (!Terminated() && !anyRequestPending()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        m_requestRaised.wait_until(lock, std::min(deadline, now + StopCheck));
    }
}

bool TDnsThread::anyRequestPending() const {
    return ConnectRequested || DisconnectRequested || ZoneSelectRequested || RecordSelectRequested ||
           !NewZoneName.isEmpty() || !ZoneToRemove.isEmpty() || !ZoneToSave.isEmpty() || !ZoneToExport.isEmpty() ||
           !ZoneToImport.isEmpty() || m_queued.anyPending() || !NewRecordName.isEmpty() || SaveRecordRequested ||
           RemoveRecordRequested || RefreshRequested;
}

void TDnsThread::clearRequest(bool& flag) {
    std::lock_guard lock(m_requestMutex);
    flag = false;
}

QString TDnsThread::takeRequest(QString& marker) {
    std::lock_guard lock(m_requestMutex);
    return std::exchange(marker, QString());
}

void TDnsThread::reportPassError(const std::exception_ptr& error) {
    StatusText = ErrorMessage::of(error);
    // Every pass serves requests of the user: what failed is what the user just asked for.
    IMainView::Problem problem{StatusText, std::exchange(m_refusedAdd, std::nullopt)};
    try {
        LogStatus();
        Synchronize([this, &problem] { m_view.showProblem(problem); });
    } catch (...) {
        // Stopping, or the window could not take the line: the loop goes on either way.
    }
}

const TDnsZone* TDnsThread::shownZone() const {
    return CurrentZone;
}

void TDnsThread::onMainThread(const std::function<void()>& fn) {
    Synchronize(fn);
}

void TDnsThread::logProblem(const QString& text) {
    logText(text);
    const IMainView::Problem problem{text, std::nullopt};
    Synchronize([this, &problem] { m_view.showProblem(problem); });
}

void TDnsThread::logText(const QString& text) {
    // What the server was seen to hold is in the journal before the line that says so: a client killed right
    // after it keeps the change on record.
    m_recorder.journalApplied();
    StatusText = text;
    LogStatus();
}

bool TDnsThread::connectedFor(const QString& requestWords) {
    if (!Dns.Connected) {
        logText(u"Try "_s + requestWords + u": Tool has been disconnected. Please try connect."_s);
    }
    return Dns.Connected;
}

// ---- Connection requests ----------------------------------------------------------------------------------

void TDnsThread::DoConnect() {
    QString server;
    QString port;
    QString password;
    {
        std::lock_guard lock(m_requestMutex);
        ConnectRequested = false;
        server = ConnServer;
        port = ConnPort;
        password = ConnPassword;
    }
    logText(u"Try connect to "_s + server + u":"_s + port);
    if (!Dns.Connect(server, port, password)) {
        ShowDisconnected();
        logText(Dns.LastMessage);
        return;
    }
    qint32 groupId = 0;
    {
        std::lock_guard lock(m_requestMutex);
        groupId = GroupId;
    }
    if (listZones(groupId).listed) {
        ShowConnected();
    } else {
        ShowDisconnected();
        logText(Dns.LastMessage);
    }
}

void TDnsThread::DoDisconnect() {
    QString server;
    {
        std::lock_guard lock(m_requestMutex);
        ConnectRequested = false;
        DisconnectRequested = false;
        server = ConnServer;
    }
    Dns.Disconnect();
    m_cancelCalls = false;
    ShowDisconnected();
    logText(u"Disconnected from "_s + server);
}

void TDnsThread::DoRefresh() {
    qint32 groupId = 0;
    {
        std::lock_guard lock(m_requestMutex);
        RefreshRequested = false;
        groupId = GroupId;
    }
    if (!connectedFor(u"refresh list zones"_s)) {
        return;
    }
    const ZoneListing listing = listZones(groupId);
    if (listing.listed) {
        return;
    }
    if (listing.replaced) {
        FillZoneTree();  // the query failed half-way: the tree follows what is left of the list
    }
    logText(Dns.LastMessage);
}

// Lists the zones of the group and, when that worked, shows them in a fresh tree.
TDnsThread::ZoneListing TDnsThread::listZones(qint32 groupId) {
    Dns.GroupId = groupId;
    const quint64 listBefore = Dns.ZoneListGeneration();
    ZoneListing listing;
    listing.listed = Dns.GetAllZone();
    listing.replaced = Dns.ZoneListGeneration() != listBefore;
    if (listing.replaced) {
        CurrentZone = nullptr;
    }
    if (listing.listed) {
        ReportConnectionEstablished();
        logText(u"Found zones: "_s + QString::number(Dns.Zones.count()));
        FillZoneTree();
    }
    return listing;
}

void TDnsThread::LogStatus() {
    Synchronize([this] { m_view.LogMsg(StatusText); });
}

void TDnsThread::ShowConnected() {
    Synchronize([this] { m_zonePanes.showConnected(Dns.Zones.count()); });
}

void TDnsThread::ShowDisconnected() {
    CurrentZone = nullptr;
    Synchronize([this] { m_zonePanes.showDisconnected(); });
}

// The values the connection works with, as the connection object holds them: not what the boxes hold by now. Told
// before the window shows the list, so that whoever sees the list may rely on the window knowing.
void TDnsThread::ReportConnectionEstablished() {
    Synchronize([this] { m_view.connectionEstablished(Dns.Server, Dns.Port, Dns.GroupId); });
}

void TDnsThread::FillZoneTree() {
    const QList<IMainView::ZoneNode> nodes = ZoneListPanes::nodesOf(Dns);
    // The zone list query freed every zone: no pane may keep showing their settings or records, and no node is
    // selected in the new tree.
    CurrentZone = nullptr;
    Synchronize([this, &nodes] { m_zonePanes.fill(nodes); });
}

// ---- Zone and record requests -----------------------------------------------------------------------------

void TDnsThread::DoSelectZone() {
    clearRequest(ZoneSelectRequested);
    if (!connectedFor(u"get zone"_s)) {
        return;
    }
    int position = -1;
    Synchronize([this, &position] { position = m_view.selectedZoneNode(); });
    TDnsZone* zone = zoneAtNode(position);
    if (zone == nullptr) {
        return;
    }
    try {
        zone->GetRecords();
    } catch (...) {
        m_writes.clearPanesIfShown(zone);  // the load freed the records the rows point to
        throw;
    }
    CurrentZone = zone;
    ShowZone();
    m_overwrites.checkZone(zone->ZoneName);
}

void TDnsThread::ShowZone() {
    if (CurrentZone == nullptr) {
        return;
    }
    // Built here while the worker owns the data; the main thread only hands the copies to the controls.
    const TDnsZone& zone = *CurrentZone;
    const IMainView::ZoneSettings settings = ZoneListPanes::settingsOf(zone);
    const IMainView::RecordRowList rows = RecordRows::ofZone(zone);
    Synchronize([this, &settings, &rows] {
        m_view.showZoneSettings(settings);
        m_view.setRecordRows(rows);
        m_editor.showNone(QString());
    });
}

// Runs on the main thread while the worker waits.
void TDnsThread::DoSelectRecord() {
    clearRequest(RecordSelectRequested);
    if (!connectedFor(u"get record info"_s)) {
        return;
    }
    // The rows show the records of CurrentZone: a record is looked for there only.
    const int index = CurrentZone != nullptr ? RecordIdIndex::find(*CurrentZone, m_view.selectedRecord()) : -1;
    if (index >= 0) {
        m_editor.show(*CurrentZone, index);
    }
}

void TDnsThread::DoCreateZone() {
    QString name;
    QString ip;
    quint64 serial = 0;
    {
        std::lock_guard lock(m_requestMutex);
        name = NewZoneName;
        ip = NewZoneIp;
        serial = m_newZoneSerial;
    }
    // The slot is cleared after the work, also when it fails; a request raised meanwhile stays pending.
    auto clearSlot = [this, serial] {
        std::lock_guard lock(m_requestMutex);
        if (m_newZoneSerial == serial) {
            NewZoneName.clear();
            NewZoneIp.clear();
        }
    };
    m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Create zone %1").arg(name));
    try {
        if (connectedFor(u"create zone"_s)) {
            if (Dns.CreateZone(name, ip)) {
                ShowZoneCreated(name);
            } else {
                logProblem(u"Error create zone: "_s + name + u". "_s + Dns.LastMessage);
            }
        }
    } catch (...) {
        clearSlot();
        throw;
    }
    clearSlot();
}

void TDnsThread::ShowZoneCreated(const QString& zoneName) {
    Synchronize([this, &zoneName] { m_zonePanes.appendZone(zoneName); });
}

void TDnsThread::DoRemoveZone() {
    const QString name = takeRequest(ZoneToRemove);
    if (!connectedFor(u"remove zone"_s)) {
        return;
    }
    m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Delete zone %1").arg(name));
    const int position = Dns.Zones.indexOfName(name);
    if (Dns.RemoveZone(name)) {
        CurrentZone = nullptr;  // the panes are emptied whichever zone they showed
        ShowZoneRemoved(position);
    } else {
        logProblem(u"Errror of remove zone: "_s + name + u". "_s + Dns.LastMessage);
    }
}

void TDnsThread::ShowZoneRemoved(int position) {
    Synchronize([this, position] { m_zonePanes.removeZone(position); });
}

void TDnsThread::DoSaveZone() {
    const QString name = takeRequest(ZoneToSave);
    if (!connectedFor(u"update zone"_s)) {
        return;
    }
    int position = -1;
    IMainView::ZoneEdits edits;
    Synchronize([this, &position, &edits] {
        position = m_view.selectedZoneNode();
        edits = m_view.zoneEdits();
    });
    TDnsZone* zone = zoneAtNode(position);
    // The boxes hold the settings of the zone shown; they are never written to another zone.
    if (zone == nullptr || !showsZone(zone)) {
        return;
    }
    m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Change the settings of zone %1").arg(name));
    m_writes.saveSettings(*zone, name, edits);
}

void TDnsThread::DoExportZone() {
    QString name;
    QString path;
    {
        std::lock_guard lock(m_requestMutex);
        name = ZoneToExport;
        path = ExportPath;
        ZoneToExport.clear();
    }
    if (!connectedFor(u"export zone"_s)) {
        return;
    }
    m_zoneFiles.exportZone(name, path);
}

void TDnsThread::DoImportZone() {
    QString name;
    QString path;
    {
        std::lock_guard lock(m_requestMutex);
        name = ZoneToImport;
        path = ImportPath;
        ZoneToImport.clear();
    }
    if (!connectedFor(u"import zone"_s)) {
        return;
    }
    m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Load the file %1 into zone %2").arg(path, name));
    const ZoneFileRequests::Loaded loaded = m_zoneFiles.importZone(name, path);
    if (loaded.zoneCreated) {
        ShowZoneCreated(loaded.zone->ZoneName);
    } else if (showsZone(loaded.zone)) {
        // The records shown are no longer the server's: the zone is shown again as the server holds it now.
        ReloadSelectedZone();
    }
}

void TDnsThread::DoCreateRecord() {
    QString name;
    QString type;
    TDataValues values;
    {
        std::lock_guard lock(m_requestMutex);
        name = NewRecordName;
        NewRecordName.clear();
        type = NewRecordType;
        values = NewRecordValues;
    }
    if (!connectedFor(u"create record"_s)) {
        return;
    }
    int position = -1;
    Synchronize([this, &position] { position = m_view.selectedZoneNode(); });
    TDnsZone* zone = zoneAtNode(position);
    if (zone == nullptr) {
        return;
    }
    bool created = false;
    m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Add record %1 %2").arg(name, type));
    try {
        created = zone->AddRecord(name, type, values);
    } catch (...) {
        m_refusedAdd = RecordDraft{name, type, values};  // offered again with the reason
        // The reload inside may have freed the records already; the zone is loaded again, so that the list shows
        // what the server holds rather than nothing.
        if (zone == CurrentZone) {
            m_writes.clearPanes();
            ReloadSelectedZone();
        }
        throw;
    }
    if (!created) {
        logProblem(u"Record can not be created in secondary zone "_s + zone->ZoneName);
        return;
    }
    m_writes.showAdded(*zone, name, type);
    ReloadSelectedZone();
}

void TDnsThread::ReloadSelectedZone() {
    Synchronize([this] { m_view.tvZonesClick(); });
}

void TDnsThread::DoSaveRecord() {
    clearRequest(SaveRecordRequested);
    RecordSaveEnd end;
    try {
        saveShownRecord(end);
    } catch (...) {
        reportRecordSaveEnd(end);
        throw;
    }
    reportRecordSaveEnd(end);
    if (end.saved && CurrentZone != nullptr) {
        m_writes.showSoaAsOnServer(*CurrentZone);
    }
}

void TDnsThread::saveShownRecord(RecordSaveEnd& end) {
    if (!connectedFor(u"save record"_s)) {
        return;
    }
    // The editors' values belong to the record they show: only that record, while highlighted, takes them.
    const HighlightedRecord highlighted = highlightedRecord(&end.edits);
    if (highlighted.index >= 0) {
        end.record = highlighted.id;
        m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Save record %1")
                                .arg(ChangeRecorder::recordWords(*highlighted.zone, highlighted.index)));
        end.saved = m_writes.save(*highlighted.zone, highlighted.index, end.edits);
    }
}

void TDnsThread::reportRecordSaveEnd(const RecordSaveEnd& end) {
    Synchronize([this, &end] { m_view.recordSaveFinished(end.record, end.saved, end.edits); });
}

void TDnsThread::DoRemoveRecord() {
    clearRequest(RemoveRecordRequested);
    if (!connectedFor(u"remove record"_s)) {
        return;
    }
    // Only the record that the editors show is removed, while it is highlighted.
    const HighlightedRecord highlighted = highlightedRecord(nullptr);
    if (highlighted.index >= 0) {
        const RecordId removed = highlighted.id;
        m_recorder.setWords(QCoreApplication::translate("TDnsThread", "Remove record %1")
                                .arg(ChangeRecorder::recordWords(*highlighted.zone, highlighted.index)));
        m_writes.remove(*highlighted.zone, highlighted.index, [this, removed] { ShowRecordRemoved(removed); });
    }
}

void TDnsThread::ShowRecordRemoved(RecordId record) {
    Synchronize([this, record] {
        m_view.removeRecordRow(record);
        m_editor.showNone(u" "_s);
    });
}

// ---- The zone the user sees ------------------------------------------------------------------------------------

TDnsZone* TDnsThread::zoneAtNode(int position) const {
    if (position < 0 || position >= Dns.Zones.count()) {
        return nullptr;
    }
    return Dns.Zones.at(position);
}

bool TDnsThread::showsZone(const TDnsZone* zone) const {
    return zone != nullptr && zone == CurrentZone;
}

// The record highlighted in the zone selected, with its position where the editors show it (else -1), and the
// editors' values where edits is given.
TDnsThread::HighlightedRecord TDnsThread::highlightedRecord(IMainView::RecordEdits* edits) {
    int position = -1;
    RecordId selected;
    Synchronize([this, &position, &selected, edits] {
        position = m_view.selectedZoneNode();
        selected = m_view.selectedRecord();
        if (edits != nullptr) {
            *edits = m_view.recordEdits();
        }
    });
    TDnsZone* zone = zoneAtNode(position);
    return HighlightedRecord{zone, selected, m_writes.shownRecordIn(zone, selected)};
}
