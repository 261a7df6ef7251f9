/*
 * Collects writes under a mutex until take() swaps in an empty list, so that each added write is
 * handed out once.
 */
#include "component/AppliedChangeLog.h"

#include <utility>

namespace component {

void AppliedChangeLog::add(const std::optional<api::AppliedChange>& change) {
    if (!change) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_changes.push_back(*change);
}

std::vector<api::AppliedChange> AppliedChangeLog::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_changes, {});
}

}  // namespace component
