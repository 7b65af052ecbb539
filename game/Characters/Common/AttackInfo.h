#pragma once
// One hit travelling from the attacker to the victim's combat controller.
#include "core/Core.h"

namespace Characters::Common {

class Character;

struct AttackInfo {
    // May be empty: a self-kill, or a hit that names no attacker. A handle, because a hit can
    // outlive its attacker (a projectile still in flight).
    Engine::Handle<Character> Attacker;
    float Damage = 0;              // before the victim's defence
    bool IsCrit = false;
    bool IsRealDamage = false;     // ignores defence
    bool IsSecondaryDamage = false;  // raises no received-damage event on the victim
};

// Scaling a hit scales only its damage; attacker and flags travel unchanged.
inline AttackInfo operator*(AttackInfo info, float factor) {
    info.Damage *= factor;
    return info;
}
inline AttackInfo operator*(float factor, AttackInfo info) { return info * factor; }

}  // namespace Characters::Common
