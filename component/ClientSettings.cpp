/*
 * Finds the calling thread's settings under the lock; operator[] inserts a null pointer on first
 * use, which is filled here.
 */
#include "component/ClientSettings.h"

namespace component {

std::shared_ptr<ConnectionSettings> ClientSettings::forThisThread() {
    const std::lock_guard lock(m_mutex);
    std::shared_ptr<ConnectionSettings>& settings = m_byThread[std::this_thread::get_id()];
    if (!settings) {
        settings = std::make_shared<ConnectionSettings>();
    }
    return settings;
}

}  // namespace component
