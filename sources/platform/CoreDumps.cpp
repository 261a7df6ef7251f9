#include "platform/CoreDumps.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace platform {

bool CoreDumps::disable() {
    bool disabled = true;
#if defined(Q_OS_UNIX)
    const rlimit none{0, 0};
    disabled = ::setrlimit(RLIMIT_CORE, &none) == 0;
#endif
#if defined(Q_OS_LINUX)
    // A core handler behind a pipe (systemd-coredump) is not bound by the limit; a process that is not dumpable
    // gets no core at all, and its memory cannot be read through ptrace or /proc by the user's other processes.
    disabled = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && disabled;
#endif
    return disabled;
}

}  // namespace platform
