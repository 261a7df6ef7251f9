#include "ThreadStop.h"

namespace platform {

namespace {
thread_local const std::atomic<bool>* t_stopFlag = nullptr;
}

void ThreadStop::install(const std::atomic<bool>* flag) { t_stopFlag = flag; }

bool ThreadStop::requested() { return t_stopFlag != nullptr && t_stopFlag->load(std::memory_order_acquire); }

}  // namespace platform
