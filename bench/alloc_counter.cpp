// A malloc hook for the benchmarks: glibc's allocator entry points are wrapped to count calls and
// forward to the real allocator, so an allocation made anywhere (operator new, the standard
// library, C code) is seen. Kept in its own file so nothing of it is inlined into measured code.
#include "AllocCounter.h"

#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
// The benchmarks run on one thread; a plain counter keeps the hook cheap.
uint64_t g_allocations = 0;
bool g_trace = false;
bool g_inTrace = false;  // backtrace itself may allocate

void Trace() {
    if (!g_trace || g_inTrace) return;
    g_inTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    (void)!write(2, "=== alloc\n", 10);
    backtrace_symbols_fd(frames, n, 2);
    g_inTrace = false;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    ++g_allocations;
    Trace();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    ++g_allocations;
    Trace();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    ++g_allocations;
    Trace();
    return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    ++g_allocations;
    return __libc_memalign(alignment, n);
}
void* memalign(size_t alignment, size_t n) {
    ++g_allocations;
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    ++g_allocations;
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

namespace Bench {
uint64_t HeapAllocations() { return g_allocations; }
void TraceAllocations(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder now, not inside the first traced allocation
    }
    g_trace = on;
}
}  // namespace Bench
#else
namespace Bench {
uint64_t HeapAllocations() { return 0; }
void TraceAllocations(bool) {}
}  // namespace Bench
#endif
