#include "random/Random.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "core/Frame.h"
#include "time/Time.h"

namespace Engine {

// ---- PCG32 (XSH RR, 64-bit state) -----------------------------------------------------------
Pcg32::Pcg32(uint64_t seed, uint64_t stream) { Seed(seed, stream); }

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
    _state = 0;
    _inc = (stream << 1u) | 1u;
    Next();
    _state += seed;
    Next();
}

uint32_t Pcg32::Next() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

namespace {
// 24 significant bits map exactly onto a float, and dividing by 2^24 - 1 makes 1.0 reachable.
float ToUnit(uint32_t x) { return static_cast<float>(x >> 8) / 16777215.0f; }

// Exact at both ends, so the inclusive maximum really is produced when u == 1.
float Lerp(float a, float b, float u) {
    if (u <= 0.0f) return a;
    if (u >= 1.0f) return b;
    float v = (1.0f - u) * a + u * b;
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

constexpr uint64_t kPresentationStream = 0x2545f4914f6cdd1dULL;
constexpr uint64_t kGuidStream = 0x4f1bbcdcbfa53e0bULL;

struct State {
    Pcg32 gameplay{ClockSeed()};
    // Sound pitch and choice, voices: what they draw must never shift the battle.
    Pcg32 presentation{ClockSeed() ^ 0x632be59bd9b4e019ULL, kPresentationStream};
    // Separate stream: GUIDs must never shift gameplay draws or scripted test sequences.
    Pcg32 guid{ClockSeed() ^ 0x9e3779b97f4a7c15ULL, kGuidStream};
    std::function<float()> scripted;
    bool hasRunSeed = false;
    int32_t runSeed = 0;
};
State& S() {
    static State s;
    return s;
}
// Seeded from the clock at program start, so scenes have randomness before any reseed.
[[maybe_unused]] const bool g_seededAtStart = (S(), true);
}  // namespace

float Pcg32::Unit() { return ToUnit(Next()); }
float Pcg32::Range(float a, float b) { return Lerp(a, b, Unit()); }

namespace Random {
void Seed(int32_t seed) {
    State& s = S();
    s.gameplay.Seed(static_cast<uint32_t>(seed));
    s.presentation.Seed(static_cast<uint32_t>(seed), kPresentationStream);
}

float Unit(Stream stream) {
    State& s = S();
    if (s.scripted) {
        float u = s.scripted();
        // A script may return anything; keep the documented [0, 1] contract (NaN reads as 0).
        if (!(u >= 0.0f)) return 0.0f;
        return u > 1.0f ? 1.0f : u;
    }
    return stream == Stream::Presentation ? s.presentation.Unit() : s.gameplay.Unit();
}
float Unit() { return Unit(Stream::Battle); }

float Float(Stream stream, float a, float b) { return Lerp(a, b, Unit(stream)); }
float Float(float a, float b) { return Float(Stream::Battle, a, b); }

int Int(Stream stream, int a, int b) {
    if (b <= a) return a;
    int64_t span = static_cast<int64_t>(b) - a;
    auto r = static_cast<int64_t>(a) + static_cast<int64_t>(std::floor(static_cast<double>(Unit(stream)) * span));
    // Unit() can be exactly 1, which would land on the excluded maximum.
    if (r >= b) r = static_cast<int64_t>(b) - 1;
    return static_cast<int>(r);
}
int Int(int a, int b) { return Int(Stream::Battle, a, b); }

void SetRunSeed(int32_t seed) {
    // Tests reset the program between cases; a run seed set by one must not carry into the next.
    Frame::AddResetHook(&ClearRunSeed);
    State& s = S();
    s.hasRunSeed = true;
    s.runSeed = seed;
    Seed(seed);
    // GUIDs name sound groups in logs; with a run seed they come out the same too.
    s.guid.Seed(static_cast<uint32_t>(seed) ^ 0x9e3779b97f4a7c15ULL, kGuidStream);
}
void ClearRunSeed() { S().hasRunSeed = false; }
bool HasRunSeed() { return S().hasRunSeed; }

int32_t SeedFromClock() {
    State& s = S();
    const int32_t seed = s.hasRunSeed ? s.runSeed : static_cast<int32_t>(Time::ClockTicks());
    Seed(seed);
    return seed;
}

uint32_t NextU32() { return S().gameplay.Next(); }
uint64_t BattleState() { return S().gameplay.State(); }

std::string Guid() {
    Pcg32& g = S().guid;
    uint32_t a = g.Next(), b = g.Next(), c = g.Next(), d = g.Next();
    // RFC 4122 version 4 layout, so the text reads like any other random GUID.
    b = (b & 0xffff0fffu) | 0x00004000u;
    c = (c & 0x3fffffffu) | 0x80000000u;
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", a, b >> 16, b & 0xffffu, c >> 16,
                       c & 0xffffu, d);
}

void Install(std::function<float()> unitSource) {
    // A test that forgets to uninstall must not script the next test's draws.
    Frame::AddResetHook(&Uninstall);
    S().scripted = std::move(unitSource);
}
void Uninstall() { S().scripted = nullptr; }
}  // namespace Random

}  // namespace Engine
