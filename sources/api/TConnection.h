#pragma once

#include "api/Interfaces.h"

#include <memory>

namespace api {

// Wrapper of the component's default interface. While it holds no interface, each call first takes the
// running object of CLASS_Connection, else a new instance; if neither yields a _Connection, the call throws
// ApiError(assertionMessage()). Used on one thread at a time (the worker's).
class TConnection {
public:
    TConnection() = default;
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Obtains the interface unless one is held.
    void Connect();
    // Releases the interface; the next call obtains one anew.
    void Disconnect();
    bool isConnected() const { return m_interface != nullptr; }

    // The held interface, obtained first when none is held.
    std::shared_ptr<_Connection> DefaultInterface();

    void InitConnection(const QString& server, qint32 port, const QString& password);
    std::shared_ptr<_Zone> NewZone(const QString& name, const QString& nameServer, const QString& hostmaster);
    std::shared_ptr<_Zone> GetZone(const QString& name);
    void NewZoneFromFile(const QString& name, const QByteArray& fileText);
    std::shared_ptr<_ZoneList> GetZoneList(qint32 groupId);
    void DeleteZone(const QString& name);
    void UpdateZone(const std::shared_ptr<_Zone>& zone, qint32 mode);
    std::shared_ptr<_ZoneDnssec> GetZoneDnssec(const QString& name);

    static QString assertionMessage();

private:
    std::shared_ptr<_Connection> m_interface;
};

}  // namespace api
