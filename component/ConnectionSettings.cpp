/*
 * Guards one client's connection data with a mutex. The getters return copies, so a caller that
 * holds an api pointer keeps that object alive even when set() replaces it during a request on
 * another thread.
 */
#include "component/ConnectionSettings.h"

namespace component {

void ConnectionSettings::set(std::shared_ptr<PowerDnsApi> api, const QString& password) {
    const std::lock_guard lock(m_mutex);
    m_api = std::move(api);
    m_password = password;
}

std::shared_ptr<PowerDnsApi> ConnectionSettings::api() const {
    const std::lock_guard lock(m_mutex);
    return m_api;
}

QString ConnectionSettings::password() const {
    const std::lock_guard lock(m_mutex);
    return m_password;
}

void ConnectionSettings::setLastGroup(qint32 groupId) {
    const std::lock_guard lock(m_mutex);
    m_lastGroup = groupId;
}

qint32 ConnectionSettings::lastGroup() const {
    const std::lock_guard lock(m_mutex);
    return m_lastGroup;
}

}  // namespace component
