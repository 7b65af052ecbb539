#pragma once
// The battle's store of what buff cards gave each side: every modifier once per copy of a card,
// in gain order, and one shared instance of every skill effect per side. The characters' buff
// controllers read it at every spawn and return; the buff-card popup fills it and applies new
// entries to the characters already on the board. Every battle starts with it empty.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/CharacterType.h"
#include "Characters/Common/StatsModifier.h"
#include "Characters/Controller/IBuffCardSource.h"
#include "core/Core.h"

namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Manager {

class GlobalBuffManager : public Engine::Component, public Characters::Controller::IBuffCardSource {
    BF_COMPONENT(GlobalBuffManager)
public:
    using CharacterType = Characters::Common::CharacterType;
    using SkillEffectPtr = std::shared_ptr<Items::SkillEffects::ProjectileEffect>;

    static GlobalBuffManager* Instance() { return Engine::Instance<GlobalBuffManager>::Get(); }

    // Keyed by side; ordered maps, so every walk over them has the same order on every run.
    std::map<CharacterType, std::vector<Characters::Common::StatsModifierPtr>> GlobalModifiers;
    std::map<CharacterType, std::vector<SkillEffectPtr>> GlobalSkillEffects;

    void ClearAllGlobalEffect();
    // The side's shared effect with this id, or none.
    SkillEffectPtr FindSkillEffect(CharacterType side, const std::string& effectId) const;

    // What the buff controllers read (null when the side has nothing).
    const std::vector<Characters::Common::StatsModifierPtr>* GlobalModifiersOf(CharacterType side) const override;
    const std::vector<SkillEffectPtr>* GlobalSkillEffectsOf(CharacterType side) const override;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    bool _isInstance = false;
};

}  // namespace Manager
