#pragma once
// The swordsman: walks left along its row, stops when an ally comes into its attack range and
// cuts on every "attack" event of its swing, with a sword flash on the victim and the swing's
// whoosh; it flinches when hit and walks on once nobody is left in range.
#include "Characters/Common/Enemy.h"
#include "Commons/Particles/EffectName.h"

namespace Characters::Enemies {

class Swordsman_E1 : public Common::Enemy {
    BF_COMPONENT(Swordsman_E1)
public:
    struct Event : Common::Enemy::Event {
        static constexpr const char* audio_sword_swing = "audio_sword_swing";
    };
    static constexpr const char* TemplatePath = "Prefabs/Characters/Swordsman_E1";

    // Authored on the template.
    std::string swordSwingSound = "Char_sword_swing";
    Commons::Particles::EffectName swordHitEffectName = Commons::Particles::EffectName::Skill_CheemsSwordFlash;
    Engine::Vec2 swordHitEffectOffset{-0.55f, 0.7f};

    void OnSpawn() override;
    void OnReturn() override;

    static void BuildTemplate(Engine::Node& root);

protected:
    void OnReceiveDamageAnim(Common::Character* attacker, float damage) override;
    void OnSkeletonAttackEvent() override;
};

}  // namespace Characters::Enemies
