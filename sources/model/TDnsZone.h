#pragma once

#include "NamedObjectList.h"
#include "TDataValues.h"
#include "TDnsRecord.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace api {
class TConnection;
class _Zone;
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
    TZoneState ZoneState = TZoneState::Listed;
    NamedObjectList<TDnsRecord> Records;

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
    // Creates a record on the server and reloads; false for a secondary zone.
    bool AddRecord(const QString& host, const QString& recordType, const TDataValues& values);
    // Writes the settings and every pending record change; false for a secondary zone.
    bool Save();
    void ApplyRecordChange(const std::shared_ptr<api::_Zone>& zone, TDnsRecord& record);
    void ClearRecords();

private:
    // The borrowed connection; throws api::ApiError when none was given.
    api::TConnection& connection() const;
    static std::unique_ptr<TDnsRecord> loadRecord(api::_Zone& zone, qint32 index);
    // After a committed save: modified records are saved, deleted ones dropped, positions renumbered.
    void settleRecords();
    // The server keeps one TTL and one comment for all records of a name and type: what a save wrote for one
    // record holds for the others too.
    void shareWrittenRRsetSettings();
    // An SOA record marked deleted: never removed on the server, so it stays in the list.
    static bool isKeptSoa(const TDnsRecord& record);
    // Where the zone object holds the record: at ServerIndex while the zone reads as when it was last loaded or
    // saved, else where its name, type and data as last read are found. Throws api::ApiError when it is gone.
    static qint32 positionOnServer(api::_Zone& zone, const TDnsRecord& record);
    static qint32 findOnServer(api::_Zone& zone, const TDnsRecord& record);  // -1 when gone
    // The data to remove the record by: the data the server holds for it, whatever was edited since.
    static TDataValues removalValues(api::_Zone& zone, const TDnsRecord& record);
    static bool holdsRecord(api::_Zone& zone, qint32 index, const TDnsRecord& record);
    static TDataValues valuesAt(api::_Zone& zone, qint32 index);

    // The data (digest) each record written by the running save holds on the server once the save succeeds.
    std::vector<std::pair<TDnsRecord*, size_t>> m_valuesSent;
};
