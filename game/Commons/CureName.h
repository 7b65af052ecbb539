#pragma once
#include <cstdint>

namespace Commons {

// The level-growth curves. Step18Growth20 grows attack, defence and health; Step18Growth3 attack
// speed and crit rate; Step18Growth2 crit multiplier and bread yield; Step18Growth05 production time.
enum class CureName : int32_t {
    Step18Growth20 = 0,
    Step18Growth3 = 1,
    Step18Growth2 = 2,
    Step18Growth05 = 3,
};

}  // namespace Commons
