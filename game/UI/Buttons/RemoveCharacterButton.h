#pragma once
// Sends a placed ally home to free its cell, with 70 % of its card's bread price and 70 % of the
// experience spent on its level-ups back. Two ways: click the button (the removal mode: it lights
// up, the hand darkens, the characters step aside) and tap the ally's cell, or drag from the
// button and let a bed go over the ally. While a hand card is selected for placing, the button is
// disabled.
#include <vector>

#include "core/Core.h"
#include "ui/Pointer.h"

namespace Engine {
class Collider;
namespace Ui {
class Button;
class Image;
}  // namespace Ui
}  // namespace Engine
namespace Items::Cards {
class Card;
}
namespace Characters::Common {
class Character;
}

namespace UI {
class Cell;
}

namespace UI::Buttons {

class HighlightButton;

class RemoveCharacterButton : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(RemoveCharacterButton)
public:
    static constexpr float RefundRate = 0.7f;
    static constexpr const char* BedSprite = "icon_bed";
    static constexpr const char* BedTemplatePath = "Prefabs/UI/RemoveCharacterBed";
    static constexpr const char* SendHomeSound = "UI_send_home";

    static RemoveCharacterButton* Instance() { return Engine::Instance<RemoveCharacterButton>::Get(); }

    // The button in the interface canvas's bottom-right corner, hidden until the battle shows it.
    static RemoveCharacterButton* Build(Engine::Node& canvas);
    // The bed picture that follows a drag.
    static Engine::Ui::Image* BedTemplate();

    Engine::Ref<Engine::Ui::Image> bedTemplate;

    void OnButtonClick();
    void Highlight(bool highlight);
    void Disable(bool disable);
    bool IsHighlight() const { return _isHighlight; }
    bool IsDisable() const { return _isDisable; }
    Engine::Ui::Button* GetButton() const;
    Engine::Ui::Image* Bed() const;  // the bed following a drag, or none
    Characters::Common::Character* CurrentCharacter() const;  // the ally highlighted by a drag

    // Sends the ally standing on the cell home with the refund; false (and a log line) when the
    // cell holds no ally.
    static bool RemoveCellCharacter(Cell* cell);
    // The refunds of an ally bought for `price` that took `levelUpCost` experience in level-ups:
    // 70 % of each, truncated toward zero.
    static int BreadRefund(int price);
    static int ExpRefund(int levelUpCost);

    void OnClickHandCard(Items::Cards::Card* card, bool isSelect);

    uint32_t PointerKinds() const override { return Engine::kPointerDragKinds; }
    void OnPointer(const Engine::PointerEvent& e) override;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    void OnBeginDrag(const Engine::PointerEvent& e);
    void OnDrag(const Engine::PointerEvent& e);
    void OnEndDrag(const Engine::PointerEvent& e);
    void PlaceBed(Engine::Vec2 screenPoint);
    void ClearDrag();

    Engine::Handle<Engine::Ui::Image> _bed;
    Engine::Ref<Engine::Ui::Button> _button;
    Engine::Ref<HighlightButton> _highlightButton;
    bool _isHighlight = false;
    bool _isDisable = false;
    Engine::Handle<Characters::Common::Character> _currentCharacter;
    std::vector<Engine::Collider*> _results;
    // The frame in which the mode last changed: the click that switched it on is not a tap on a
    // cell, whatever lies under the button.
    uint64_t _modeChangedFrame = 0;
    bool _isInstance = false;
    bool _listening = false;
};

}  // namespace UI::Buttons
