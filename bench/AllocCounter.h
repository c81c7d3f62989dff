#pragma once
// Counts heap allocations for the benchmarks: replaces the global operator new
// and delete. Include it in exactly one source file of a benchmark executable.
//
// Finding where they come from: while `gRecordSites` is on, the call stack of
// each allocation is kept (the first kMaxSites of them, in a fixed buffer, so
// recording allocates nothing); PrintAllocSites() writes the distinct stacks
// with their counts to stderr as raw frames ("binary(+offset)"), which
// `addr2line -f -C -e BINARY OFFSET` names in a build with debug information.
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

inline std::atomic<long long> gAllocs{0};
inline std::atomic<bool> gRecordSites{false};

namespace alloc_sites {
constexpr int kMaxSites = 4096;
constexpr int kDepth = 24;
struct Site {
    void* frames[kDepth];
    int depth;
    int count;
};
inline Site gSites[kMaxSites];
inline int gSiteCount = 0;
inline bool gInside = false;

inline void Record() {
    if (gInside || gSiteCount >= kMaxSites) return;
    gInside = true;  // backtrace itself may allocate on its first use
    Site& s = gSites[gSiteCount];
    s.depth = backtrace(s.frames, kDepth);
    s.count = 1;
    for (int i = 0; i < gSiteCount; ++i)
        if (gSites[i].depth == s.depth && std::memcmp(gSites[i].frames, s.frames, sizeof(void*) * s.depth) == 0) {
            ++gSites[i].count;
            gInside = false;
            return;
        }
    ++gSiteCount;
    gInside = false;
}
}  // namespace alloc_sites

// Distinct stacks, most frequent first (the two innermost frames are the allocator's own).
inline void PrintAllocSites() {
    using alloc_sites::gSites;
    const bool was = gRecordSites.exchange(false);
    for (int i = 0; i < alloc_sites::gSiteCount; ++i) {
        int best = i;
        for (int j = i + 1; j < alloc_sites::gSiteCount; ++j)
            if (gSites[j].count > gSites[best].count) best = j;
        std::swap(gSites[i], gSites[best]);
        std::fprintf(stderr, "--- %d allocations\n", gSites[i].count);
        std::fflush(stderr);
        backtrace_symbols_fd(gSites[i].frames + 2, gSites[i].depth - 2, STDERR_FILENO);
    }
    gRecordSites.store(was);
}

void* operator new(std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (gRecordSites.load(std::memory_order_relaxed)) alloc_sites::Record();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (gRecordSites.load(std::memory_order_relaxed)) alloc_sites::Record();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (gRecordSites.load(std::memory_order_relaxed)) alloc_sites::Record();
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// Out of line so that the compiler does not pair free() with operator new.
[[gnu::noinline]] static void FreeBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeBlock(p); }
