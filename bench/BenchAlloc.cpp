// The malloc hook: the executable defines the malloc family itself, counts
// each request and passes it to the C library's own allocator. Definitions in
// the executable take precedence over the shared C library, so calls from
// libstdc++ (operator new), from the layout library and from the peers all
// land here. free and malloc_usable_size stay the C library's.
#include "BenchAlloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef KELBENCH_NO_MALLOC_HOOK

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
std::atomic<std::uint64_t> g_allocations{0};

inline void Count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

bool PowerOfTwo(std::size_t v) { return v != 0 && (v & (v - 1)) == 0; }
}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace bench {

std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace bench

#else  // a sanitizer build keeps its own allocator: nothing is counted

namespace bench {
std::uint64_t AllocationCount() { return 0; }
}  // namespace bench

#endif

namespace bench {

void CheckAllocationHook() {
#ifdef KELBENCH_NO_MALLOC_HOOK
    std::fprintf(stderr, "note: sanitizer build, heap allocations are not counted\n");
    return;
#endif
    std::uint64_t seen = 0;
    {
        AllocationScope scope;
        auto* one = new int(7);
        std::vector<double> many(1000, 1.0);
        seen = scope.Count();
        delete one;
        if (many[999] != 1.0) std::abort();
    }
    if (seen < 2) {
        std::fprintf(stderr,
                     "FATAL: the allocation hook saw %llu of 2 allocations; the counts would lie\n",
                     static_cast<unsigned long long>(seen));
        std::abort();
    }
}

}  // namespace bench
