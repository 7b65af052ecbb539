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

void ToggleSwitch::Place(bool on) {
    _textTween.Kill();
    _knobTween.Kill();
    const Engine::Color color = on ? SwitchOnColor : SwitchOffColor;
    if (Engine::Ui::Text* text = toggleText.Get()) {
        text->SetText(on ? OnText : OffText);
        text->SetColor(color);
        if (auto* r = text->GetNode().Find<Engine::Ui::Rectangle>())
            r->SetAnchoredPosition({on ? -ToggleTextOffset : ToggleTextOffset, r->AnchoredPosition().y});
    }
    if (Engine::Ui::Image* knob = toggleImage.Get()) {
        knob->SetColor(color);
        if (auto* r = knob->GetNode().Find<Engine::Ui::Rectangle>())
            r->SetAnchoredPosition({on ? ToggleImageOffset : -ToggleImageOffset, r->AnchoredPosition().y});
    }
}

void ToggleSwitch::Toggle(bool on) {
    _textTween.Kill();
    _knobTween.Kill();
    const Engine::Color color = on ? SwitchOnColor : SwitchOffColor;
    if (Engine::Ui::Text* text = toggleText.Get()) {
        text->SetText(on ? OnText : OffText);
        text->SetColor(color);
        if (auto* r = text->GetNode().Find<Engine::Ui::Rectangle>())
            _textTween = Engine::Ui::Tween::AnchoredX(r, on ? -ToggleTextOffset : ToggleTextOffset, Duration).Unscaled();
    }
    if (Engine::Ui::Image* knob = toggleImage.Get()) {
        knob->SetColor(color);
        if (auto* r = knob->GetNode().Find<Engine::Ui::Rectangle>())
            _knobTween = Engine::Ui::Tween::AnchoredX(r, on ? ToggleImageOffset : -ToggleImageOffset, Duration).Unscaled();
    }
}

}  // namespace UI::Components
