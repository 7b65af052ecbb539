#pragma once
#include <cstdint>

namespace Characters::Common {

// A character's own act that an observer of the battle (the battle log) may record, raised through
// Character::OnAction at the moment it happens. What the other character and the number of the
// notification mean depends on the act.
enum class CharacterAction : int32_t {
    BuffGiven = 0,     // other: the ally buffed; number: 1 for a new buff, 0 for a refreshed one
    Threw = 1,         // other: the target (may be none); number: projectiles aimed (targets listed)
    ProjectileHit = 2, // a projectile of the actor landed on its living target, the other
    BeansChanged = 3,  // number: beans won (positive) or lost (negative) by a throw
    BreadBaked = 4,    // number: bread produced
    Carried = 5,       // other: the prey grabbed and carried away
    Dropped = 6,       // other: the prey let fall; number: 1 when it is struck as it lands, 0 if not
    Shapeshifted = 7,  // other: the enemy the actor turned into (the actor is gone)
    Launched = 8,      // other: the character thrown into the air
};

}  // namespace Characters::Common
