#include "support/RealtimeGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The C allocation functions are counted too (the framework's containers and
// heap blocks use them), by standing in for glibc's own. A sanitizer brings its
// own allocator, which these would bypass, so there only operator new counts.
#if defined(__SANITIZE_ADDRESS__)
 #define ORVANTH_COUNT_C_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define ORVANTH_COUNT_C_ALLOCATIONS 0
 #endif
#endif
#ifndef ORVANTH_COUNT_C_ALLOCATIONS
 #define ORVANTH_COUNT_C_ALLOCATIONS 1
#endif

#if ORVANTH_COUNT_C_ALLOCATIONS
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
#endif

namespace
{
thread_local std::uint64_t allocationCount = 0;
thread_local std::uint64_t lockCount = 0;
thread_local int activeGuards = 0;

void countAllocation() noexcept
{
    if (activeGuards > 0)
        ++allocationCount;
}

/** malloc without counting, for operator new, which counts on its own. */
void* uncountedMalloc (std::size_t size) noexcept
{
   #if ORVANTH_COUNT_C_ALLOCATIONS
    return __libc_malloc (size);
   #else
    return std::malloc (size);
   #endif
}

void* countedAllocate (std::size_t size)
{
    countAllocation();

    if (size == 0)
        size = 1;

    if (void* p = uncountedMalloc (size))
        return p;

    throw std::bad_alloc();
}

void* countedAlignedAllocate (std::size_t size, std::align_val_t alignment)
{
    countAllocation();

    const auto align = static_cast<std::size_t> (alignment);
    void* p = nullptr;
    if (posix_memalign (&p, align < sizeof (void*) ? sizeof (void*) : align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

#if ORVANTH_COUNT_C_ALLOCATIONS
extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}
#endif

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedAllocate (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedAllocate (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static LockFunction realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (activeGuards > 0)
        ++lockCount;

    return realLock (mutex);
}

RealtimeGuard::RealtimeGuard()
    : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    ++activeGuards;
}

RealtimeGuard::~RealtimeGuard() { --activeGuards; }

std::uint64_t RealtimeGuard::allocations() const { return allocationCount - allocationsAtStart; }
std::uint64_t RealtimeGuard::locks() const { return lockCount - locksAtStart; }

bool RealtimeGuard::countsCAllocations() noexcept { return ORVANTH_COUNT_C_ALLOCATIONS != 0; }
