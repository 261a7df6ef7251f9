#pragma once

#include "component/ConnectionSettings.h"

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace component {

// The connection data of each client of the component, a client being the thread that obtains connections: each
// window's worker is one. A connection obtained anew on a thread reaches the server last given on that thread, and
// never the one another window gave. Thread-safe.
class ClientSettings {
public:
    // The settings of the calling thread, made when it first asks.
    std::shared_ptr<ConnectionSettings> forThisThread();

private:
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::shared_ptr<ConnectionSettings>> m_byThread;  // guarded by m_mutex
};

}  // namespace component
