#pragma once

#include <cstdint>

/** Counts heap allocations (operator new, and malloc, calloc and realloc
    outside sanitizer builds) and mutex locks made by the calling thread while a
    guard is alive. The whole test program's operator new and
    pthread_mutex_lock are routed through the counters. */
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    std::uint64_t allocations() const;
    std::uint64_t locks() const;

    /** True when malloc, calloc and realloc are counted as well as operator new. */
    static bool countsCAllocations() noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

private:
    std::uint64_t allocationsAtStart, locksAtStart;
};
