#pragma once
// An on/off switch drawn as a knob that slides across its track, with the label "开" or "关" on
// the other side. The slide runs on real time: the switches live in the settings, which pause
// the game.
#include "tween/Tween.h"
#include "ui/Toggle.h"

namespace Engine::Ui {
class Image;
class Text;
}  // namespace Engine::Ui

namespace UI::Components {

class ToggleSwitch : public Engine::Ui::Toggle {
    BF_COMPONENT(ToggleSwitch)
public:
    static constexpr Engine::Color SwitchOnColor{0, 0.67f, 0.59f, 1};
    static constexpr Engine::Color SwitchOffColor{0.69f, 0.62f, 0.51f, 1};
    static constexpr float ToggleImageOffset = 50;
    static constexpr float ToggleTextOffset = 40;
    static constexpr float Duration = 0.15f;
    static constexpr const char* OnText = "开";
    static constexpr const char* OffText = "关";

    Engine::Ref<Engine::Ui::Text> toggleText;
    Engine::Ref<Engine::Ui::Image> toggleImage;

    // Animates the label and the knob to the given side.
    void Toggle(bool on);
    // Puts them there at once (a switch set up before it is first seen).
    void Place(bool on);

    void Start() override;

protected:
    void OnValueChanged(bool on) override { Toggle(on); }

private:
    // Both of the above: the label and the knob go to the side of `on`, sliding or at once.
    void Show(bool on, bool slide);
    Engine::TweenHandle _textTween, _knobTween;
};

}  // namespace UI::Components
