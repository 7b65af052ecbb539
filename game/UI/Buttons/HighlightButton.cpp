/*
 * Polls the sibling button each frame, turns changes in its hover and press state into scale
 * steps, and fades an outline and a fill on the image's material when told to. OnCreate finds the
 * button and the image, and Start gives the image its material and clears the highlight on it.
 * EnableHighlight works on that material, so before Start has run it may only record the flag.
 * Scaling and highlighting share no state and can overlap freely.
 */
#include "UI/Buttons/HighlightButton.h"

#include "Commons/MaterialsData.h"
#include "Manager/GameManager.h"

#include "Commons/Tools/MyColor.h"
#include "render/Material.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace UI::Buttons {

using Commons::Tools::MyColor;

int HighlightButton::OutlineColor() {
    // Looked up on the first call and kept in the static, so later calls cost no name search.
    static const int id = Engine::PropId("_OutlineColor");
    return id;
}
int HighlightButton::OutlineWidth() {
    static const int id = Engine::PropId("_OutlineWidth");
    return id;
}
int HighlightButton::FillColor() {
    static const int id = Engine::PropId("_FillColor");
    return id;
}

void HighlightButton::OnCreate() {
    DynamicUI::OnCreate();
    HideAtOnce();
    _button = GetNode().Find<Engine::Ui::Button>();
    _image = GetNode().Find<Engine::Ui::Image>();
}

void HighlightButton::Start() {
    if (Engine::Ui::Button* button = _button.Get()) {
        button->SetInteractive(true);
        button->SetTransition(Engine::Ui::Transition::ColorTint);
        Engine::Ui::ColorTint tint;
        tint.normal = tint.highlighted = tint.pressed = tint.selected = {1, 1, 1, 1};
        tint.disabled = MyColor::DisableColor;
        tint.multiplier = 1;
        tint.fadeDuration = 0.1f;
        button->SetTint(tint);
    }
    // Every later scale is computed from this value and not from the current one, so repeated
    // hovers and presses cannot drift: from 2 the button goes to 2.1 under the pointer and 1.9
    // while pressed.
    _originalScale = GetNode().LocalScale();
    if (Engine::Ui::Image* image = _image.Get()) {
        // Each button edits its own copy: one lit button must not light every other one.
        // The battle's shared material when there is a battle; the title screen makes its own.
        Engine::MaterialPtr shared;
        if (const Manager::GameManager* game = Manager::GameManager::Instance(); game && game->materialsData)
            shared = game->materialsData->GetMaterial(Commons::MaterialName::SpriteFillOutline);
        image->SetMaterial(shared ? shared : Engine::Material::Create("fill-outline", MaterialName));
        const Engine::MaterialPtr& m = image->MaterialCopy();
        m->SetFloat(OutlineWidth(), 0);
        // Only the alpha is cleared. The material keeps its outline colour, which EnableHighlight
        // later fades back in.
        m->SetColor(OutlineColor(), m->GetColor(OutlineColor(), {1, 1, 1, 1}).WithAlpha(0));
        m->SetColor(FillColor(), MyColor::TransparentColor);
    }
}

void HighlightButton::Update() {
    const Engine::Ui::Button* button = _button.Get();
    if (!button) return;
    const bool hovered = button->IsHovered(), pressed = button->IsPressed();
    if (hovered != _wasHovered) hovered ? OnPointerEnter() : OnPointerExit();
    // Press is handled after hover, so when both begin in one frame the pressed scale is the one
    // that stays.
    if (pressed != _wasPressed) pressed ? OnPointerDown() : OnPointerUp();
    _wasHovered = hovered;
    _wasPressed = pressed;
}

void HighlightButton::OnPointerEnter() { GetNode().SetLocalScale(_originalScale * EnterScale); }
void HighlightButton::OnPointerExit() { GetNode().SetLocalScale(_originalScale); }
void HighlightButton::OnPointerDown() { GetNode().SetLocalScale(_originalScale * PressedScale); }
void HighlightButton::OnPointerUp() { GetNode().SetLocalScale(_originalScale); }

void HighlightButton::EnableHighlight(bool enable) {
    _highlighted = enable;
    Engine::Ui::Image* image = _image.Get();
    if (!image || !image->GetMaterial()) return;
    Engine::MaterialPtr m = image->MaterialCopy();
    m->SetFloat(OutlineWidth(), enable ? HighlightWidth : 0);
    // Both running fades end before new ones start, or a quick on and off would leave two tweens
    // writing the same property. The new fade begins from whatever colour the old one had reached.
    _outlineTween.Kill();
    _fillTween.Kill();
    const Engine::Color outlineEnd = m->GetColor(OutlineColor(), {1, 1, 1, 1}).WithAlpha(enable ? 1.0f : 0.0f);
    const Engine::Color fillEnd = enable ? MyColor::TransparentColor03 : MyColor::TransparentColor;
    // The tweens hold the material weakly: they do not keep it alive, and once it is gone the
    // getters return a default colour and the setters do nothing.
    std::weak_ptr<Engine::Material> weak = m;
    const int outlineId = OutlineColor(), fillId = FillColor();
    _outlineTween = Engine::Tweens::To(
                        [weak, outlineId] { auto s = weak.lock(); return s ? s->GetColor(outlineId) : Engine::Color{}; },
                        [weak, outlineId](Engine::Color c) { if (auto s = weak.lock()) s->SetColor(outlineId, c); },
                        outlineEnd, HighlightDuration, &GetNode())
                        .Unscaled();
    _fillTween = Engine::Tweens::To(
                     [weak, fillId] { auto s = weak.lock(); return s ? s->GetColor(fillId) : Engine::Color{}; },
                     [weak, fillId](Engine::Color c) { if (auto s = weak.lock()) s->SetColor(fillId, c); }, fillEnd,
                     HighlightDuration, &GetNode())
                     .Unscaled();
}

}  // namespace UI::Buttons
