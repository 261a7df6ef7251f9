#pragma once

#include "api/ApiError.h"
#include "api/Interfaces.h"

#include <memory>

namespace api {

// A connection that reads but never writes: every call that would change the server throws refusal() before
// anything is sent, and the zones and DNSSEC objects it hands out refuse their writes the same way. It keeps the
// promise of a read-only window whatever path a write takes to it; reads go through unchanged.
class ReadOnlyConnection : public _Connection {
public:
    explicit ReadOnlyConnection(std::shared_ptr<_Connection> inner);

    // The error every refused write throws.
    static ApiError refusal();
    // The words of refusal(), for windows that refuse before asking the connection.
    static QString refusalText();

    const std::shared_ptr<_Connection>& inner() const { return m_inner; }

    void InitConnection(const QString& server, qint32 port, const QString& password) override;
    std::shared_ptr<_Zone> NewZone(const QString& name, const QString& nameServer, const QString& hostmaster) override;
    std::shared_ptr<_Zone> GetZone(const QString& name) override;
    void NewZoneFromFile(const QString& name, const QByteArray& fileText) override;
    std::shared_ptr<_ZoneList> GetZoneList(qint32 groupId) override;
    void DeleteZone(const QString& name) override;
    void UpdateZone(const std::shared_ptr<_Zone>& zone, qint32 mode) override;
    SearchResult Search(const SearchQuery& query) override;
    SearchResult FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) override;
    std::shared_ptr<_ZoneDnssec> GetZoneDnssec(const QString& name) override;
    std::vector<AppliedChange> TakeAppliedChanges() override;
    std::vector<RRsetState> ReadRRsets(const QString& zone,
                                       const std::vector<std::pair<QString, QString>>& nameAndType) override;
    RRsetWriteResult WriteRRsets(const QString& zone, const std::vector<RRsetWrite>& writes,
                                 const std::vector<SettingWrite>& settings, ZoneFate fate) override;

private:
    std::shared_ptr<_Connection> m_inner;
};

}  // namespace api
