#pragma once

#include <atomic>

namespace platform {

// Lets code deep inside a thread (for example a network call in the component) see that its thread has been
// asked to stop, without knowing the thread object. A thread class installs its stop flag for the running thread.
class ThreadStop {
public:
    // Installs flag for the calling thread; nullptr removes it. The flag must outlive its installation.
    static void install(const std::atomic<bool>* flag);
    // True when the calling thread has a stop flag installed and it is set.
    static bool requested();
    // Installs a flag for the calling thread that says its current calls are no longer wanted (the user closes the
    // connection they serve), while the thread itself goes on; nullptr removes it.
    static void installCancel(const std::atomic<bool>* flag);
    static bool cancelRequested();
};

}  // namespace platform
