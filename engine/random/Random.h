#pragma once
// The one shared gameplay generator (PCG32): a seed gives the same sequence on every platform.
// GUIDs and particle emitters use generators of their own so they never shift gameplay.
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

namespace Random {
void Seed(int32_t seed);
float Unit();                       // [0, 1], 1 included: (x >> 8) / (2^24 - 1)
float Float(float a, float b);      // inclusive maximum
int Int(int a, int b);              // exclusive maximum; b <= a gives a
uint32_t NextU32();
std::string Guid();                 // from its own generator
// Tests: a scripted source replaces Unit() draws (Float and Int are derived from Unit()).
void Install(std::function<float()> unitSource);
void Uninstall();
}  // namespace Random

// A separate PCG32 stream (particles, GUIDs, tools).
class Pcg32 {
public:
    explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL, uint64_t stream = 0xda3e39cb94b95bdbULL);
    void Seed(uint64_t seed, uint64_t stream = 0xda3e39cb94b95bdbULL);
    uint32_t Next();
    float Unit();                   // same mapping as Random::Unit
    float Range(float a, float b);

private:
    uint64_t _state = 0, _inc = 1;
};

}  // namespace Engine
