#pragma once
// The basic melee enemy: walks left along its row, stops when an ally comes into its attack
// range and bites on every "attack" event of its attack animation, and walks on once nobody is
// left in range. At spawn it may be marked to transform: a marked Cheems hit while its health is at
// or below a fraction of its maximum turns into another enemy (the BuffDoge) on the spot.
#include <string>

#include "Characters/Common/Enemy.h"
#include "Core/ToolKits/Probability.h"

namespace Characters::Enemies {

class Cheems_E1 : public Common::Enemy {
    BF_COMPONENT(Cheems_E1)
public:
    static constexpr const char* TemplatePath = "Prefabs/Characters/Cheems_E1";

    // Authored on the template.
    float transformProbability = 0.25f;  // chance, drawn once per life, that it may transform
    float transformThreshold = 0.1f;     // fraction of maximum health at or below which it does
    std::string transformCharacterName = "BuffDoge_E1";

    void OnAwake() override;
    void OnSpawn() override;
    void TransitionToShapeshift() override;

    // This life may still transform.
    bool IsTransformEnable() const { return _isTransformEnable; }
    void SetTransformEnable(bool enable) { _isTransformEnable = enable; }

    // The template registered under TemplatePath.
    static void BuildTemplate(Engine::Node& root);

protected:
    void OnReceiveDamageAnim(Common::Character* attacker, float damage) override;

private:
    bool _isTransformEnable = false;
    // Lives as long as the object: an unmarked life raises the next one's chance a little.
    Core::ToolKits::Probability _transformProbability{0.25f, ""};
};

}  // namespace Characters::Enemies
