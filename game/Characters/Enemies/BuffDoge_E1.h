#pragma once
// The strong dog, usually what a Cheems turns into: it walks left, and when an ally is in reach
// it throws one punch of real damage, shown as a critical hit, that launches the ally into the
// air and kills it; then it walks on. Its hide is thick: it does not flinch when hit.
#include <array>
#include <string_view>

#include "Characters/Common/Enemy.h"

namespace Characters::Enemies {

class BuffDoge_E1 : public Common::Enemy {
    BF_COMPONENT(BuffDoge_E1)
public:
    struct AnimName : Common::Enemy::AnimName {
        static constexpr const char* shapeshift = "cheems/shapeshift";
    };
    static constexpr std::array<std::string_view, 2> AttackAnimQueue{"default/attack", "default/idle"};
    static constexpr const char* TemplatePath = "Prefabs/Characters/BuffDoge_E1";
    // The launch of a struck ally: up and backwards.
    static constexpr float LaunchForce = 20;
    static constexpr float LaunchAngle = 115;

    // Authored on the template.
    std::string shapeshiftSound = "Char_shapeshift_doge";
    std::string attackSound = "Char_doge_attack";

    // Its one punch per attack sequence instead of the plain melee strike.
    void TransitionToAction() override;
    void TransitionToShapeshift() override;

    static void BuildTemplate(Engine::Node& root);
};

}  // namespace Characters::Enemies
