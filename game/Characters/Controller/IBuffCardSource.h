#pragma once
// What the buff controller reads from the store of buff-card effects: the global modifiers and
// skill effects the cards collected so far gave each side. The battle's global buff store
// implements it and installs itself (BuffController::SetBuffCardSource) while it exists; with no
// store installed a character gets no buff-card effects.
#include <memory>
#include <vector>

#include "Characters/Common/CharacterType.h"
#include "Characters/Common/StatsModifier.h"

namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Characters::Controller {

class IBuffCardSource {
public:
    virtual ~IBuffCardSource() = default;
    // The side's list, or null when the side has none.
    virtual const std::vector<Common::StatsModifierPtr>* GlobalModifiersOf(Common::CharacterType side) const = 0;
    // One shared instance per effect and side (not copies).
    virtual const std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>>* GlobalSkillEffectsOf(
        Common::CharacterType side) const = 0;
};

}  // namespace Characters::Controller
