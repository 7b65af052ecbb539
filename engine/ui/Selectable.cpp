/*
 * Tints a graphic to show whether a control is disabled, pressed, hovered or selected. Pointer
 * events and setters change the flags and call RefreshTint, which asks TargetTint for the colour
 * and either applies it at once or starts a fade. Update advances that fade in real time and also
 * notices changes in group interactivity.
 */
#include "ui/Selectable.h"

#include <cmath>

#include "time/Time.h"
#include "ui/Graphic.h"
#include "ui/Group.h"

namespace Engine::Ui {

void Selectable::SetInteractive(bool on) {
    if (_interactive == on) return;
    _interactive = on;
    // Clears the pointer state so that enabling the control again does not show an old press or
    // hover.
    if (!on) { _pressed = false; _hovered = false; }
    RefreshTint(false);
}

void Selectable::SetTransition(Transition t) {
    _transition = t;
    RefreshTint(true);
}

void Selectable::SetTint(const ColorTint& tint) {
    _tint = tint;
    if (!std::isfinite(_tint.fadeDuration) || _tint.fadeDuration < 0) _tint.fadeDuration = 0;
    RefreshTint(true);
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The old graphic would otherwise keep its last tint. TargetGraphic falls back to the node's
    // own graphic, so that one is also reset when another is first assigned.
    if (Graphic* old = TargetGraphic(); old && old != g) old->SetTint(Color::White());
    _target = Ref<Graphic>(g);
    RefreshTint(true);
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = _target.Get()) return g;
    return NodePtr() ? GetNode().Find<Graphic>() : nullptr;
}

void Selectable::SetSelected(bool s) {
    if (_selected == s) return;
    _selected = s;
    RefreshTint(false);
}

uint32_t Selectable::PointerKinds() const {
    return PointerBit(PointerKind::Enter) | PointerBit(PointerKind::Exit) | PointerBit(PointerKind::Down) |
           PointerBit(PointerKind::Up) | ExtraPointerKinds();
}

void Selectable::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
        case PointerKind::Enter: _hovered = true; break;
        case PointerKind::Exit: _hovered = false; break;
        case PointerKind::Down: _pressed = true; break;
        case PointerKind::Up: _pressed = false; break;
        default: break;
    }
    // Flags and tint are updated before OnPointerEvent, so the handler sees the new state.
    RefreshTint(false);
    OnPointerEvent(e);
}

void Selectable::OnActivate() { RefreshTint(true); }
// No tint is refreshed here; OnActivate snaps to the right colour later.
void Selectable::OnDeactivate() {
    _hovered = false;
    _pressed = false;
}

Color Selectable::TargetTint() const {
    Color c = _tint.normal;
    const bool usable = _interactive && (!NodePtr() || Group::EffectiveInteractive(GetNode()));
    if (!usable) c = _tint.disabled;
    else if (_pressed) c = _tint.pressed;
    else if (_hovered) c = _tint.highlighted;
    else if (_selected) c = _tint.selected;
    // The multiplier also scales alpha, and the result is capped: 0.8 at 1.5 gives 1, not 1.2.
    const float m = _tint.multiplier;
    return {Clamp01(c.r * m), Clamp01(c.g * m), Clamp01(c.b * m), Clamp01(c.a * m)};
}

void Selectable::RefreshTint(bool instant) {
    Graphic* g = TargetGraphic();
    if (_transition == Transition::None) {
        if (g) g->SetTint(Color::White());
        _current = _to = Color::White();
        _fadeDuration = 0;
        return;
    }
    const Color to = TargetTint();
    // An unchanged target leaves a running fade alone instead of restarting it.
    if (to == _to && !instant) return;
    _to = to;
    if (instant || _tint.fadeDuration <= 0) {
        _current = to;
        _fadeDuration = 0;
    } else {
        // Starting from the colour now shown means an interrupted fade turns without a jump.
        _from = _current;
        _fadeElapsed = 0;
        _fadeDuration = _tint.fadeDuration;
    }
    if (g) g->SetTint(_current);
}

void Selectable::Update() {
    // Group interactivity can change without telling us; a cheap comparison catches it.
    if (_transition == Transition::ColorTint && !(TargetTint() == _to)) RefreshTint(false);
    if (_fadeDuration <= 0) return;
    _fadeElapsed += Time::RealDt();
    // With a duration of 0.1 s, 0.05 s elapsed is halfway. At 1 the duration is zeroed, which
    // marks the fade as finished.
    const float t = Clamp01(_fadeElapsed / _fadeDuration);
    _current = Lerp(_from, _to, t);
    if (t >= 1) _fadeDuration = 0;
    if (Graphic* g = TargetGraphic()) g->SetTint(_current);
}

}  // namespace Engine::Ui
