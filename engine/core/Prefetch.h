#pragma once

namespace engine {

/// Asks for the cache line holding `address` ahead of its use, where the compiler offers that
/// (a walk over thousands of objects spread over the heap waits on each one otherwise). Never
/// faults, whatever the address.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace engine
