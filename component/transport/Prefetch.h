#pragma once

namespace component {

// Asks the processor to load memory that is about to be read. Large zones are read in an order that scatters
// their reads; asking a few entries ahead hides most of the wait. A no-op where the compiler has no hint.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace component
