#include "TDnsThread.h"

#include "ConvertError.h"
#include "RecordIdIndex.h"
#include "RecordRows.h"
#include "model/TDnsRecord.h"
#include "model/TDnsZone.h"
#include "platform/ComError.h"
#include "platform/ComRuntime.h"
#include "platform/ThreadStop.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds PassPause{200};

QString errorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::ComError& e) {
        return e.message();
    } catch (const ConvertError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

}  // namespace

TDnsThread::TDnsThread(IMainView& view, bool createSuspended) : m_view(view), m_editor(view) {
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

void TDnsThread::QueueRecordCreate(const QString& name, const QString& type, const TDataValues& values) {
    const RaisingLock lock(*this);
    NewRecordType = type;
    NewRecordValues = values;
    NewRecordName = name;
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
        DoCreateZone();
    }
    if (isPending(ZoneToRemove)) {
        DoRemoveZone();
    }
    if (isPending(ZoneToSave)) {
        DoSaveZone();
    }
    if (isPending(ZoneToExport)) {
        DoExportZone();
    }
    if (isPending(ZoneToImport)) {
        DoImportZone();
    }
    if (isPending(NewRecordName)) {
        DoCreateRecord();
    }
    if (isPending(SaveRecordRequested)) {
        DoSaveRecord();
    }
    if (isPending(RemoveRecordRequested)) {
        DoRemoveRecord();
    }
    if (isPending(RefreshRequested)) {
        DoRefresh();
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
           !ZoneToImport.isEmpty() || !NewRecordName.isEmpty() || SaveRecordRequested || RemoveRecordRequested ||
           RefreshRequested;
}

bool TDnsThread::isPending(const bool& flag) {
    std::lock_guard lock(m_requestMutex);
    return flag && !Terminated();
}

bool TDnsThread::isPending(const QString& marker) {
    std::lock_guard lock(m_requestMutex);
    return !marker.isEmpty() && !Terminated();
}

void TDnsThread::reportPassError(const std::exception_ptr& error) {
    StatusText = errorMessage(error);
    // Every pass serves requests of the user: what failed is what the user just asked for.
    IMainView::Problem problem{StatusText, std::exchange(m_refusedAdd, std::nullopt)};
    try {
        LogStatus();
        Synchronize([this, &problem] { m_view.showProblem(problem); });
    } catch (...) {
        // Stopping, or the window could not take the line: the loop goes on either way.
    }
}

void TDnsThread::logProblem(const QString& text) {
    logText(text);
    const IMainView::Problem problem{text, std::nullopt};
    Synchronize([this, &problem] { m_view.showProblem(problem); });
}

void TDnsThread::logText(const QString& text) {
    StatusText = text;
    LogStatus();
}

void TDnsThread::logNotConnected(const QString& requestWords) {
    logText(u"Try "_s + requestWords + u": Tool has been disconnected. Please try connect."_s);
}

void TDnsThread::logSentAgain(const TDnsZone& zone, WriteKind kind) {
    const qint32 attempts = zone.WriteAttempts();
    if (attempts <= 1) {
        return;
    }
    logText(kind == WriteKind::Import
                ? QCoreApplication::translate(
                      "TDnsThread", "The server was busy; the import was tried again (%n attempts).", nullptr, attempts)
                : QCoreApplication::translate(
                      "TDnsThread", "The server was busy; the save was tried again (%n attempts).", nullptr, attempts));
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
    if (!Dns.Connected) {
        logNotConnected(u"refresh list zones"_s);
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
    Synchronize([this] {
        m_view.setBodyEnabled(true);
        m_view.setConnectionButtons(false, true);
        m_view.setStatusConnectCaption(u"   Connected   "_s);
        m_view.setStatusZonesCaption(u"   "_s + QString::number(Dns.Zones.count()) + u"   "_s);
    });
}

void TDnsThread::ShowDisconnected() {
    CurrentZone = nullptr;
    Synchronize([this] {
        m_view.setBodyEnabled(false);
        m_view.setConnectionButtons(true, false);
        m_view.setStatusConnectCaption(u"   Disconnected   "_s);
        m_view.setStatusZonesCaption(u"   0   "_s);
        m_view.setFieldRows({});
        m_editor.forget();
        m_view.setRecordRows({});
        m_view.setZoneNodes({});
    });
}

// The values the connection works with, as the connection object holds them: not what the boxes hold by now. Told
// before the window shows the list, so that whoever sees the list may rely on the window knowing.
void TDnsThread::ReportConnectionEstablished() {
    Synchronize([this] { m_view.connectionEstablished(Dns.Server, Dns.Port, Dns.GroupId); });
}

void TDnsThread::FillZoneTree() {
    QList<IMainView::ZoneNode> nodes;
    nodes.reserve(Dns.Zones.count());
    for (const auto& entry : Dns.Zones) {
        nodes.append(IMainView::ZoneNode{entry.object->ZoneName, entry.object->Secondary});
    }
    // The zone list query freed every zone: no pane may keep showing their settings or records, and no node is
    // selected in the new tree.
    CurrentZone = nullptr;
    Synchronize([this, &nodes] {
        m_view.setZoneNodes(nodes);
        m_view.setRecordRows({});
        m_editor.showNone(QString());
        showNoZone();
        showZoneCount();
    });
}

// ---- Zone and record requests -----------------------------------------------------------------------------

void TDnsThread::DoSelectZone() {
    {
        std::lock_guard lock(m_requestMutex);
        ZoneSelectRequested = false;
    }
    if (!Dns.Connected) {
        logNotConnected(u"get zone"_s);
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
        clearRecordPanesIfShown(zone);  // the load freed the records the rows point to
        throw;
    }
    CurrentZone = zone;
    ShowZone();
}

void TDnsThread::ShowZone() {
    if (CurrentZone == nullptr) {
        return;
    }
    // Built here while the worker owns the data; the main thread only hands the copies to the controls.
    const TDnsZone& zone = *CurrentZone;
    const IMainView::ZoneSettings settings{QString::number(zone.DefaultTtl), QString::number(zone.MinimumTtl),
                                           zone.Comments, zone.PrimaryIp, zone.Secondary ? u" YES "_s : u"no"_s};
    const IMainView::RecordRowList rows = RecordRows::ofZone(zone);
    Synchronize([this, &settings, &rows] {
        m_view.showZoneSettings(settings);
        m_view.setRecordRows(rows);
        m_editor.showNone(QString());
    });
}

// Runs on the main thread while the worker waits.
void TDnsThread::DoSelectRecord() {
    {
        std::lock_guard lock(m_requestMutex);
        RecordSelectRequested = false;
    }
    if (!Dns.Connected) {
        logNotConnected(u"get record info"_s);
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
    try {
        if (!Dns.Connected) {
            logNotConnected(u"create zone"_s);
        } else if (Dns.CreateZone(name, ip)) {
            ShowZoneCreated(name);
        } else {
            logProblem(u"Error create zone: "_s + name + u". "_s + Dns.LastMessage);
        }
    } catch (...) {
        clearSlot();
        throw;
    }
    clearSlot();
}

void TDnsThread::ShowZoneCreated(const QString& zoneName) {
    Synchronize([this, &zoneName] {
        m_view.appendZoneNode(IMainView::ZoneNode{zoneName, false});
        showZoneCount();
        m_view.selectZoneNode(m_view.zoneNodeCount() - 1);
        m_view.tvZonesClick();
    });
}

void TDnsThread::DoRemoveZone() {
    QString name;
    {
        std::lock_guard lock(m_requestMutex);
        name = ZoneToRemove;
        ZoneToRemove.clear();
    }
    if (!Dns.Connected) {
        logNotConnected(u"remove zone"_s);
        return;
    }
    const int position = Dns.Zones.indexOfName(name);
    if (Dns.RemoveZone(name)) {
        CurrentZone = nullptr;  // the panes are emptied whichever zone they showed
        ShowZoneRemoved(position);
    } else {
        logProblem(u"Errror of remove zone: "_s + name + u". "_s + Dns.LastMessage);
    }
}

void TDnsThread::ShowZoneRemoved(int position) {
    Synchronize([this, position] {
        if (position >= 0 && position < m_view.zoneNodeCount()) {
            m_view.removeZoneNode(position);
        }
        m_view.setRecordRows({});
        m_editor.showNone(QString());
        showNoZone();
        m_view.setStatusZonesCaption(QString::number(m_view.zoneNodeCount()));
    });
}

void TDnsThread::DoSaveZone() {
    QString name;
    {
        std::lock_guard lock(m_requestMutex);
        name = ZoneToSave;
        ZoneToSave.clear();
    }
    if (!Dns.Connected) {
        logNotConnected(u"update zone"_s);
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
    zone->ZoneState = TZoneState::Modified;
    zone->SetComments(edits.comments);
    zone->SetDefaultTtl(ConvertError::toInt32(edits.defaultTtl));
    zone->SetMinimumTtl(ConvertError::toInt32(edits.minimumTtl));
    if (zone->Save()) {
        showSavedRecords(*zone);
        showSoaAsOnServer(*zone);
        logSentAgain(*zone, WriteKind::Save);
        logText(u"Zone ["_s + name + u"] has been updated"_s);
    } else {
        logProblem(u"Error update zone: "_s + name + u"."_s + Dns.LastMessage);
    }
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
    if (!Dns.Connected) {
        logNotConnected(u"export zone"_s);
        return;
    }
    const int position = Dns.Zones.indexOfName(name);
    if (position < 0) {
        return;
    }
    const api::MasterFile file = Dns.Zones.at(position)->ExportMasterFile();
    // Written whole or not at all: a failed write leaves a file that was there as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size() || !out.commit()) {
        logProblem(u"Error export zone: "_s + name + u". Unable to write "_s + path + u": "_s + out.errorString());
        return;
    }
    QString done = u"Zone ["_s + name + u"] has been exported to "_s + path + u": "_s + QString::number(file.records) +
                   u" records"_s;
    if (file.disabled > 0) {
        done += u", "_s + QString::number(file.disabled) + u" disabled ones commented out"_s;
    }
    logText(done);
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
    if (!Dns.Connected) {
        logNotConnected(u"import zone"_s);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logProblem(u"Error import zone: "_s + name + u". Unable to read "_s + path + u": "_s + file.errorString());
        return;
    }
    const QByteArray fileText = file.readAll();
    try {
        const int position = Dns.Zones.indexOfName(name);
        if (position < 0) {
            createZoneFromFile(name, path, fileText);
        } else {
            importIntoZone(*Dns.Zones.at(position), path, fileText);
        }
    } catch (const platform::ComError& error) {
        logProblem(u"Error import zone: "_s + name + u". "_s + error.message());
    }
}

void TDnsThread::importIntoZone(TDnsZone& zone, const QString& path, const QByteArray& fileText) {
    const api::ImportPreview preview = zone.PreviewImport(fileText);
    bool removeMissing = false;
    bool confirmed = false;
    Synchronize(
        [this, &preview, &removeMissing, &confirmed] { confirmed = m_view.confirmImport(preview, removeMissing); });
    if (!confirmed) {
        logText(u"Import of "_s + path + u" into zone ["_s + zone.ZoneName + u"] cancelled: nothing was changed"_s);
        return;
    }
    zone.ApplyImport(preview, removeMissing);
    logSentAgain(zone, WriteKind::Import);
    const qint32 removed = removeMissing ? preview.count(api::ImportChange::Kind::Remove) : 0;
    logText(u"Zone ["_s + zone.ZoneName + u"] has been loaded from "_s + path + u": "_s +
            QString::number(preview.count(api::ImportChange::Kind::Add)) + u" RRsets added, "_s +
            QString::number(preview.count(api::ImportChange::Kind::Replace)) + u" changed, "_s +
            QString::number(removed) + u" removed"_s);
    // The records shown are no longer the server's: the zone is shown again as the server holds it now.
    if (showsZone(&zone)) {
        ReloadSelectedZone();
    }
}

void TDnsThread::createZoneFromFile(const QString& name, const QString& path, const QByteArray& fileText) {
    bool confirmed = false;
    Synchronize([this, &name, &path, &confirmed] { confirmed = m_view.confirmZoneFromFile(name, path); });
    if (!confirmed) {
        return;
    }
    if (Dns.CreateZoneFromFile(name, fileText)) {
        logText(u"Zone ["_s + name + u"] has been created from "_s + path);
        ShowZoneCreated(Dns.Zones.at(Dns.Zones.count() - 1)->ZoneName);
    } else {
        logProblem(u"Error create zone: "_s + name + u". "_s + Dns.LastMessage);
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
    if (!Dns.Connected) {
        logNotConnected(u"create record"_s);
        return;
    }
    int position = -1;
    Synchronize([this, &position] { position = m_view.selectedZoneNode(); });
    TDnsZone* zone = zoneAtNode(position);
    if (zone == nullptr) {
        return;
    }
    bool created = false;
    try {
        created = zone->AddRecord(name, type, values);
    } catch (...) {
        m_refusedAdd = RecordDraft{name, type, values};  // offered again with the reason
        // The reload inside may have freed the records already; the zone is loaded again, so that the list shows
        // what the server holds rather than nothing.
        if (zone == CurrentZone) {
            clearRecordPanes();
            ReloadSelectedZone();
        }
        throw;
    }
    if (!created) {
        logProblem(u"Record can not be created in secondary zone "_s + zone->ZoneName);
        return;
    }
    const TDnsRecord* added = zone->AddedRecord();
    const IMainView::RecordRow addedRow = added != nullptr ? RecordRows::of(*added) : IMainView::RecordRow{};
    clearRecordPanesIfShown(zone);  // reloaded: every earlier record is gone
    logSentAgain(*zone, WriteKind::Save);
    const QString record = u"Record ["_s + name + u"("_s + type + u")"_s + u"] in zone "_s + zone->ZoneName;
    if (added == nullptr) {
        logText(record + u" already exists; nothing was changed"_s);
    } else {
        logText(record + u" has been created"_s);
        Synchronize([this, &addedRow] { m_view.highlightWhenListed(addedRow); });
    }
    ReloadSelectedZone();
}

void TDnsThread::ReloadSelectedZone() {
    Synchronize([this] { m_view.tvZonesClick(); });
}

void TDnsThread::DoSaveRecord() {
    {
        std::lock_guard lock(m_requestMutex);
        SaveRecordRequested = false;
    }
    RecordSaveEnd end;
    try {
        saveShownRecord(end);
    } catch (...) {
        reportRecordSaveEnd(end);
        throw;
    }
    reportRecordSaveEnd(end);
    if (end.saved && CurrentZone != nullptr) {
        showSoaAsOnServer(*CurrentZone);
    }
}

void TDnsThread::saveShownRecord(RecordSaveEnd& end) {
    if (!Dns.Connected) {
        logNotConnected(u"save record"_s);
        return;
    }
    int position = -1;
    RecordId selected;
    Synchronize([this, &position, &selected, &end] {
        position = m_view.selectedZoneNode();
        selected = m_view.selectedRecord();
        end.edits = m_view.recordEdits();
    });
    // The editors' values belong to the record they show: only that record, while highlighted, takes them, and
    // only while the selected zone still holds it.
    TDnsZone* zone = zoneAtNode(position);
    const int index = shownRecordIn(zone, selected);
    if (index < 0) {
        return;
    }
    TDnsRecord* record = zone->Records.at(index);
    end.record = selected;
    zone->ZoneState = TZoneState::Modified;
    RecordEditor::apply(end.edits, *record);
    const qint32 sharing = record->TtlChanged() ? RecordEditor::rrsetSize(*zone, index) : 1;
    const QString ttl = QString::number(record->Ttl);
    const QString rrsetType = record->RecordType;
    const QString rrsetName = record->RecordName;
    if (zone->Save()) {
        end.saved = true;
        showSavedRecords(*zone);
        logSentAgain(*zone, WriteKind::Save);
        logText(u"Record has been saved."_s);
        if (sharing > 1) {
            logText(QCoreApplication::translate("TDnsThread", "The TTL %1 now holds for all %2 %3 records of %4.")
                        .arg(ttl, QString::number(sharing), rrsetType, rrsetName));
        }
    } else {
        logProblem(u"Record can not be saved in secondary zone "_s + zone->ZoneName);
    }
}

void TDnsThread::reportRecordSaveEnd(const RecordSaveEnd& end) {
    Synchronize([this, &end] { m_view.recordSaveFinished(end.record, end.saved, end.edits); });
}

void TDnsThread::DoRemoveRecord() {
    {
        std::lock_guard lock(m_requestMutex);
        RemoveRecordRequested = false;
    }
    if (!Dns.Connected) {
        logNotConnected(u"remove record"_s);
        return;
    }
    int position = -1;
    RecordId selected;
    Synchronize([this, &position, &selected] {
        position = m_view.selectedZoneNode();
        selected = m_view.selectedRecord();
    });
    // Only the record that the editors show is removed, while it is highlighted.
    TDnsZone* zone = zoneAtNode(position);
    const int index = shownRecordIn(zone, selected);
    if (index < 0) {
        return;
    }
    TDnsRecord* record = zone->Records.at(index);
    zone->ZoneState = TZoneState::Modified;
    record->RecordState = TRecordState::Deleted;
    if (zone->Save()) {
        ShowRecordRemoved(selected);
        if (zone->SaveDroppedRecords(record)) {  // compared with the records the save dropped, not followed
            clearRecordPanesIfShown(zone);
        } else {
            showRows(*zone, zone->RecordsWrittenBySave());  // the SOA, whose serial the removal raised
        }
        logSentAgain(*zone, WriteKind::Save);
        logText(u"Record has been removed."_s);
    } else {
        logProblem(u"Record can not be removed from secondary zone "_s + zone->ZoneName);
    }
}

void TDnsThread::ShowRecordRemoved(RecordId record) {
    Synchronize([this, record] {
        m_view.removeRecordRow(record);
        m_editor.showNone(u" "_s);
    });
}

// ---- Freed-record safety ----------------------------------------------------------------------------------

TDnsZone* TDnsThread::zoneAtNode(int position) const {
    if (position < 0 || position >= Dns.Zones.count()) {
        return nullptr;
    }
    return Dns.Zones.at(position);
}

void TDnsThread::clearRecordPanes() {
    Synchronize([this] {
        m_view.setRecordRows({});
        m_editor.showNone(QString());
    });
}

void TDnsThread::clearRecordPanesIfShown(const TDnsZone* zone) {
    if (zone == CurrentZone) {
        clearRecordPanes();
    }
}

// ---- Acting on what the user sees -------------------------------------------------------------------------

bool TDnsThread::showsZone(const TDnsZone* zone) const {
    return zone != nullptr && zone == CurrentZone;
}

// The position in zone of the record that the editors show, as long as zone is the zone shown; else -1.
int TDnsThread::shownRecordIn(const TDnsZone* zone, RecordId selected) const {
    return showsZone(zone) && m_editor.shows(selected) ? RecordIdIndex::find(*zone, selected) : -1;
}

void TDnsThread::showNoZone() {
    m_view.showZoneSettings(IMainView::ZoneSettings{QString(), QString(), QString(), QString(), u"..."_s});
}

void TDnsThread::showZoneCount() {
    m_view.setStatusZonesCaption(u"   "_s + QString::number(m_view.zoneNodeCount()) + u"   "_s);
}

// After a committed save of zone. Where it dropped records, their rows point to freed records and the panes are
// emptied; else the rows of the records it wrote show them as saved, as long as the list shows their zone.
void TDnsThread::showSavedRecords(const TDnsZone& zone) {
    if (zone.SaveDroppedRecords()) {
        clearRecordPanesIfShown(&zone);
        return;
    }
    showRows(zone, zone.RecordsWrittenBySave());
}

void TDnsThread::showRows(const TDnsZone& zone, const QList<const TDnsRecord*>& records) {
    if (!showsZone(&zone) || records.isEmpty()) {
        return;
    }
    const QList<IMainView::RecordRow> rows = RecordRows::of(records);
    Synchronize([this, &rows] { m_view.updateRecordRows(rows); });
}

// A save raises the serial: an SOA in the editors shows the server's, unless the user is typing there.
void TDnsThread::showSoaAsOnServer(const TDnsZone& zone) {
    const TDnsRecord* shown = showsZone(&zone) ? m_editor.shownAmong(zone.RecordsWrittenBySave()) : nullptr;
    if (shown == nullptr || shown->RecordType != u"SOA"_s) {
        return;
    }
    const RecordId record = shown->Id();
    const IMainView::RecordEdits onServer = RecordEditor::valuesOf(*shown);
    Synchronize([this, record, &onServer] { m_view.showRecordAsOnServer(record, onServer); });
}
