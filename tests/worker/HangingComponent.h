#pragma once

#include "api/Interfaces.h"

#include <atomic>

// A component whose zone-list query hangs like a server that stops answering, until the calling thread is asked
// to stop or to cancel its calls; then it fails as an aborted network call does.
class HangingComponent : public api::_Connection {
public:
    std::atomic<bool> hanging{false};
    std::atomic<bool> sawStop{false};

    void InitConnection(const QString& server, qint32 port, const QString& password) override;
    std::shared_ptr<api::_Zone> NewZone(const QString& name, const QString& nameServer,
                                        const QString& hostmaster) override;
    std::shared_ptr<api::_Zone> GetZone(const QString& name) override;
    void NewZoneFromFile(const QString& name, const QByteArray& fileText) override;
    std::shared_ptr<api::_ZoneList> GetZoneList(qint32 groupId) override;
    void DeleteZone(const QString& name) override;
    void UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 mode) override;
    std::shared_ptr<api::_ZoneDnssec> GetZoneDnssec(const QString& name) override;
    std::vector<api::AppliedChange> TakeAppliedChanges() override;
    std::vector<api::RRsetState> ReadRRsets(const QString& zone,
                                            const std::vector<std::pair<QString, QString>>& nameAndType) override;
    api::RRsetWriteResult WriteRRsets(const QString& zone, const std::vector<api::RRsetWrite>& writes,
                                      const std::vector<api::SettingWrite>& settings, ZoneFate fate) override;
    api::SearchResult Search(const api::SearchQuery& query) override;
    api::SearchResult FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) override;
};
