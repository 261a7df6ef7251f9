#pragma once

#include "FakeContent.h"
#include "api/ApiError.h"
#include "api/Interfaces.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class FakeState;

// An in-memory stand-in for the server management API component that behaves like a small server and records
// every call in order as text, e.g. "GetZone(example.com)", "Add(www.example.com,A,1.2.3.4,,,,,)",
// "SetValues(a,b,c,d,e,f,g)", "UpdateZone(-1)", "put_Comments(x)". Getters are recorded too; writes() keeps only
// the calls that change something. A failing call is recorded before it throws.
//
// Server behaviour, as the component shows its server (tst_componentcontract holds both to the same table):
// GetZone hands out a private snapshot of the zone; puts, Add, Remove and SetValues change only that snapshot;
// UpdateZone writes what the client changed in it onto the zone as stored now (a snapshot from NewZone creates the
// zone, in the group last listed): a record changed elsewhere meanwhile fails the save (Conflict), changes of
// others to other records stay. Zone objects list the apex SOA first, then in DNS order; TTL and comment belong
// to the RRset; a removal keeps the positions as read until UpdateZone, which closes the gap on the server.
// Names are matched ignoring letter case. A zone's DNSSEC: see FakeDnssecRules. Saves, batches, zones made and
// deleted are told by TakeAppliedChanges (not logged as a call); ReadRRsets and WriteRRsets: see FakeChangeRules.
//
// Thread-safe: every call and every accessor takes one mutex.
class FakeComponent : public api::_Connection {
public:
    FakeComponent();
    ~FakeComponent() override;

    // Registers a new fake as the running object of api::CLASS_Connection.
    static std::shared_ptr<FakeComponent> install();
    static void uninstall();

    // _Connection
    void InitConnection(const QString& server, qint32 port, const QString& password) override;
    std::shared_ptr<api::_Zone> NewZone(const QString& name, const QString& nameServer,
                                        const QString& hostmaster) override;
    std::shared_ptr<api::_Zone> GetZone(const QString& name) override;
    void NewZoneFromFile(const QString& name, const QByteArray& fileText) override;
    std::shared_ptr<api::_ZoneList> GetZoneList(qint32 groupId) override;
    void DeleteZone(const QString& name) override;
    void UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 mode) override;
    // A zone's DNSSEC (FakeZoneDnssecObject): keys with ids unique across zones, DS texts like the server's.
    std::shared_ptr<api::_ZoneDnssec> GetZoneDnssec(const QString& name) override;
    std::vector<api::AppliedChange> TakeAppliedChanges() override;
    std::vector<api::RRsetState> ReadRRsets(const QString& zone,
                                            const std::vector<std::pair<QString, QString>>& nameAndType) override;
    api::RRsetWriteResult WriteRRsets(const QString& zone, const std::vector<api::RRsetWrite>& writes,
                                      const std::vector<api::SettingWrite>& settings, ZoneFate fate) override;
    api::SearchResult Search(const api::SearchQuery& query) override;
    api::SearchResult FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) override;

    // Seeding; none of these is recorded. A primary zone gets "ns1." + name and "hostmaster@" + name.
    void addZone(const QString& name, qint32 group = 0, bool secondary = false, const QString& primaryIp = {});
    // Adds the SOA and apex NS records that a newly created zone has.
    void addSoaAndNs(const QString& zone);
    void addRecord(const QString& zone, const QString& name, const QString& type, qint32 ttl, const QString& comment,
                   const QStringList& values);
    void setZoneComments(const QString& zone, const QString& comments);
    // A zone signed elsewhere, whose signatures the server only serves.
    void setZonePresigned(const QString& zone, bool presigned);
    void setZoneTtls(const QString& zone, qint32 defaultTtl, qint32 minimumTtl);
    void setZoneServerNames(const QString& zone, const QString& nameServer, const QString& hostmaster);
    // What zone objects answer to get_WriteAttempts after a save that wrote something (1 unless set): more stands
    // for a busy server. A save that had nothing to write answers 0.
    void setWriteAttempts(qint32 attempts);

    // Failures: operation is a method name ("UpdateZone", "get_Item") or one qualified by its interface
    // ("Connection", "ZoneList", "ZoneListItem", "Zone", "RecordList", "Record", "RecordData"), e.g.
    // "RecordList.get_Item"; "*" is every call. Each throws api::ApiError(message, kind).
    void failNext(const QString& operation, const QString& message,
                  api::ApiError::Kind kind = api::ApiError::Kind::Failed);
    void failAlways(const QString& operation, const QString& message);
    // The next passingCalls matching calls succeed, the one after throws (once).
    void failAfter(const QString& operation, int passingCalls, const QString& message);
    void clearFailures();
    // Matching calls sleep this long (without holding the fake's lock) before they act; 0 removes the delay.
    void setDelay(const QString& operation, int milliseconds);

    // Call log.
    QStringList calls() const;
    QStringList writes() const;
    // Each call prefixed by the object it was made on, e.g. "Record(example.com#2).put_Comments(x)".
    QStringList detailedCalls() const;
    // How many recorded calls begin with prefix, e.g. "UpdateZone(" or "GetZoneList(".
    int countCalls(const QString& prefix) const;
    void clearCalls();

    // Server state.
    QStringList zoneNames() const;
    std::optional<FakeZoneContent> zone(const QString& name) const;
    std::vector<FakeRecordContent> records(const QString& zone) const;
    // The zone's DNSSEC as get_State would tell it; none for a missing zone.
    std::optional<api::ZoneDnssec> dnssec(const QString& zone) const;
    int initCount() const;
    QString initServer() const;
    qint32 initPort() const;
    QString initPassword() const;

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text, bool isWrite);
    static QString missingZoneMessage(const QString& name);
    FakeZoneContent& seededZone(const QString& name);

    std::shared_ptr<FakeState> m_state;
};
