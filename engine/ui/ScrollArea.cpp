/*
 * Scrolls a content rectangle by moving its anchored position inside the viewport. The offset is
 * not stored but derived from the content's current position, so moves made elsewhere are picked
 * up. Drags, the wheel, SetOffset and the glide in Update all end in Apply, which clamps the
 * offset and raises OnScrolled on a change. Drag events record a starting point and follow it,
 * while Update measures the speed that inertia uses after release.
 */
#include "ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

#include "time/Time.h"
#include "ui/Rectangle.h"
#include "ui/RectMath.h"
#include "ui/Ui.h"

namespace Engine::Ui {

void ScrollArea::SetContent(Rectangle* content) { _content = Ref<Rectangle>(content); }

void ScrollArea::SetInertia(bool on, float deceleration) {
    _inertia = on;
    if (std::isfinite(deceleration)) _deceleration = Clamp01(deceleration);
    if (!on) _velocity = {};
}

// The content must be a direct child, since its local position is read as a point in the
// viewport's space. On false the outputs are not set, so callers must return early.
bool ScrollArea::ContentGeometry(Rect& view, Vec2& tl, Vec2& size) const {
    const Rectangle* c = _content.Get();
    const Rectangle* v = GetNode().Find<Rectangle>();
    if (!c || !v || c->GetNode().Parent() != &GetNode()) return false;
    view = v->LocalRect();
    const Rect cr = c->LocalRect();
    const Vec3 lp = c->GetNode().LocalPosition();
    tl = {lp.x + cr.x, lp.y + cr.y + cr.h};
    size = {cr.w, cr.h};
    return true;
}

// Measures how far the content's top-left corner lies left of and above the viewport's. With the
// view's top at 100 and the content's at 130, y is 30.
Vec2 ScrollArea::Offset() const {
    Rect view;
    Vec2 tl, size;
    if (!ContentGeometry(view, tl, size)) return {};
    return {view.x - tl.x, tl.y - (view.y + view.h)};
}

Vec2 ScrollArea::MaxOffset() const {
    Rect view;
    Vec2 tl, size;
    if (!ContentGeometry(view, tl, size)) return {};
    return {std::max(0.0f, size.x - view.w), std::max(0.0f, size.y - view.h)};
}

void ScrollArea::Apply(Vec2 o) {
    Rect view;
    Vec2 tl, size;
    Rectangle* c = _content.Get();
    if (!c || !ContentGeometry(view, tl, size)) return;
    const Vec2 cur = Offset();
    // Starting from the current offset keeps a disabled axis where it is.
    Vec2 next = cur;
    if (_horizontal) next.x = RectMath::ClampScroll(o.x, size.x, view.w);
    if (_vertical) next.y = RectMath::ClampScroll(o.y, size.y, view.h);
    if (next == cur) return;
    // Offset x grows as the content moves left; y grows as it moves up.
    const Vec2 shift{-(next.x - cur.x), next.y - cur.y};
    c->SetAnchoredPosition(c->AnchoredPosition() + shift);
    OnScrolled.Raise(next);
}

void ScrollArea::SetOffset(Vec2 o) {
    // ClampScroll would turn a non-finite value into 0 and jump to the start, so it is refused
    // first. A valid call also stops any glide.
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) return;
    _velocity = {};
    Apply(o);
}

bool ScrollArea::PointerLocal(Vec2 screen, Vec2* out) const {
    const Rectangle* v = GetNode().Find<Rectangle>();
    return v && ScreenToLocal(*v, screen, out);
}

void ScrollArea::RelayDragBegin(const PointerEvent& e) {
    if (!_interactive) return;
    // From the press, not from where the drag threshold was crossed, so the content stays under
    // the finger.
    Vec2 local;
    // Falls back to the current position when the press point cannot be mapped into the viewport.
    if (!PointerLocal(e.pressPosition, &local) && !PointerLocal(e.position, &local)) return;
    _dragging = true;
    _dragPointer = e.pointerId;
    _dragStartLocal = local;
    _dragStartOffset = Offset();
    _lastOffset = _dragStartOffset;
    _velocity = {};
}

void ScrollArea::RelayDrag(const PointerEvent& e) {
    if (!_dragging || e.pointerId != _dragPointer) return;
    Vec2 local;
    if (!PointerLocal(e.position, &local)) return;
    const Vec2 d = local - _dragStartLocal;
    // Works from the drag's start rather than adding up steps, so movement past an edge does not
    // build up error. From offset 30, dragging up by 20 gives 50.
    Apply({_dragStartOffset.x - d.x, _dragStartOffset.y + d.y});
}

void ScrollArea::RelayDragEnd(const PointerEvent& e) {
    if (!_dragging || e.pointerId != _dragPointer) return;
    // With inertia on, the velocity is left for Update to carry on.
    _dragging = false;
    if (!_inertia) _velocity = {};
}

void ScrollArea::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
        case PointerKind::DragBegin: RelayDragBegin(e); break;
        case PointerKind::Drag: RelayDrag(e); break;
        case PointerKind::DragEnd: RelayDragEnd(e); break;
        case PointerKind::Scroll: {
            // At the default sensitivity, a wheel delta of 0.1 scrolls 60 units. If both axes are
            // enabled, the wheel moves only the vertical one.
            const float amount = e.delta.y * _wheelSensitivity;
            Vec2 o = Offset();
            if (_vertical) o.y -= amount;  // wheel away from the user scrolls towards the top
            else if (_horizontal) o.x -= amount;
            _velocity = {};
            Apply(o);
            break;
        }
        default: break;
    }
}

void ScrollArea::Update() {
    const float dt = Time::RealDt();
    const Vec2 now = Offset();
    if (_dragging) {
        // Smoothed drag speed, carried on by inertia after the release.
        if (dt > 0) {
            const Vec2 v = (now - _lastOffset) / dt;
            // The blend weight grows with frame time: at 0.02 s the new speed counts for 0.2, and
            // from 0.1 s it replaces the old one. This evens out jumps between frames.
            _velocity = Lerp(_velocity, v, std::min(1.0f, dt * 10));
        }
        _lastOffset = now;
        return;
    }
    if (_inertia && (_velocity.x != 0 || _velocity.y != 0) && dt > 0) {
        Vec2 target = now + _velocity * dt;
        const Vec2 max = MaxOffset();
        // Reaching an edge ends the glide on that axis; Apply then clamps the overshooting target.
        if (target.x <= 0 || target.x >= max.x) _velocity.x = 0;
        if (target.y <= 0 || target.y >= max.y) _velocity.y = 0;
        // The power makes the slowdown independent of frame rate. At 0.135 a speed of 100 falls to
        // about 37 after half a second. Such decay never quite reaches zero, so speeds below 1
        // unit per second are cut off.
        const float keep = std::pow(_deceleration, dt);
        _velocity *= keep;
        if (std::fabs(_velocity.x) < 1) _velocity.x = 0;
        if (std::fabs(_velocity.y) < 1) _velocity.y = 0;
        Apply(target);
    } else {
        Apply(now);  // content that shrank gets pulled back in range
    }
    _lastOffset = Offset();
}

}  // namespace Engine::Ui
