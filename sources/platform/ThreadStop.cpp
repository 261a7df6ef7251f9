/*
 * Keeps two flag pointers per thread, so each query sees only what was installed on the thread
 * that asks. The flags are not owned here, and a null pointer reads as not requested.
 */
#include "platform/ThreadStop.h"

namespace platform {

namespace {
thread_local const std::atomic<bool>* t_stopFlag = nullptr;
thread_local const std::atomic<bool>* t_cancelFlag = nullptr;
}  // namespace

void ThreadStop::install(const std::atomic<bool>* flag) {
    t_stopFlag = flag;
}

bool ThreadStop::requested() {
    return t_stopFlag != nullptr && t_stopFlag->load(std::memory_order_acquire);
}

void ThreadStop::installCancel(const std::atomic<bool>* flag) {
    t_cancelFlag = flag;
}

bool ThreadStop::cancelRequested() {
    return t_cancelFlag != nullptr && t_cancelFlag->load(std::memory_order_acquire);
}

}  // namespace platform
