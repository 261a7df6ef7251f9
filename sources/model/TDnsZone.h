#pragma once

#include "model/NamedObjectList.h"
#include "model/RecordValues.h"
#include "model/TDataValues.h"
#include "model/TDnsRecord.h"

#include <QList>
#include <QString>

#include "api/ApiError.h"
#include "api/ApiTypes.h"
#include "api/BatchTypes.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace api {
class TConnection;
class _Zone;
class _Record;
}  // namespace api

enum class TZoneState : quint8 {
    Listed = 0,
    Created = 1,
    Modified = 2,
    Saved = 3,
};

// A zone of the server with its settings and, once loaded, its records. Used on the worker thread only.
class TDnsZone {
public:
    TDnsZone() = default;
    TDnsZone(const TDnsZone&) = delete;
    TDnsZone& operator=(const TDnsZone&) = delete;
    ~TDnsZone();

    api::TConnection* Connection = nullptr;  // borrowed from the connection object
    QString ZoneName;
    qint32 DefaultTtl = 86400;
    qint32 MinimumTtl = 3600;
    QString Comments;
    QString NameServer;
    QString Hostmaster;
    QString PrimaryIp;
    bool Secondary = false;
    // Whether the server signs the zone, and its NSEC3 parameters (empty for NSEC), as last read: from the zone list,
    // then with the zone, and after each change of its signing.
    bool Dnssec = false;
    QString Nsec3Param;
    TZoneState ZoneState = TZoneState::Listed;
    NamedObjectList<TDnsRecord, &TDnsRecord::RecordName> Records;

    void SetZoneName(const QString& name);
    void SetDefaultTtl(qint32 ttl);
    void SetMinimumTtl(qint32 ttl);
    void SetComments(const QString& comments);
    void SetNameServer(const QString& nameServer);
    void SetHostmaster(const QString& hostmaster);
    void SetPrimaryIp(const QString& primaryIp);  // the one setter that leaves ZoneState alone
    void SetSecondary(bool secondary);

    // Reloads settings and records from the server; component errors pass to the caller.
    bool GetRecords();
    // The zone as the server holds it now, as a master file; component errors pass to the caller. Reads the server
    // afresh and leaves Records alone.
    api::MasterFile ExportMasterFile();
    // What loading a master file would change, and the change itself; both throw api::ApiError with the reason.
    api::ImportPreview PreviewImport(const QByteArray& fileText);
    void ApplyImport(const api::ImportPreview& preview, bool removeMissing);
    // A change of many records at once: the batch of these records (the SOA left out, as it never belongs to one),
    // what it would change on the server, and the change itself. Both server calls throw api::ApiError with the
    // reason. After ApplyBatch the records follow what the server holds now, without a reload: the TTL of every
    // record of a changed RRset, the records of the batch out of service, back in it, or dropped (and freed); those
    // that changed, the SOA among them when its serial moved, are RecordsWrittenBySave.
    api::RecordBatch BatchOf(api::RecordBatch::Action action, qint32 ttl,
                             const QList<const TDnsRecord*>& records) const;
    api::BatchPreview PreviewBatch(const api::RecordBatch& batch);
    void ApplyBatch(const api::BatchPreview& preview, const QList<const TDnsRecord*>& records);
    // Creates a record on the server and reloads; false for a secondary zone. host is relative to the zone, "" or
    // "@" for the apex, or absolute with its final dot (RecordOwnerName::join).
    bool AddRecord(const QString& host, const QString& recordType, const TDataValues& values);
    // After AddRecord: the record it added, among the reloaded Records; nullptr when the server held the same record
    // already, so that nothing was sent (its records of that name and type are a set).
    const TDnsRecord* AddedRecord() const { return m_addedRecord; }
    // Writes the settings and every pending record change; false for a secondary zone.
    bool Save();
    void ApplyRecordChange(const std::shared_ptr<api::_Zone>& zone, TDnsRecord& record);
    void ClearRecords();

    // What the last committed save did with the records. The ones it wrote, as Records holds them now (until the
    // records change again); none after a failed save.
    const QList<const TDnsRecord*>& RecordsWrittenBySave() const { return m_writtenBySave; }
    // Whether it dropped (and freed) records marked deleted, apart from the one given.
    bool SaveDroppedRecords(const TDnsRecord* apart = nullptr) const;
    // How many times the last save, record creation or import that succeeded sent its write: more than 1 where the
    // server was busy and the write was sent again; 0 after a failure or when nothing was sent.
    qint32 WriteAttempts() const { return m_writeAttempts; }

private:
    struct Settings {
        qint32 defaultTtl = 0;
        qint32 minimumTtl = 0;
        QString comments;
        QString nameServer;
        QString hostmaster;
        bool operator==(const Settings&) const = default;
    };

    // The borrowed connection; throws api::ApiError when none was given.
    api::TConnection& connection() const;
    // Saves what was changed in the zone object, and notes how often the write went out.
    void updateOnServer(const std::shared_ptr<api::_Zone>& zone);
    static std::unique_ptr<TDnsRecord> loadRecord(api::_Zone& zone, qint32 index);
    Settings currentSettings() const;
    // Writes the settings the user changed since they were read; the others stay as the server holds them.
    void putChangedSettings(api::_Zone& zone) const;
    // After a committed save: modified records are saved, deleted ones dropped, positions renumbered.
    void settleRecords();
    // After a failed save: a change the server refused, or one made on data changed elsewhere, would fail again
    // and block every later save, so it is dropped (a change that may be on the server already stays, unless it
    // is the one found changed); any other change stays to be sent again.
    void settleFailedSave(api::ApiError::Outcome outcome);
    // The server keeps one TTL and one comment for all records of a name and type: what a save wrote for one
    // record holds for the others too.
    void shareWrittenRRsetSettings();
    // Every save that changes the zone raises its serial on the server: the SOA record follows it, and counts as
    // written by the save when it moved.
    void followServerSoa(api::_Zone& zone);
    void followBatch(const api::BatchPreview& preview, const QList<const TDnsRecord*>& records);
    // An SOA record marked deleted: never removed on the server, so it stays in the list.
    static bool isKeptSoa(const TDnsRecord& record);
    [[noreturn]] void throwChangedOnServer(TDnsRecord& record);
    static RecordValues valuesOf(api::_Record& record);
    // The data texts of the loaded records of this owner name (any letter case) and type.
    QList<QStringList> dataOfRRset(const QString& fullName, const QString& recordType) const;

    std::optional<Settings> m_settingsOnServer;  // as last read or saved
    const TDnsRecord* m_addedRecord = nullptr;   // by the last AddRecord, in Records
    // The records written by the running save, with the server's handle of each.
    std::vector<std::pair<TDnsRecord*, std::shared_ptr<api::_Record>>> m_written;
    TDnsRecord* m_changedOnServer = nullptr;  // the record the running save found changed elsewhere
    QList<const TDnsRecord*> m_writtenBySave;
    QList<const TDnsRecord*> m_droppedBySave;  // freed: compared, never followed
    qint32 m_writeAttempts = 0;
};
