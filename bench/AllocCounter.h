#pragma once
// Heap allocations made by this process so far, counted by a malloc hook (alloc_counter.cpp):
// malloc, calloc, realloc and aligned allocations, which is also where every operator new lands.
// Read it before and after the code under test. Zero in sanitizer builds (the hook is left out).
#include <cstdint>

namespace Bench {
uint64_t HeapAllocations();
// While on, every allocation also writes its call stack to stderr ("=== alloc" and one frame a
// line; turn addresses into lines with addr2line -f -C -e <binary>). For finding where a steady
// frame still allocates; far too slow for timing.
void TraceAllocations(bool on);
}  // namespace Bench

// The same count as a long, as the first benches read it.
inline long BenchAllocations() { return static_cast<long>(Bench::HeapAllocations()); }
