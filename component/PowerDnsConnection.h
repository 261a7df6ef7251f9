#pragma once

#include "api/Interfaces.h"
#include "component/AppliedChangeLog.h"
#include "component/ConnectionSettings.h"

#include <functional>
#include <memory>

namespace component {

class PowerDnsApi;
class ZoneSaver;

// The component's connection on the PowerDNS HTTP API. InitConnection only stores; each other call talks to
// the server. Error messages never carry the password.
class PowerDnsConnection : public api::_Connection {
public:
    PowerDnsConnection();  // settings of its own
    explicit PowerDnsConnection(std::shared_ptr<ConnectionSettings> settings);

    void InitConnection(const QString& server, qint32 port, const QString& password) override;
    std::shared_ptr<api::_Zone> NewZone(const QString& name, const QString& nameServer,
                                        const QString& hostmaster) override;
    std::shared_ptr<api::_Zone> GetZone(const QString& name) override;
    void NewZoneFromFile(const QString& name, const QByteArray& fileText) override;
    std::shared_ptr<api::_ZoneList> GetZoneList(qint32 groupId) override;
    void DeleteZone(const QString& name) override;
    void UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 mode) override;
    api::SearchResult Search(const api::SearchQuery& query) override;
    api::SearchResult FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) override;
    std::shared_ptr<api::_ZoneDnssec> GetZoneDnssec(const QString& name) override;
    std::vector<api::AppliedChange> TakeAppliedChanges() override;
    std::vector<api::RRsetState> ReadRRsets(const QString& zone,
                                            const std::vector<std::pair<QString, QString>>& nameAndType) override;
    api::RRsetWriteResult WriteRRsets(const QString& zone, const std::vector<api::RRsetWrite>& writes,
                                      const std::vector<api::SettingWrite>& settings, ZoneFate fate) override;

private:
    std::shared_ptr<PowerDnsApi> api() const;
    // Runs a call and rethrows its failure with the password blotted out of the message.
    void guarded(const std::function<void()>& call) const;

    std::shared_ptr<ConnectionSettings> m_settings;  // new zones join the group last listed there
    // The writes of this connection and of its zone objects; a connection obtained anew starts with none.
    std::shared_ptr<AppliedChangeLog> m_changes = std::make_shared<AppliedChangeLog>();
};

}  // namespace component
