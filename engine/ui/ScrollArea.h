#pragma once
// A viewport (this node's rectangle) over a larger content rectangle (a direct child), scrolled
// by dragging and by the wheel, vertically and/or horizontally, always clamped to the content.
// Children that take drags themselves (cards in a hand) pass them on with the Relay calls.
#include "events/Event.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"

namespace Engine::Ui {

class Rectangle;

class ScrollArea : public Component, public PointerReceiver {
    BF_COMPONENT(ScrollArea)
public:
    void SetContent(Rectangle* content);
    Rectangle* Content() const { return _content.Get(); }
    bool Vertical() const { return _vertical; }
    bool Horizontal() const { return _horizontal; }
    void SetAxes(bool horizontal, bool vertical) { _horizontal = horizontal; _vertical = vertical; }
    // Off by default: the content stops when the pointer lets go. On: it glides on and slows by
    // `deceleration` (fraction of speed kept per second).
    void SetInertia(bool on, float deceleration = 0.135f);
    bool Inertia() const { return _inertia; }
    // Canvas units per wheel unit (the wheel reads 0.1 per notch).
    void SetWheelSensitivity(float s) { _wheelSensitivity = s; }
    bool Interactive() const { return _interactive; }
    void SetInteractive(bool on) { _interactive = on; if (!on) _dragging = false; }

    // Scroll offset: x = how far the content is scrolled to the right, y = how far down; both
    // between 0 and MaxOffset().
    Vec2 Offset() const;
    Vec2 MaxOffset() const;
    void SetOffset(Vec2 offset);
    Vec2 Velocity() const { return _velocity; }
    bool IsDragging() const { return _dragging; }

    void RelayDragBegin(const PointerEvent& e);
    void RelayDrag(const PointerEvent& e);
    void RelayDragEnd(const PointerEvent& e);

    Event<Vec2> OnScrolled;

    uint32_t PointerKinds() const override { return kPointerDragKinds | PointerBit(PointerKind::Scroll); }
    bool AcceptsPointer() const override { return _interactive; }
    void OnPointer(const PointerEvent& e) override;
    void Update() override;

private:
    bool ContentGeometry(Rect& view, Vec2& contentTopLeft, Vec2& contentSize) const;
    bool PointerLocal(Vec2 screen, Vec2* out) const;
    void Apply(Vec2 offset);
    Ref<Rectangle> _content;
    bool _vertical = true, _horizontal = false;
    bool _inertia = false;
    float _deceleration = 0.135f;
    float _wheelSensitivity = 600.0f;
    bool _interactive = true;
    bool _dragging = false;
    int _dragPointer = 0;
    Vec2 _dragStartLocal, _dragStartOffset, _velocity, _lastOffset;
};

}  // namespace Engine::Ui
