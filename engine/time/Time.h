#pragma once
// Frame clock. Every value is fixed at frame start; SetScale takes effect from the next frame.
#include <cstdint>

namespace Engine::Time {
float Dt();            // scaled frame time
float RealDt();        // unscaled frame time (clamped to 0.1 s)
double Now();          // scaled time since start
double RealNow();      // unscaled time since start
float Scale();            // the scale set last (the running frame may still use the previous one)
float FrameScale();       // the scale this frame's Dt was computed with
void SetScale(float s);   // negative or non-finite refused and logged; applies from the next frame
uint64_t Frame();      // frame index: 1 in the first frame, 0 before it
void SetFpsCap(int fps);  // 30, 60 or 144
int FpsCap();
int64_t ClockTicks();  // local time in 100 ns units since 0001-01-01

// Driven by the app loop (and the test harness).
void BeginFrame(double realDt);  // clamps realDt to [0, 0.1]
void Reset();
}  // namespace Engine::Time
