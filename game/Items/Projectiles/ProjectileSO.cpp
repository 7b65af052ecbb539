/*
 * Reads a projectile asset from JSON and checks that it and its effects carry ids.
 */
#include "Items/Projectiles/ProjectileSO.h"

#include "assets/Assets.h"
#include "assets/JsonField.h"
#include "core/Core.h"

namespace Items::Projectiles {

// Effects are appended, so `out` should start empty; one is added per list entry, which lets
// Validate report errors by the same index.
void ProjectileSO::FromJson(const Engine::JsonField& j, ProjectileSO& out) {
    out.projectileId = j["projectileId"].String();
    out.initialized = j["initialized"].Bool(true);
    const Engine::JsonField list = j["effects"];
    for (size_t i = 0; i < list.Size(); ++i) out.effects.push_back(SkillEffects::ProjectileEffect::Load(list[i]));
}

void ProjectileSO::Validate(const Engine::JsonField& j) const {
    if (projectileId.empty()) j["projectileId"].Error("a projectile asset needs its id");
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i]->effectId.empty()) j["effects"][i]["effectId"].Error("an effect needs its id");
}

}  // namespace Items::Projectiles
