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
    struct AnimName {
        static constexpr const char* default_attack = "default/attack";
    };
    struct Event {
        static constexpr const char* attack = "attack";
        static constexpr const char* audio_sword_swing = "audio_sword_swing";
    };
    static constexpr const char* TemplatePath = "Prefabs/Characters/Swordsman_E1";

    // Authored on the template.
    std::string swordSwingSound = "Char_sword_swing";
    Commons::Particles::EffectName swordHitEffectName = Commons::Particles::EffectName::Skill_CheemsSwordFlash;
    Engine::Vec2 swordHitEffectOffset{-0.55f, 0.7f};

    std::string GetDeathAnimationName() override { return "default/death"; }
    void OnSpawn() override;
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToAction() override;

    static void BuildTemplate(Engine::Node& root);

private:
    void OnAttackAnimComplete();
    void OnReceiveDamageAnim(Common::Character* attacker, float damage);
    void OnSkeletonAttackEvent();
    void OnMoveComplete();

    bool _isAttackEvent = false;
};

}  // namespace Characters::Enemies
