#pragma once
// A menu button that grows a little under the pointer, shrinks while pressed, and can wear an
// outlined, softly filled highlight while the popup it opens is on screen. The highlight lives in
// the button's own copy of the outline material, so lighting one button leaves the others alone;
// it fades on real time, as the popups it marks usually pause the game.
#include "Core/UI/DynamicUI.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Button;
class Image;
}  // namespace Engine::Ui

namespace UI::Buttons {

class HighlightButton : public Core::UI::DynamicUI {
    BF_COMPONENT(HighlightButton)
public:
    static int OutlineColor();  // material property "_OutlineColor"
    static int OutlineWidth();  // material property "_OutlineWidth"
    static int FillColor();     // material property "_FillColor"
    static constexpr float EnterScale = 1.05f;
    static constexpr float PressedScale = 0.95f;
    static constexpr float HighlightWidth = 5;
    static constexpr float HighlightDuration = 0.2f;
    // The material set's name of the outline material every button copies.
    static constexpr const char* MaterialName = "SpriteFillOutline";

    void EnableHighlight(bool enable);
    bool IsHighlighted() const { return _highlighted; }
    Engine::Ui::Image* GetImage() const { return _image.Get(); }
    Engine::Vec3 OriginalScale() const { return _originalScale; }

    // Pointer reactions; the button on the same node takes the pointer itself, so they are fed
    // from its hover and press state.
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerDown();
    void OnPointerUp();

    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Ui::Image> _image;
    Engine::Ref<Engine::Ui::Button> _button;
    Engine::Vec3 _originalScale{1, 1, 1};
    bool _wasHovered = false, _wasPressed = false, _highlighted = false;
    Engine::TweenHandle _outlineTween, _fillTween;
};

}  // namespace UI::Buttons
