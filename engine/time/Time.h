#pragma once
// Frame clock. Every value is fixed at frame start; SetScale takes effect from the next frame.
#include <cstdint>

namespace Engine::Time {
float Dt();            // scaled frame time
float RealDt();        // unscaled frame time (clamped to 0.1 s)
double RealFrameTime();  // the same at full precision, exactly as the frame was given it (records keep it)
double Now();          // scaled time since start
double RealNow();      // unscaled time since start
float Scale();            // the scale set last (the running frame may still use the previous one)
float FrameScale();       // the scale this frame's Dt was computed with
void SetScale(float s);   // negative or non-finite refused and logged; applies from the next frame
// The player's fast-forward: scaled time runs at scale x speed, so a pause (scale 0) still stops
// it and a slow motion stays slow relative to it. Only 1 or 2 are taken; from the next frame.
void SetSpeed(float speed);
float Speed();            // the speed set last
float FrameSpeed();       // the speed this frame's Dt was computed with
// Resuming a recorded battle: the clocks are put back where they stood when it began, so times
// kept as clock readings come out bit for bit the same. Frame numbers are left alone.
void SetClock(double now, double realNow);
uint64_t Frame();      // frame index: 1 in the first frame, 0 before it
void SetFpsCap(int fps);  // 30, 60 or 144
int FpsCap();
int64_t ClockTicks();  // local time in 100 ns units since 0001-01-01

// Driven by the app loop (and the test harness).
void BeginFrame(double realDt);  // clamps realDt to [0, 0.1]
void Reset();
}  // namespace Engine::Time
