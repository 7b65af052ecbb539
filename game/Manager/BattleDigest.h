#pragma once
// A stable fingerprint of the battle as it stands: every living character (side, id, row, exact
// position, health, level, animation state, death), the counters, the waves and their clock, the
// game clock and the battle's random generator. Two boards with the same digest play on alike, so
// a resumed battle proves with it that it stands where the one it resumes stood.
#include <cstdint>
#include <string>

namespace Manager {

class BattleDigest {
public:
    // The lines the hash is taken of (for a test's message when two boards part).
    static std::string Describe();
    // The same lines written into out (its old contents replaced, its buffer kept).
    static void Describe(std::string& out);
    // FNV-1a (64 bits) of Describe(), as 16 hex digits.
    static std::string Compute();
    // The same digest written into into, reusing its buffer: the periodic saves take one.
    static void Compute(std::string& into);
    static uint64_t Hash(const std::string& text);
    // Living allies and enemies on the board (for the log).
    static int Living(bool allies);
};

}  // namespace Manager
