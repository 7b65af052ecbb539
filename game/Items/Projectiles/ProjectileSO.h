#pragma once
// One kind of thrown thing (the melon, the cards): the skill effects a character using it clones
// and applies. Stored as assets/SO/Projectiles/<name>.json.
#include <memory>
#include <string>
#include <vector>

#include "Items/SkillEffects/ProjectileEffect.h"

namespace Engine {
class JsonField;
}

namespace Items::Projectiles {

class ProjectileSO {
public:
    static constexpr const char* Folder = "SO/Projectiles";

    std::string projectileId;
    // Authored templates: never applied themselves, only their clones.
    std::vector<std::shared_ptr<const SkillEffects::ProjectileEffect>> effects;
    // Authoring flag kept with the file. Loading never empties a stored asset's effects: a file
    // without the flag reads as initialised.
    bool initialized = true;

    static void FromJson(const Engine::JsonField& j, ProjectileSO& out);
    void Validate(const Engine::JsonField& j) const;
};

}  // namespace Items::Projectiles
