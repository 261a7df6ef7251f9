#pragma once

namespace platform {

// The process holds the API key in memory; a core file would carry copies of it to disk. Like password managers,
// the client switches core files off at start (and, on Linux, reading its memory by other processes of the
// user). Does nothing where the system offers no such switch.
class CoreDumps {
public:
    // True when no core file will be written for this process any more.
    static bool disable();
};

}  // namespace platform
