/*
 * Keeps a number inside a range and mirrors it in a fill and a handle. Setters and pointer events
 * both end in Assign, which refuses non-finite input, clamps and rounds, then stores, redraws and
 * notifies in that order.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "ui/Rectangle.h"
#include "ui/RectMath.h"
#include "ui/Ui.h"

namespace Engine::Ui {

float Slider::Normalized() const { return RectMath::SliderNormalized(_min, _max, _value); }

void Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        Log::Warning("Slider {}: range must be finite, kept {}..{}", GetNode().Path(), _min, _max);
        return;
    }
    _min = min;
    _max = max;
    Assign(_value, true);  // re-clamps; notifies only if the value moved
    // Assign returns early when the value is still valid, yet the same value sits at another
    // fraction of the new range.
    RefreshVisuals();
}

void Slider::SetWholeNumbers(bool w) {
    _whole = w;
    Assign(_value, true);
}

float Slider::Sanitize(float v) const {
    // The range may be given reversed: 10..0 clamps between 0 and 10.
    const float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = Clamp(v, lo, hi);
    if (_whole) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) { Assign(v, true); }
void Slider::SetValueWithoutNotify(float v) { Assign(v, false); }
void Slider::SetNormalized(float t) {
    if (!std::isfinite(t)) return;
    Assign(RectMath::SliderValue(_min, _max, t), true);
}

void Slider::Assign(float v, bool notify) {
    if (!std::isfinite(v)) {
        Log::Warning("Slider {}: value must be finite, kept {}", NodePtr() ? GetNode().Path() : std::string("?"), _value);
        return;
    }
    v = Sanitize(v);
    // Compared after clamping, so dragging on past an end raises no further events.
    if (v == _value) return;
    _value = v;
    RefreshVisuals();
    if (notify) OnChanged.Raise(_value);
}

void Slider::SetFill(Rectangle* fill) { _fill = Ref<Rectangle>(fill); RefreshVisuals(); }
void Slider::SetHandle(Rectangle* handle) { _handle = Ref<Rectangle>(handle); RefreshVisuals(); }

void Slider::RefreshVisuals() {
    const float t = Normalized();
    const bool h = _axis == SliderAxis::Horizontal;
    if (Rectangle* f = _fill.Get()) {
        f->SetAnchors({0, 0}, h ? Vec2{t, 1} : Vec2{1, t});
    }
    if (Rectangle* hd = _handle.Get()) {
        const Vec2 a = h ? Vec2{t, 0.5f} : Vec2{0.5f, t};
        hd->SetAnchors(a, a);
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    Rectangle* r = GetNode().Find<Rectangle>();
    Vec2 local;
    if (!r || !ScreenToLocal(*r, screen, &local)) return;
    const Rect lr = r->LocalRect();
    // With a rectangle starting at -50 and 200 wide, local x 0 gives 0.25. A zero-sized axis gives
    // 0 instead of dividing by zero.
    const float t = _axis == SliderAxis::Horizontal ? (lr.w != 0 ? (local.x - lr.x) / lr.w : 0)
                                                    : (lr.h != 0 ? (local.y - lr.y) / lr.h : 0);
    Assign(RectMath::SliderValue(_min, _max, t), true);
}

void Slider::OnPointerEvent(const PointerEvent& e) {
    switch (e.kind) {
        case PointerKind::Down:
        case PointerKind::DragBegin:
        case PointerKind::Drag: SetFromPointer(e.position); break;
        // The release position is not read, so the event carries the last assigned value, even
        // after a press without a drag.
        case PointerKind::Up: DragEnded.Raise(_value); break;
        default: break;
    }
}

}  // namespace Engine::Ui
