#pragma once

#include "api/Interfaces.h"

#include <atomic>
#include <memory>

namespace api {

// Wrapper of the component's default interface. While it holds no interface, each call first takes the
// running object of CLASS_Connection, else a new instance; if neither yields a _Connection, the call throws
// ApiError(assertionMessage()). Used on one thread at a time (the worker's), but for setReadOnly().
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

    // The held interface, obtained first when none is held; read-only, it is wrapped in a ReadOnlyConnection.
    std::shared_ptr<_Connection> DefaultInterface();

    // From the next call on, every write is refused before anything is sent (ReadOnlyConnection). Thread-safe: the
    // window sets it while its worker calls. Objects are obtained anew for each operation, so none handed out
    // before can write afterwards through this wrapper.
    void setReadOnly(bool readOnly) { m_readOnly.store(readOnly, std::memory_order_release); }
    bool readOnly() const { return m_readOnly.load(std::memory_order_acquire); }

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
    std::shared_ptr<_Connection> m_readOnlyInterface;  // m_interface wrapped, made when first needed
    std::atomic<bool> m_readOnly{false};
};

}  // namespace api
