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
    // FNV-1a (64 bits) of Describe(), as 16 hex digits.
    static std::string Compute();
    static uint64_t Hash(const std::string& text);
    // Living allies and enemies on the board (for the log).
    static int Living(bool allies);
};

}  // namespace Manager
