#pragma once

#include "api/ApiTypes.h"
#include "api/BatchTypes.h"
#include "api/ChangeTypes.h"
#include "api/DnssecTypes.h"
#include "api/SearchTypes.h"
#include "platform/ComObject.h"

#include <QString>

#include <memory>
#include <optional>

// The interfaces of the server management API component, as far as the client calls them.
// Out arguments are return values; every failure is thrown as api::ApiError.
// Objects handed out stay valid as long as the caller holds them.

namespace api {

class _RecordData : public platform::ComObject {
public:
    virtual qint32 get_Count() = 0;
    virtual QString get_Value(qint32 index) = 0;
    virtual void SetValues(const AllSevenValues& values) = 0;
};

class _Record : public platform::ComObject {
public:
    virtual std::shared_ptr<_RecordData> get_Data() = 0;
    virtual QString get_Comments() = 0;
    virtual void put_Comments(const QString& comments) = 0;
    virtual QString get_Name() = 0;  // full name, without the trailing dot
    virtual qint32 get_Ttl() = 0;
    virtual void put_Ttl(qint32 ttl) = 0;
    virtual QString get_Type() = 0;  // mnemonic
    // Out of service: the server keeps the record but does not serve it.
    virtual ComBool get_Disabled() = 0;
    virtual void put_Disabled(ComBool disabled) = 0;
};

class _RecordList : public platform::ComObject {
public:
    virtual std::shared_ptr<_Record> get_Item(qint32 index) = 0;
    virtual std::shared_ptr<_Record> Add(const QString& name, const QString& type, const FirstSixValues& values) = 0;
    virtual qint32 get_Count() = 0;
    virtual void Remove(const QString& name, const QString& type, const FirstSixValues& values) = 0;
    // The record of this name and type whose data texts are these (as the component lists them; empty texts past
    // the type's fields), looked up on the server as it is now; null when it holds no such record. Needs no
    // listing of the whole zone.
    virtual std::shared_ptr<_Record> Find(const QString& name, const QString& type, const AllSevenValues& values) = 0;
};

class _Zone : public platform::ComObject {
public:
    virtual std::shared_ptr<_RecordList> get_Records() = 0;
    virtual QString get_Name() = 0;
    virtual QString get_NameServer() = 0;
    virtual void put_NameServer(const QString& nameServer) = 0;
    virtual QString get_Hostmaster() = 0;  // an e-mail address
    virtual void put_Hostmaster(const QString& hostmaster) = 0;
    virtual QString get_Comments() = 0;
    virtual void put_Comments(const QString& comments) = 0;
    virtual qint32 get_MinimumTtl() = 0;
    virtual void put_MinimumTtl(qint32 ttl) = 0;
    virtual qint32 get_DefaultTtl() = 0;
    virtual void put_DefaultTtl(qint32 ttl) = 0;
    virtual QString get_PrimaryIp() = 0;  // empty unless secondary
    // Whether the server signs the zone, and its NSEC3 parameters (empty for NSEC), as read with the zone.
    virtual ComBool get_Dnssec() = 0;
    virtual QString get_Nsec3Param() = 0;
    // The whole zone as the server holds it now, as a master file.
    virtual MasterFile ExportMasterFile() = 0;
    // What loading this master file (UTF-8) into the zone would change, against the zone as the server holds it
    // now. Throws with the line and the reason when the file does not parse, and when it cannot go into the zone
    // (a name outside it, a CNAME beside other data). Sends nothing.
    virtual ImportPreview PreviewImport(const QByteArray& fileText) = 0;
    // Applies a preview in one request, all or nothing, removals only when asked; throws, changing nothing, when
    // the zone has changed on the server since the preview. Done only once the server is seen to hold the file.
    virtual void ApplyImport(const ImportPreview& preview, ComBool removeMissing) = 0;
    // What the batch would change, RRset by RRset, against the zone as the server holds it now. Sends nothing.
    // Throws when a record of the batch is not on the server, or the batch names the SOA.
    virtual BatchPreview PreviewBatch(const RecordBatch& batch) = 0;
    // Applies a preview in one request, all or nothing. Throws with Outcome::Conflict, changing nothing, when any
    // RRset of it is no longer as the preview saw it (the message names each such RRset). Done only once the server
    // is seen to hold the change.
    virtual void ApplyBatch(const BatchPreview& preview) = 0;
    // How many times the last save of this zone object (UpdateZone) or its last ApplyImport sent its write: 1, or
    // more where the server was busy, failed the write and held none of it, so that it was sent again; 0 when
    // nothing was sent.
    virtual qint32 get_WriteAttempts() = 0;
};

class _ZoneListItem : public platform::ComObject {
public:
    virtual QString get_PrimaryIp() = 0;
    virtual ComBool get_Secondary() = 0;
    virtual QString get_Name() = 0;
    virtual ComBool get_Dnssec() = 0;  // the server signs the zone, as the zone list said
};

// The DNSSEC keys and signing of one zone. Every change reads what it touches just before it writes and refuses
// with Outcome::Conflict, changing nothing, when the server no longer holds what the caller saw (asSeen); it
// returns only once the server is seen to hold the change. A change that needs several requests undoes what it
// did when a later one fails, so that nothing is left half done; a secondary zone refuses every change.
class _ZoneDnssec : public platform::ComObject {
public:
    virtual QString get_Name() = 0;
    // The zone's signing and keys as the server holds them now (read at each call).
    virtual ZoneDnssec get_State() = 0;
    // Makes or imports a key; returns it as the server holds it.
    virtual CryptoKey AddKey(const NewCryptoKey& key) = 0;
    virtual void SetKeyFlags(const CryptoKey& asSeen, ComBool active, ComBool published) = 0;
    virtual void RemoveKey(const CryptoKey& asSeen) = 0;
    // Signs an unsigned zone: makes its keys, sets NSEC or NSEC3, and rectifies it. Returns the new state.
    virtual ZoneDnssec Sign(const SigningPlan& plan) = 0;
    // Removes every key and the NSEC3 settings; the zone is then served without DNSSEC records.
    virtual void Unsign(const ZoneDnssec& asSeen) = 0;
    // Switches between NSEC (empty nsec3param) and NSEC3, and rectifies the zone.
    virtual void SetNsec(const ZoneDnssec& asSeen, const QString& nsec3param, ComBool narrow) = 0;
    virtual void Rectify() = 0;
    // The DS records for this zone in the closest enclosing zone on the same server (read now).
    virtual ParentDs get_ParentDs() = 0;
};

class _ZoneList : public platform::ComObject {
public:
    virtual qint32 get_Count() = 0;
    virtual std::shared_ptr<_ZoneListItem> get_Item(qint32 index) = 0;
};

class _Connection : public platform::ComObject {
public:
    virtual void InitConnection(const QString& server, qint32 port, const QString& password) = 0;
    virtual std::shared_ptr<_Zone> NewZone(const QString& name, const QString& nameServer,
                                           const QString& hostmaster) = 0;
    virtual std::shared_ptr<_Zone> GetZone(const QString& name) = 0;
    // Creates the zone, with the records of this master file (UTF-8), in one request, in the group last listed.
    // Throws, creating nothing, when the file does not parse, lacks the zone's SOA, or cannot go into the zone.
    virtual void NewZoneFromFile(const QString& name, const QByteArray& fileText) = 0;
    virtual std::shared_ptr<_ZoneList> GetZoneList(qint32 groupId) = 0;
    virtual void DeleteZone(const QString& name) = 0;
    virtual void UpdateZone(const std::shared_ptr<_Zone>& zone, qint32 mode) = 0;
    // Searches the server's zones (read at each call).
    virtual SearchResult Search(const SearchQuery& query) = 0;
    // The A and AAAA records that hold this IPv4 or IPv6 address and the PTR records of its reverse name, with the
    // missing half of each pair (SearchHit::missing) where the zone it belongs in is on the server.
    virtual SearchResult FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) = 0;
    // The DNSSEC of a zone of the server (any group); throws when the server has no such zone.
    virtual std::shared_ptr<_ZoneDnssec> GetZoneDnssec(const QString& name) = 0;

