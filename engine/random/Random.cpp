#include "random/Random.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "core/Frame.h"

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

struct State {
    Pcg32 gameplay{ClockSeed()};
    // Separate stream: GUIDs must never shift gameplay draws or scripted test sequences.
    Pcg32 guid{ClockSeed() ^ 0x9e3779b97f4a7c15ULL, 0x4f1bbcdcbfa53e0bULL};
    std::function<float()> scripted;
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
void Seed(int32_t seed) { S().gameplay.Seed(static_cast<uint32_t>(seed)); }

float Unit() {
    State& s = S();
    if (s.scripted) {
        float u = s.scripted();
        // A script may return anything; keep the documented [0, 1] contract (NaN reads as 0).
        if (!(u >= 0.0f)) return 0.0f;
        return u > 1.0f ? 1.0f : u;
    }
    return s.gameplay.Unit();
}

float Float(float a, float b) { return Lerp(a, b, Unit()); }

int Int(int a, int b) {
    if (b <= a) return a;
    int64_t span = static_cast<int64_t>(b) - a;
    auto r = static_cast<int64_t>(a) + static_cast<int64_t>(std::floor(static_cast<double>(Unit()) * span));
    // Unit() can be exactly 1, which would land on the excluded maximum.
    if (r >= b) r = static_cast<int64_t>(b) - 1;
    return static_cast<int>(r);
}

uint32_t NextU32() { return S().gameplay.Next(); }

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
