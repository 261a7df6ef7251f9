#pragma once

#include "api/Interfaces.h"
#include "component/AppliedChangeLog.h"
#include "component/zone/ZoneSnapshot.h"

#include <memory>

namespace component {

class PowerDnsApi;

// A zone as the client sees it: settings from the SOA and from the component's own zone metadata.
class PowerDnsZone : public api::_Zone {
public:
    // server: where the zone is read afresh for an import; none for a zone that exists only here so far.
    // changes: where the batches and imports of this zone are told, shared with the connection that made it.
    PowerDnsZone(std::shared_ptr<ZoneSnapshot> zone, std::shared_ptr<AppliedChangeLog> changes,
                 std::shared_ptr<PowerDnsApi> server = {});

    const std::shared_ptr<ZoneSnapshot>& snapshot() const { return m_zone; }

    std::shared_ptr<api::_RecordList> get_Records() override;
    QString get_Name() override;
    QString get_NameServer() override;
    void put_NameServer(const QString& nameServer) override;
    QString get_Hostmaster() override;
    void put_Hostmaster(const QString& hostmaster) override;
    QString get_Comments() override;
    void put_Comments(const QString& comments) override;
    qint32 get_MinimumTtl() override;
    void put_MinimumTtl(qint32 ttl) override;
    qint32 get_DefaultTtl() override;
    void put_DefaultTtl(qint32 ttl) override;
    QString get_PrimaryIp() override;
    api::ComBool get_Dnssec() override;
    QString get_Nsec3Param() override;
    api::MasterFile ExportMasterFile() override;
    api::ImportPreview PreviewImport(const QByteArray& fileText) override;
    void ApplyImport(const api::ImportPreview& preview, api::ComBool removeMissing) override;
    api::BatchPreview PreviewBatch(const api::RecordBatch& batch) override;
    void ApplyBatch(const api::BatchPreview& preview) override;
    qint32 get_WriteAttempts() override;
    // Set by the connection's UpdateZone after a save of this zone.
    void noteWriteAttempts(qint32 attempts) { m_writeAttempts = attempts; }

private:
    PowerDnsApi& server() const;

    std::shared_ptr<ZoneSnapshot> m_zone;
    std::shared_ptr<AppliedChangeLog> m_changes;
    std::shared_ptr<PowerDnsApi> m_server;
    std::shared_ptr<api::_RecordList> m_records;  // made on first use; loading a zone asks for it per field
    qint32 m_writeAttempts = 0;
};

}  // namespace component
