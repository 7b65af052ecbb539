#pragma once
// The one shared gameplay generator (PCG32): a seed gives the same sequence on every platform.
// GUIDs and particle emitters use generators of their own so they never shift gameplay, and so do
// the other draws that only change what is heard or seen (the Presentation stream): a battle then
// comes out the same with or without a window, sound or effects.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace Random {
// Battle: everything that decides the battle (rolls, rows, timers); it replays from the seed.
// Presentation: sound pitch and choice, voice lines; never read by the battle.
enum class Stream { Battle, Presentation };

void Seed(int32_t seed);            // the battle stream, and the presentation stream from the same seed
float Unit();                       // [0, 1], 1 included: (x >> 8) / (2^24 - 1)
float Float(float a, float b);      // inclusive maximum
int Int(int a, int b);              // exclusive maximum; b <= a gives a
float Unit(Stream stream);
float Float(Stream stream, float a, float b);
int Int(Stream stream, int a, int b);
uint32_t NextU32();
// Where the battle stream stands (its generator's internal state): equal states draw equal
// sequences, so a resumed battle's digest includes it.
uint64_t BattleState();
std::string Guid();                 // from its own generator

// A seed for the whole run (breadfront --seed N): it seeds the streams at once, and every later
// SeedFromClock() uses it instead of the clock, so the battle's own reseed replays too.
void SetRunSeed(int32_t seed);
void ClearRunSeed();
bool HasRunSeed();
// Seeds with the run seed when one is set, otherwise with the clock's ticks cut to 32 bits.
// Returns the seed used.
int32_t SeedFromClock();

// Tests: a scripted source replaces Unit() draws of both streams (Float and Int are derived from
// Unit()). Values outside [0, 1] are clamped. A program reset (each test's harness) uninstalls it.
void Install(std::function<float()> unitSource);
void Uninstall();

// A scripted source: the values in order, then from the start again.
//   Random::Install(Random::Scripted{0.1f, 0.99f});
class Scripted {
public:
    Scripted(std::initializer_list<float> values) : Scripted(std::vector<float>(values)) {}
    explicit Scripted(std::vector<float> values) : _s(std::make_shared<State>(State{std::move(values), 0})) {}
    float operator()() const {
        if (_s->values.empty()) return 0.0f;
        return _s->values[_s->used++ % _s->values.size()];
    }
    // Draws taken so far (shared by copies, so the installed copy counts for the test's copy).
    size_t Used() const { return _s->used; }

private:
    struct State {
        std::vector<float> values;
        size_t used;
    };
    std::shared_ptr<State> _s;
};
}  // namespace Random

// A separate PCG32 stream (particles, GUIDs, tools).
class Pcg32 {
public:
    explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL, uint64_t stream = 0xda3e39cb94b95bdbULL);
    void Seed(uint64_t seed, uint64_t stream = 0xda3e39cb94b95bdbULL);
    uint32_t Next();
    float Unit();                   // same mapping as Random::Unit
    float Range(float a, float b);
    uint64_t State() const { return _state; }

private:
    uint64_t _state = 0, _inc = 1;
};

}  // namespace Engine
