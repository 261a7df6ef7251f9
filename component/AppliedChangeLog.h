#pragma once

#include "api/ChangeTypes.h"

#include <mutex>
#include <optional>
#include <vector>

namespace component {

// The writes a connection and the zone objects it handed out were seen to carry out, oldest first, until taken.
// Thread-safe.
class AppliedChangeLog {
public:
    void add(const std::optional<api::AppliedChange>& change);
    std::vector<api::AppliedChange> take();

private:
    std::mutex m_mutex;
    std::vector<api::AppliedChange> m_changes;  // guarded by m_mutex
};

}  // namespace component