    // The writes of this connection and of the objects it handed out that the server was seen to hold since the
    // last call, oldest first, with the RRsets (and settings) before and after each; forgotten once taken. Every
    // write of records counts: a save, an add, a remove, a batch, an import, a zone made or deleted. A write
    // that failed is not in it; one that failed after part of it was held is, with what was held.
    virtual std::vector<AppliedChange> TakeAppliedChanges() = 0;
    // The RRsets of a zone as the server holds them now (read at each call), in the order asked; one the server
    // does not hold comes back with exists false. Throws when the server has no such zone.
    virtual std::vector<RRsetState> ReadRRsets(const QString& zone,
                                               const std::vector<std::pair<QString, QString>>& nameAndType) = 0;
    // Writes RRsets of a zone to the states wanted, in one request, all or nothing, under the save's rules: each
    // RRset read just before the write and compared with what is expected of it (unless it is to be overwritten);
    // any that differs refuses the whole write, with nothing sent, naming each such RRset; written, the RRsets are
    // read back and the write is done only when the server holds every wanted state. The SOA's serial is never
    // written back: it is compared without the serial and, when the SOA is written, the serial is raised as a save
    // raises it, so that it never moves backwards. With zone Create the zone must not exist and is made with the
    // wanted RRsets; with zone Delete the zone's RRsets must all be as expected and the zone is deleted. Settings
    // of the zone (its comment, its default TTL) are read, compared and written along under the same rules, after
    // the RRsets; a zone made or deleted takes none.
    enum class ZoneFate { Keep, Create, Delete };
    virtual RRsetWriteResult WriteRRsets(const QString& zone, const std::vector<RRsetWrite>& writes,
                                         const std::vector<SettingWrite>& settings, ZoneFate fate) = 0;
};

}  // namespace api
