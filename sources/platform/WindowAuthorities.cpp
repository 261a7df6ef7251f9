/*
 * Guards one path with a mutex; the getter returns a copy, so callers hold no lock.
 */
#include "platform/WindowAuthorities.h"

namespace platform {

void WindowAuthorities::setExtraFile(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_extraFile = path;
}

QString WindowAuthorities::extraFile() const {
    const std::lock_guard lock(m_mutex);
    return m_extraFile;
}

}  // namespace platform
