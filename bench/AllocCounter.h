#pragma once
// Heap allocations made by this process so far, counted by a malloc hook (alloc_counter.cpp):
// malloc, calloc, realloc and aligned allocations, which is also where every operator new lands.
// Read it before and after the code under test. Zero in sanitizer builds (the hook is left out).
#include <cstdint>

namespace Bench {
uint64_t HeapAllocations();
}
