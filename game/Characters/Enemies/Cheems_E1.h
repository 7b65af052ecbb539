#pragma once
// The basic melee enemy: walks left along its row, stops when an ally comes into its attack
// range and bites on every "attack" event of its attack animation, and walks on once nobody is
// left in range.
#include "Characters/Common/Enemy.h"

namespace Characters::Enemies {

class Cheems_E1 : public Common::Enemy {
    BF_COMPONENT(Cheems_E1)
public:
    struct AnimName {
        static constexpr const char* default_attack = "default/attack";
    };
    struct Event {
        static constexpr const char* attack = "attack";
    };
    static constexpr const char* TemplatePath = "Prefabs/Characters/Cheems_E1";

    std::string GetDeathAnimationName() override { return "default/death"; }
    void OnSpawn() override;
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToAction() override;

    // The template registered under TemplatePath.
    static void BuildTemplate(Engine::Node& root);

private:
    void OnAttackAnimComplete();
    void OnSkeletonAttackEvent() { _isAttackEvent = true; }
    // Walked all the way into the house.
    void OnMoveComplete();

    bool _isAttackEvent = false;
};

}  // namespace Characters::Enemies
