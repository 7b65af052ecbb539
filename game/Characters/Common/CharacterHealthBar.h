#pragma once
// The small bar over a character: the remaining health as the fill's horizontal scale, and the
// level digits and up to three icons of the equipment worn. It fades in and out with the player's
// health-bar setting.
#include <array>
#include <vector>

#include "Characters/Common/CharacterType.h"
#include "Commons/Tools/IPoolable.h"
#include "core/Core.h"
#include "events/Event.h"
#include "render/SpriteDrawable.h"
#include "tween/Tween.h"

namespace Characters::Common {

class Equipment;

class CharacterHealthBar : public Engine::Component, public Commons::Tools::IPoolable {
    BF_COMPONENT(CharacterHealthBar)
public:
    static constexpr Engine::Vec3 TensDigitPos{-0.12f, 0, 0};
    static constexpr Engine::Vec3 UnitsDigitPos{0.12f, 0, 0};
    static constexpr Engine::Color EnemyHealthBarColor{1, 0.26f, 0.26f, 1};
    static constexpr Engine::Color AllyHealthBarColor{0, 1, 0.3f, 1};
    static constexpr float AllyEquipSlotGroupX = 0.0f;
    static constexpr float EnemyEquipSlotGroupX = 1.334f;

    CharacterType healthBarOwner = CharacterType::Ally;
    Engine::Ref<Engine::Node> fillTrans;
    std::vector<Engine::Ref<Engine::SpriteDrawable>> digitRenderers;  // tens (or single), units
    std::vector<std::string> levelNumbers;                            // digit sprite names 0..9
    // The equipment icons, each in a slot node of its own ("EquipSlotGroup/Slot (i)").
    std::array<Engine::Ref<Engine::SpriteDrawable>, 3> equipRenderers;

    void OnCreate() override;
    void OnDestroying() override;
    void Spawn() override;
    void Return() override;

    void SetVisible(bool visible);
    void UpdateHealth(float lostHealth, float maxHealth);
    void SetHealthPercent(float percent);
    void UpdateLevel(int level);
    // The first three pieces' pictures in the slots, in order; the other slots hidden.
    void UpdateEquip(const std::vector<Equipment*>& equipList);
    void SetAlpha(float alpha);
    void SetLayer(int layer);
    // The side's look, as authored: "Fill" and "LevelFrame" in the side's colour, the equipment
    // row centred over an ally's bar and off to the right of an enemy's.
    void ApplyOwnerLook();
    float Alpha() const { return _alpha; }

private:
    std::vector<Engine::Ref<Engine::SpriteDrawable>> _spriteRenderers;
    Engine::TweenHandle _visibilityTween;
    Engine::Connection _visibilityListener;
    float _alpha = 1;
};

}  // namespace Characters::Common
