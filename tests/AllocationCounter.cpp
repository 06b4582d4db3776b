#include "AllocationCounter.h"
#include "Sanitizers.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <atomic>
#include <malloc.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// The sanitizers own malloc themselves. Windows' C library has no internal entry points to forward
// to: there the linker wraps malloc, calloc and realloc (KELVANE_WRAP_MALLOC), and without that
// only operator new is counted.
#if KELVANE_UNDER_SANITIZER || (defined(_WIN32) && ! KELVANE_WRAP_MALLOC)
#define KELVANE_HOOK_MALLOC 0
#else
#define KELVANE_HOOK_MALLOC 1
#endif

namespace
{
struct ThreadCounts
{
    bool counting = false;
    std::size_t count = 0, bytes = 0, largest = 0;
};

#if defined(_WIN32)
// MinGW emulates thread_local, and a thread's first use of it allocates with malloc, which the
// wrapped malloc would enter again without end. Windows' own thread-local slot allocates nothing;
// each thread that counts gets its counts on its first start().
std::atomic<DWORD> countsSlot{TLS_OUT_OF_INDEXES};

ThreadCounts* countsOfThisThread() noexcept
{
    const auto slot = countsSlot.load();

    if (slot == TLS_OUT_OF_INDEXES)
        return nullptr;

    const auto error = GetLastError(); // TlsGetValue clears it; the caller's stays
    auto* counts = static_cast<ThreadCounts*> (TlsGetValue (slot));
    SetLastError (error);
    return counts;
}

ThreadCounts& startingCounts()
{
    if (countsSlot.load() == TLS_OUT_OF_INDEXES)
    {
        auto expected = (DWORD) TLS_OUT_OF_INDEXES;
        const auto slot = TlsAlloc();

        if (! countsSlot.compare_exchange_strong (expected, slot))
            TlsFree (slot);
    }

    auto* counts = countsOfThisThread();

    if (counts == nullptr)
    {
        counts = new ThreadCounts(); // not counted yet: this thread's counts are not in place
        TlsSetValue (countsSlot.load(), counts);
    }

    return *counts;
}
#else
thread_local ThreadCounts threadCounts;

ThreadCounts* countsOfThisThread() noexcept
{
    return &threadCounts;
}
ThreadCounts& startingCounts()
{
    return threadCounts;
}
#endif

void noteAllocation (std::size_t size) noexcept
{
    auto* c = countsOfThisThread();

    if (c != nullptr && c->counting)
    {
        ++c->count;
        c->bytes += size;
        c->largest = size > c->largest ? size : c->largest;
    }
}

void* allocate (std::size_t size)
{
    // A hooked malloc below notes the bytes itself.
    noteAllocation (KELVANE_HOOK_MALLOC ? 0 : size);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Windows has no aligned_alloc, and what _aligned_malloc returns must go back to _aligned_free.
#if defined(_WIN32)
void* alignedMalloc (std::size_t alignment, std::size_t size)
{
    return _aligned_malloc (size, alignment);
}
void alignedFree (void* p)
{
    _aligned_free (p);
}
#else
void* alignedMalloc (std::size_t alignment, std::size_t size)
{
    return std::aligned_alloc (alignment, size);
}
void alignedFree (void* p)
{
    std::free (p);
}
#endif

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // Notes the full size, as the aligned allocators are not hooked.
    noteAllocation (size);
    const auto a = static_cast<std::size_t> (alignment);

    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 32, though 20 are
    // noted.
    if (auto* p = alignedMalloc (a, (size + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}
} // namespace

void AllocationCounter::start()
{
    auto& c = startingCounts();
    c.count = c.bytes = c.largest = 0;
    c.counting = true;
}

std::size_t AllocationCounter::stop()
{
    auto& c = startingCounts();
    c.counting = false;
    return c.count;
}

bool AllocationCounter::countsMalloc()
{
    return KELVANE_HOOK_MALLOC != 0;
}

std::size_t AllocationCounter::bytesRequested()
{
    return startingCounts().bytes;
}
std::size_t AllocationCounter::largestRequest()
{
    return startingCounts().largest;
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    alignedFree (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    alignedFree (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    alignedFree (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    alignedFree (p);
}

#if KELVANE_HOOK_MALLOC && defined(_WIN32)
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);

    void* __wrap_malloc (std::size_t size)
    {
        noteAllocation (size);
        return __real_malloc (size);
    }

    void* __wrap_calloc (std::size_t n, std::size_t size)
    {
        noteAllocation (n * size);
        return __real_calloc (n, size);
    }

    void* __wrap_realloc (void* p, std::size_t size)
    {
        noteAllocation (size);
        return __real_realloc (p, size);
    }
}
#elif KELVANE_HOOK_MALLOC
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation (n * size);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation (size);
        return __libc_realloc (p, size);
    }

    // The aligned forms: FFTW's and SIMD code's own allocators reach the heap through these, not
    // through malloc.
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // The alignment must be a power of two and a multiple of sizeof (void*).
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation (size);

        if (auto* p = __libc_memalign (alignment, size))
        {
            *result = p;
            return 0;
        }

        return ENOMEM;
    }

    void* valloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_pvalloc (size);
    }
}
#endif
