#pragma once

namespace platform {

// How the process takes large blocks of memory. A large zone is read through a few buffers of many megabytes that
// live only while it loads. The C library's allocator otherwise raises, after the first such buffer is freed, the
// size from which it maps blocks from the system, and then serves the next ones from its heaps, which keep the
// memory once it is freed: the client would hold on to the peak of every load. Does nothing where the allocator
// offers no such setting.
class LargeBlocks {
public:
    // From now on every block of at least Threshold bytes is mapped from the system and given back when freed.
    static void returnToSystem();

    static constexpr int Threshold = 128 * 1024;
};

}  // namespace platform
