/*
 * Keeps one process-wide clock that BeginFrame advances by a clamped frame time. Scale and speed
 * setters write only pending values, which BeginFrame takes over before it computes the scaled
 * step, so a change made during a frame cannot alter that frame's readings. SetClock and SetFpsCap
 * act at once.
 */
#include "time/Time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "log/Log.h"

namespace Engine::Time {
namespace {
struct Clock {
    float dt = 0, realDt = 0;
    double realFrameTime = 0;
    double now = 0, realNow = 0;
    float scale = 1, pendingScale = 1;
    float speed = 1, pendingSpeed = 1;
    uint64_t frame = 0;
    int fpsCap = 60;
};
Clock& C() {
    static Clock c;
    return c;
}
constexpr double kMaxRealDt = 0.1;  // a load or a window drag must not teleport anything
}  // namespace

float Dt() { return C().dt; }
float RealDt() { return C().realDt; }
double RealFrameTime() { return C().realFrameTime; }
double Now() { return C().now; }
double RealNow() { return C().realNow; }
float Scale() { return C().pendingScale; }
float FrameScale() { return C().scale; }
uint64_t Frame() { return C().frame; }
int FpsCap() { return C().fpsCap; }

void SetScale(float s) {
    // The negated comparison rejects NaN along with negatives; isfinite then stops infinity.
    if (!(s >= 0) || !std::isfinite(s)) {
        Log::Error("Time::SetScale({}): the time scale must be a finite value >= 0; kept {}", s, C().pendingScale);
        return;
    }
    C().pendingScale = s;
}

void SetSpeed(float speed) {
    if (speed != 1 && speed != 2) {
        Log::Warning("Time::SetSpeed({}): only 1 or 2 are offered; kept {}", speed, C().pendingSpeed);
        return;
    }
    C().pendingSpeed = speed;
}
float Speed() { return C().pendingSpeed; }
float FrameSpeed() { return C().speed; }

void SetClock(double now, double realNow) {
    if (!std::isfinite(now) || !std::isfinite(realNow) || now < 0 || realNow < 0) {
        Log::Error("Time::SetClock({}, {}): clock readings must be finite and not negative; kept", now, realNow);
        return;
    }
    C().now = now;
    C().realNow = realNow;
}

void SetFpsCap(int fps) {
    if (fps != 30 && fps != 60 && fps != 144) {
        Log::Warning("Time::SetFpsCap({}): only 30, 60 or 144 are offered; kept {}", fps, C().fpsCap);
        return;
    }
    C().fpsCap = fps;
}

int64_t ClockTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    int64_t unix100ns = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(now.time_since_epoch()).count();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: UTC+8 gives 28800 s, or
    // 288000000000 ticks. The result therefore jumps when the local offset changes.
    int64_t offset = int64_t(local.tm_gmtoff) * 10000000;
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;  // 1970-01-01 counted from 0001-01-01
    return kUnixEpochTicks + unix100ns + offset;
}

void BeginFrame(double realDt) {
    Clock& c = C();
    // NaN fails the comparison as well and becomes 0, so it cannot get into the running sums.
    if (!(realDt >= 0)) realDt = 0;
    if (realDt > kMaxRealDt) realDt = kMaxRealDt;
    c.scale = c.pendingScale;
    c.speed = c.pendingSpeed;
    c.realFrameTime = realDt;
    c.realDt = float(realDt);
    // A 0.25 s frame is clamped to 0.1; at scale 0.5 and speed 1, dt is 0.05 while realNow still
    // gains 0.1.
    c.dt = float(realDt * c.scale * c.speed);
    c.realNow += realDt;
    // Adds the rounded float rather than the double product, so Now() advances by exactly what
    // Dt() reports.
    c.now += double(c.dt);
    ++c.frame;
}

// Also drops pending scale and speed and puts the frame cap back to 60.
void Reset() { C() = Clock{}; }
}  // namespace Engine::Time
