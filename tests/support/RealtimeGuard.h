#pragma once

#include <cstdint>

/** Counts heap allocations and mutex locks made by the calling thread while a
    guard is alive. The whole test program's operator new and
    pthread_mutex_lock are routed through the counters. */
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    std::uint64_t allocations() const;
    std::uint64_t locks() const;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

private:
    std::uint64_t allocationsAtStart, locksAtStart;
};
