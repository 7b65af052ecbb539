#pragma once
// The rectangle of an interface node. It owns the node's local x/y: placing a rectangle writes the
// node's local position from its anchors, pivot, anchored position and size against the parent's
// rectangle. Rotation and scale stay free, so subtrees can be turned and scaled.
#include "core/Core.h"
#include "ui/RectMath.h"

namespace Engine::Ui {

class Canvas;

class Rectangle : public Component {
    BF_COMPONENT(Rectangle)
public:
    Vec2 AnchorMin() const { return _p.anchorMin; }
    Vec2 AnchorMax() const { return _p.anchorMax; }
    Vec2 Pivot() const { return _p.pivot; }
    Vec2 AnchoredPosition() const { return _p.anchoredPosition; }
    // The authored size term: the full size on an axis whose anchors meet, the amount added to the
    // anchored span where they differ.
    Vec2 SizeDelta() const { return _p.size; }
    const RectMath::Placement& GetPlacement() const { return _p; }

    void SetAnchorMin(Vec2 a);
    void SetAnchorMax(Vec2 a);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetAnchoredPosition(Vec2 p);
    void SetSize(Vec2 s);        // size delta
    void SetWidth(float w);      // size delta x
    void SetHeight(float h);     // size delta y
    void SetPlacement(const RectMath::Placement& p);
    // Stretch over the whole parent, inset by left, bottom, right and top.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Resulting width and height, and the rectangle in local space (origin at the pivot).
    Vec2 Size() const { return _size; }
    float Width() const { return _size.x; }
    float Height() const { return _size.y; }
    Rect LocalRect() const { return RectMath::LocalRect(_size, _p.pivot); }
    // World-space corners (bottom-left, top-left, top-right, bottom-right).
    void WorldCorners(Vec3 out[4]) const;

    // The nearest canvas above (itself included), or null outside any canvas.
    Canvas* GetCanvas() const;
    Rectangle* ParentRect() const;

    // Places this rectangle now against the parent's current rectangle, and its children if the
    // size changed. Setters call it; the layout phase calls it for rectangles that moved parent.
    void Apply();
    // Layout groups and content fitters above re-run at the next layout phase.
    void MarkLayoutDirty();

    void OnCreate() override;

    // Set by a canvas on its own root rectangle: the canvas places the node itself.
    void SetDrivenByCanvas(Vec2 size, bool centrePivot);
    bool IsCanvasRoot() const { return _canvasRoot; }

    // Bumped whenever the resulting size or position changes; graphics and layouts compare it.
    uint32_t Revision() const { return _revision; }
    Node* LastParent() const { return _lastParent; }

private:
    void ApplyChildren();
    RectMath::Placement _p;
    Vec2 _size{100, 100};
    bool _canvasRoot = false;
    uint32_t _revision = 1;
    Node* _lastParent = nullptr;
};

}  // namespace Engine::Ui
