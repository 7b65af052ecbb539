#pragma once
#include <cstdint>

namespace Characters::Common {

// The role of an ally; authored for the deck and guide, no battle logic reads it.
enum class AllyType : int32_t {
    Attacking = 0,
    Defensive = 1,
    Producing = 2,
    Support = 3,
    InstantKill = 4,
    SpecialFunction = 5,
};

}  // namespace Characters::Common
