/*
 * Shows a switch's state through the position, colour and wording of two parts. Start places them
 * at once, later value changes slide them, and both ways end in Show, which starts and stops the
 * two tweens.
 */
#include "UI/Components/ToggleSwitch.h"

#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

namespace UI::Components {

void ToggleSwitch::Start() {
    Engine::Ui::Toggle::Start();
    Place(IsOn());
}

void ToggleSwitch::Place(bool on) { Show(on, false); }

void ToggleSwitch::Toggle(bool on) { Show(on, true); }

void ToggleSwitch::Show(bool on, bool slide) {
    // A slide still running would go on moving its part away from the new target, so both stop
    // first.
    _textTween.Kill();
    _knobTween.Kill();
    const Engine::Color color = on ? SwitchOnColor : SwitchOffColor;
    // A rectangle's x goes to `x`, and the tween sliding it there (if any) is kept in `tween`.
    auto moveX = [slide](Engine::Ui::Rectangle* r, float x, Engine::TweenHandle& tween) {
        if (!r) return;
        if (slide) tween = Engine::Ui::Tween::AnchoredX(r, x, Duration).Unscaled();
        else r->SetAnchoredPosition({x, r->AnchoredPosition().y});
    };
    if (Engine::Ui::Text* text = toggleText.Get()) {
        text->SetText(on ? OnText : OffText);
        text->SetColor(color);
        moveX(text->GetNode().Find<Engine::Ui::Rectangle>(), on ? -ToggleTextOffset : ToggleTextOffset, _textTween);
    }
    if (Engine::Ui::Image* knob = toggleImage.Get()) {
        knob->SetColor(color);
        // On puts the knob at 50 and the label at -40; off gives -50 and 40.
        moveX(knob->GetNode().Find<Engine::Ui::Rectangle>(), on ? ToggleImageOffset : -ToggleImageOffset, _knobTween);
    }
}

}  // namespace UI::Components
