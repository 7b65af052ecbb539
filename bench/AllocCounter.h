#pragma once
// Global allocation count of the bench program (every operator new since start), for benches
// that must show a steady frame allocates nothing: read it before and after the timed loop.
long BenchAllocations();
