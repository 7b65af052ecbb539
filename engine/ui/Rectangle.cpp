/*
 * Keeps a node's local x/y and its resulting size in step with its authored placement. Setters
 * reject non-finite values, store the rest in `_p` and call Apply, which computes the result
 * against the parent's rectangle. A changed size then travels down through ApplyChildren and
 * requests a layout pass, while a mere move stops here because children are positioned relative to
 * this node. A rectangle driven by a canvas takes its size from SetDrivenByCanvas, and Apply
 * leaves its node where it is.
 */
#include "ui/Rectangle.h"

#include <cmath>

#include "log/Log.h"
#include "ui/Canvas.h"
#include "ui/Ui.h"

namespace Engine::Ui {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// A NaN that reaches a node position spreads to every child and hit test; refuse it here.
bool Accept(Vec2 v, const Rectangle& r, const char* field) {
    if (Finite(v)) return true;
    Log::Warning("Rectangle {}: {} must be finite, kept the old value", r.GetNode().Path(), field);
    return false;
}
}  // namespace

void Rectangle::SetAnchorMin(Vec2 a) { if (Accept(a, *this, "anchorMin") && !(a == _p.anchorMin)) { _p.anchorMin = a; Apply(); } }
void Rectangle::SetAnchorMax(Vec2 a) { if (Accept(a, *this, "anchorMax") && !(a == _p.anchorMax)) { _p.anchorMax = a; Apply(); } }
// Both values are checked before either is stored, so a bad one leaves the pair untouched. One
// Apply also avoids passing a temporary size down to the children.
void Rectangle::SetAnchors(Vec2 min, Vec2 max) {
    if (!Accept(min, *this, "anchorMin") || !Accept(max, *this, "anchorMax")) return;
    if (min == _p.anchorMin && max == _p.anchorMax) return;
    _p.anchorMin = min;
    _p.anchorMax = max;
    Apply();
}
void Rectangle::SetPivot(Vec2 p) {
    if (!Accept(p, *this, "pivot") || p == _p.pivot) return;
    _p.pivot = p;
    // A new pivot shifts LocalRect even when the size stays the same. Apply reports only size
    // changes, so the revision and the children are handled here.
    ++_revision;
    Apply();
    ApplyChildren();  // children are placed against this rectangle, which moved around its pivot
}
void Rectangle::SetAnchoredPosition(Vec2 p) {
    if (Accept(p, *this, "anchoredPosition") && !(p == _p.anchoredPosition)) { _p.anchoredPosition = p; Apply(); }
}
void Rectangle::SetSize(Vec2 s) { if (Accept(s, *this, "size") && !(s == _p.size)) { _p.size = s; Apply(); } }
void Rectangle::SetWidth(float w) { SetSize({w, _p.size.y}); }
void Rectangle::SetHeight(float h) { SetSize({_p.size.x, h}); }
void Rectangle::SetPlacement(const RectMath::Placement& p) {
    if (!Accept(p.anchorMin, *this, "anchorMin") || !Accept(p.anchorMax, *this, "anchorMax") ||
        !Accept(p.pivot, *this, "pivot") || !Accept(p.anchoredPosition, *this, "anchoredPosition") ||
        !Accept(p.size, *this, "size"))
        return;
    if (p.anchorMin == _p.anchorMin && p.anchorMax == _p.anchorMax && p.pivot == _p.pivot &&
        p.anchoredPosition == _p.anchoredPosition && p.size == _p.size)
        return;
    // Must be compared before `_p` is overwritten.
    const bool pivotChanged = !(p.pivot == _p.pivot);
    _p = p;
    if (pivotChanged) ++_revision;
    Apply();
    if (pivotChanged) ApplyChildren();
}

void Rectangle::Stretch(float left, float bottom, float right, float top) {
    RectMath::Placement p = _p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    // With pivot 0.5, left 10 and right 30, the size term is -40 and the position is 10 - 0.5 * 40
    // = -10. In a parent spanning -50 to 50 that covers -40 to 20, which leaves the requested
    // insets.
    p.size = {-(left + right), -(bottom + top)};
    // The pivot sits at its fraction of the anchored span; move it so the edges land on the insets.
    p.anchoredPosition = {left - p.pivot.x * (left + right), bottom - p.pivot.y * (bottom + top)};
    SetPlacement(p);
}

// Looks at the direct parent only; a parent node without a Rectangle gives null, even if one
// exists further up.
Rectangle* Rectangle::ParentRect() const {
    Node* parent = GetNode().Parent();
    return parent ? parent->Find<Rectangle>() : nullptr;
}

Canvas* Rectangle::GetCanvas() const { return GetNode().FindAbove<Canvas>(); }

// `out` must have room for four entries. The corners go through the node's transform, so rotation
// and scale are included.
void Rectangle::WorldCorners(Vec3 out[4]) const {
    const Rect r = LocalRect();
    const Node& n = GetNode();
    out[0] = n.LocalToWorld({r.x, r.y, 0});
    out[1] = n.LocalToWorld({r.x, r.y + r.h, 0});
    out[2] = n.LocalToWorld({r.x + r.w, r.y + r.h, 0});
    out[3] = n.LocalToWorld({r.x + r.w, r.y, 0});
}

void Rectangle::SetDrivenByCanvas(Vec2 size, bool centrePivot) {
    // The first call counts as a change even if the size already matches, so children get placed
    // against the canvas at least once.
    const bool first = !_canvasRoot;
    _canvasRoot = true;
    _lastParent = GetNode().Parent();
    bool changed = first;
    if (centrePivot && !(_p.pivot == Vec2{0.5f, 0.5f})) { _p.pivot = {0.5f, 0.5f}; changed = true; }
    if (!(size == _size)) { _size = size; changed = true; }
    if (!changed) return;
    ++_revision;
    ApplyChildren();
}

void Rectangle::OnCreate() { Apply(); }

void Rectangle::Apply() {
    Node& node = GetNode();
    _lastParent = node.Parent();
    if (_canvasRoot) { ApplyChildren(); return; }
    Rectangle* parent = ParentRect();
    const Rect parentRect = parent ? parent->LocalRect() : Rect{};
    const RectMath::Placed placed = RectMath::Place(parentRect, _p);
    // Only x and y are owned here, so z is carried over. The node is written only when one of them
    // differs.
    const Vec3 lp = node.LocalPosition();
    if (lp.x != placed.localPosition.x || lp.y != placed.localPosition.y)
        node.SetLocalPosition({placed.localPosition.x, placed.localPosition.y, lp.z});
    if (!(placed.size == _size)) {
        // `_size` must be stored before the children run, because they read it through this
        // rectangle's LocalRect.
        _size = placed.size;
        ++_revision;
        ApplyChildren();
        MarkLayoutDirty();
    }
}

// Reaches direct children only. Deeper levels follow when a child's own size changes in its Apply.
void Rectangle::ApplyChildren() {
    Node& node = GetNode();
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (Rectangle* r = node.ChildAt(i)->Find<Rectangle>()) r->Apply();
}

void Rectangle::MarkLayoutDirty() { Detail::MarkLayoutDirty(); }

}  // namespace Engine::Ui
