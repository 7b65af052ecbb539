#pragma once
// The details of the character the player tapped on the board: name, animated portrait, level,
// the current stats, health and the three equipment places. An ally can be levelled up for
// experience (up to the level cap) or reset to its starting level for 70 % of the experience spent
// on it, which also takes off all its equipment. The popup follows the shown character live: it
// refreshes on every stats or health change and closes when the character dies.
//
// Every button handler does nothing once no character is shown: the panel stays tappable while it
// flies out, and the character it showed may be gone by then.
#include <array>
#include <string>

#include "Core/UI/DynamicUI.h"
#include "core/Core.h"

namespace Engine::Ui {
class Button;
class Image;
class Rectangle;
class SkeletonImage;
class Text;
}  // namespace Engine::Ui
namespace Characters::Common {
class Character;
class Equipment;
}  // namespace Characters::Common
namespace UI::Components {
class EquipSlot;
}

namespace UI::Popups {

class CharDetailPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(CharDetailPopup)
public:
    using Character = Characters::Common::Character;

    // The level price while level-up is possible, and while it is not.
    static constexpr Engine::Color TextColor{0.94f, 0.85f, 0.74f, 1};
    static constexpr Engine::Color DisabledTextColor{0.5f, 0.5f, 0.5f, 1};

    static CharDetailPopup* Instance() { return Engine::Instance<CharDetailPopup>::Get(); }
    // The shown character, or none (also once that character's object is gone).
    static Character* ShowingCharacter();

    // Builds the popup, hidden, under an interface canvas node.
    static CharDetailPopup* Build(Engine::Node& canvas);

    // ---- set by the builder ----
    Engine::Ref<Engine::Ui::Text> characterNameText, levelText, healthBarText;
    Engine::Ref<Engine::Ui::Rectangle> healthBar;
    Engine::Ref<Engine::Ui::Rectangle> expBar;  // not driven here
    Engine::Ref<Engine::Ui::Text> attackValue, defenseValue, healthMaxValue, attackSpeedValue, attackRangeValue,
        critRateValue, critMultValue;
    Engine::Ref<Engine::Ui::Text> levelCostValue;
    std::array<Engine::Ref<Components::EquipSlot>, 3> equipSlots;
    Engine::Ref<Engine::Ui::SkeletonImage> characterSkeleton;
    // Shown instead of the animated picture for a character drawn without a skeleton: the
    // picture it is drawn with on the board.
    Engine::Ref<Engine::Ui::Image> characterPicture;
    Engine::Ref<Engine::Ui::Button> levelUpButton, resetButton, closeButton;
    Engine::Ref<Engine::Node> unnecessaryEquipsContainer;
    // Why the last piece could not go on the shown character (empty when none was refused).
    Engine::Ref<Engine::Ui::Text> tipText;

    using DynamicUI::PopupShow;
    void PopupShow(Character* character);
    void PopupHide(float duration = 0) override;

    void OnLevelUpButtonClick();
    void OnResetButtonClick();
    void OnCloseButtonClick() { PopupHide(0); }

    void AddEquip(Characters::Common::Equipment& equipment);
    void UpdateEquipInfo(bool isUpdateBaseStats);
    void UpdateCharCreation();
    void UpdateBaseStatsInfo();
    void UpdateCurCharHealthInfo();
    void UpdateButtonState();
    void ActiveLevelUpButton(bool isActive);
    void ActiveResetButton(bool isActive);
    bool LevelUpActive() const;
    bool ResetActive() const;
    // Writes the number as the shortest text that reads back as the same float: 3 as "3", 1.25 as
    // "1.25".
    static void UpdateStatText(Engine::Ui::Text* text, float value);
    static std::string StatText(float value);
    // value rounded to two decimals, halves to even.
    static float Round2(float value);

    void AddStatsChanged(Character* character);
    void RemoveStatsChanged(Character* character);

    // Global handlers.
    void OnExpCountChanged(int change);
    void OnSelectCharacter(Character* character, bool isSelect);
    void OnEquipAddedToCharacter(Characters::Common::Equipment* equipment);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnCharacterDeath(bool isNaturalDeath);
    void OnEquipRefused(Character* character, const std::string& reason);
    void SetTip(const std::string& text);

    static inline Engine::Handle<Character> _showingCharacter;
    // The character whose own events this popup listens to (the shown one, or none).
    Engine::Handle<Character> _subscribed;
    bool _isInstance = false;
    bool _listening = false;
    Engine::Connection _refusedConnection;
};

}  // namespace UI::Popups
