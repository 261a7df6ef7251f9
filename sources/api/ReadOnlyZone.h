#pragma once

#include "api/Interfaces.h"

#include <memory>

namespace api {

// A zone of a ReadOnlyConnection: reads and changes of its snapshot go through (a snapshot is written only by a save,
// which the connection refuses); loading a file or a batch into the zone is refused before anything is sent.
class ReadOnlyZone : public _Zone {
public:
    explicit ReadOnlyZone(std::shared_ptr<_Zone> inner);

    std::shared_ptr<_RecordList> get_Records() override;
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
    ComBool get_Dnssec() override;
    QString get_Nsec3Param() override;
    MasterFile ExportMasterFile() override;
    ImportPreview PreviewImport(const QByteArray& fileText) override;
    void ApplyImport(const ImportPreview& preview, ComBool removeMissing) override;
    BatchPreview PreviewBatch(const RecordBatch& batch) override;
    void ApplyBatch(const BatchPreview& preview) override;
    qint32 get_WriteAttempts() override;

private:
    std::shared_ptr<_Zone> m_inner;
};

}  // namespace api
