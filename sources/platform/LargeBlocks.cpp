#include "platform/LargeBlocks.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void LargeBlocks::returnToSystem() {
#if defined(__GLIBC__)
    // Setting the threshold also fixes it: the allocator no longer moves it (nor the trim threshold) by itself.
    ::mallopt(M_MMAP_THRESHOLD, Threshold);
#endif
}

}  // namespace platform
