#pragma once

#include "component/serverapi/PowerDnsApi.h"

#include <QString>

#include <memory>
#include <mutex>

namespace component {

// What InitConnection gave, and the group last listed. The registered factory hands one of these to every
// connection it makes for one client (ClientSettings), so that a connection obtained anew (after the client let go of
// the old one) reaches the same server without being told again, as an out-of-process component would. Thread-safe.
class ConnectionSettings {
public:
    void set(std::shared_ptr<PowerDnsApi> api, const QString& password);
    std::shared_ptr<PowerDnsApi> api() const;  // nullptr until set
    QString password() const;
    void setLastGroup(qint32 groupId);
    qint32 lastGroup() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<PowerDnsApi> m_api;  // guarded by m_mutex
    QString m_password;                  // guarded by m_mutex
    qint32 m_lastGroup = 0;              // guarded by m_mutex
};

}  // namespace component
