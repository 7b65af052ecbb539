#pragma once
// One projectile between its launch and its arrival. The driver keeps and reuses these objects,
// so a launch in a long battle allocates nothing once the driver has warmed up.
#include <cstdint>
#include <memory>

#include "core/Core.h"

namespace Characters::Common {
class Character;
}
namespace Engine {
struct Sprite;
}
namespace Items::Projectiles {
class Projectile;
}
namespace Items::SkillEffects {
class ProjectileEffect;
struct ProjectileData;
}  // namespace Items::SkillEffects

namespace Commons::Tools {

struct ProjectileContext {
    // The hit the projectile carries: its target, the event's damage, and the character whose
    // event launched it (a shared buff-card effect acts for that character, not the last one it
    // was applied to).
    struct Hit {
        Engine::Handle<Characters::Common::Character> target;
        float damage = 0;
        Engine::Handle<Characters::Common::Character> owner;
        // The target node's life epoch when the hit was made: it changes when the character goes
        // back to its pool, so a recycled (perhaps already respawned) target is told apart.
        uint32_t targetEpoch = 0;
    };

    const Items::SkillEffects::ProjectileData* data = nullptr;
    // Keeps the effect (and so its records) alive until the projectile has arrived, even if the
    // character that launched it has taken the effect off meanwhile.
    std::shared_ptr<Items::SkillEffects::ProjectileEffect> effect;
    Engine::Handle<Items::Projectiles::Projectile> instance;  // empty until the launch delay has passed
    Hit attackContext;
    const Engine::Sprite* sprite = nullptr;
    Engine::Vec2 startPosition{};
    Engine::Vec2 currentPosition{};
    Engine::Vec2 endPosition{};
    float timer = 0;
    bool isLoseTarget = false;
    float speed = 0;
    float delay = 0;
    float randomParam = 0;     // side parameter of a curved path; 0: not drawn yet
    float speedVariation = 1;  // speed factor of a curved path
    float curveIntensity = 1;  // sideways reach of a curved path, drawn at the trigger
    Engine::Vec2 curveControlPoint{};
    float groundY = 0;         // where the shadow lies when the target is gone

    // The driver's bookkeeping: the slot of this context in its list of flights (-1: not flying).
    int driverSlot = -1;
    uint64_t driverStamp = 0;  // the driver pass during which it was registered
};

}  // namespace Commons::Tools
