#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>

// A zone object: a private snapshot of the zone that puts and record changes alter and UpdateZone commits.
class FakeZoneObject : public api::_Zone {
public:
    FakeZoneObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot);

    const std::shared_ptr<FakeZoneSnapshot>& snapshot() const { return m_snapshot; }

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

private:
    std::unique_lock<std::mutex> enterGet(const QString& operation);
    std::unique_lock<std::mutex> enterPut(const QString& operation, const QString& argument);
    void setSoaField(qsizetype field, const QString& value);
    // The zone as the fake server holds it (call with the state's mutex held).
    FakeZoneContent& storedZone();

    std::shared_ptr<FakeState> m_state;
    std::shared_ptr<FakeZoneSnapshot> m_snapshot;
    QString m_target;  // fixed at construction, so that logging needs no access to the snapshot
};
