/*
 * Positions a node's child rectangles as a list or a grid and reports the size the content needs,
 * padding included. Both Arrange methods gather the children into _scratch, take offsets from
 * RectMath and write the results through PlaceAt. Those offsets grow downward from the top while
 * anchored positions grow upward, so y is negated and the pivot is measured from the top as 1 -
 * pv.y. ContentFit::Apply then takes such a size and fits the node's own rectangle to it.
 */
#include "ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "ui/Rectangle.h"
#include "ui/RectMath.h"

namespace Engine::Ui {

void LayoutGroup::LayoutChildren(std::vector<Rectangle*>& out) const {
    out.clear();
    const Node& n = GetNode();
    for (size_t i = 0; i < n.ChildCount(); ++i) {
        Node* c = n.ChildAt(i);
        if (!c->ActiveFlag() || c->IsDestroyed()) continue;
        // A child without a rectangle is left out altogether, so it takes no list slot, spacing or
        // grid cell.
        if (Rectangle* r = c->Find<Rectangle>()) out.push_back(r);
    }
}

namespace {
// Pins a child at a point anchor while keeping its current size.
void PlaceAt(Rectangle& r, Vec2 anchor, Vec2 anchoredPos, Vec2 size) {
    RectMath::Placement p = r.GetPlacement();
    // With both anchors on one point the parent's size contributes nothing, so p.size is the
    // child's full size.
    p.anchorMin = p.anchorMax = anchor;
    p.anchoredPosition = anchoredPos;
    p.size = size;
    r.SetPlacement(p);
}
}  // namespace

Vec2 ListLayout::Arrange() {
    LayoutChildren(_scratch);
    _sizes.clear();
    const bool vertical = _axis == ListAxis::Vertical;
    float cross = 0;
    for (Rectangle* r : _scratch) {
        const Vec2 s = r->Size();
        _sizes.push_back(vertical ? s.y : s.x);
        cross = std::max(cross, vertical ? s.x : s.y);
    }
    // Padding along the axis goes in here, so the return below adds padding only to the cross
    // size.
    const float total = vertical ? RectMath::ListOffsets(_sizes, _spacing, _padding.top, _padding.bottom, _starts)
                                 : RectMath::ListOffsets(_sizes, _spacing, _padding.left, _padding.right, _starts);
    for (size_t i = 0; i < _scratch.size(); ++i) {
        Rectangle& r = *_scratch[i];
        const Vec2 s = r.Size();
        const Vec2 pv = r.Pivot();
        if (vertical) {
            float ax = 0, x = 0;
            switch (_cross) {
                case Align::Start: ax = 0; x = _padding.left + pv.x * s.x; break;
                // Centres in the padded area, not the whole parent: with padding left 10 and right
                // 30, pivot 0 and width 100, x is -10 - 50 = -60, so the child spans -60 to 40
                // around the parent's centre.
                case Align::Center: ax = 0.5f; x = (_padding.left - _padding.right) * 0.5f + (pv.x - 0.5f) * s.x; break;
                case Align::End: ax = 1; x = -_padding.right - (1 - pv.x) * s.x; break;
            }
            // A start of 20 with height 50 and pivot 0.5 gives y = -(20 + 25) = -45, which puts
            // the top edge at -20.
            PlaceAt(r, {ax, 1}, {x, -(_starts[i] + (1 - pv.y) * s.y)}, s);
        } else {
            float ay = 1, y = 0;
            switch (_cross) {
                case Align::Start: ay = 1; y = -_padding.top - (1 - pv.y) * s.y; break;
                case Align::Center: ay = 0.5f; y = (_padding.bottom - _padding.top) * 0.5f + (pv.y - 0.5f) * s.y; break;
                case Align::End: ay = 0; y = _padding.bottom + pv.y * s.y; break;
            }
            PlaceAt(r, {0, ay}, {_starts[i] + pv.x * s.x, y}, s);
        }
    }
    return vertical ? Vec2{cross + _padding.left + _padding.right, total}
                    : Vec2{total, cross + _padding.top + _padding.bottom};
}

void GridLayout::SetColumns(int c) {
    if (c < 1) {
        Log::Warning("GridLayout {}: column count {} refused, using 1", GetNode().Path(), c);
        c = 1;
    }
    _columns = c;
}

Vec2 GridLayout::Arrange() {
    LayoutChildren(_scratch);
    for (size_t i = 0; i < _scratch.size(); ++i) {
        Rectangle& r = *_scratch[i];
        const Vec2 tl = RectMath::GridCell(static_cast<int>(i), _columns, _cell, _spacing, {_padding.left, _padding.top});
        const Vec2 pv = r.Pivot();
        // The cell size replaces the child's own size, unlike in a list. A 100 by 100 cell with
        // its top-left at (110, 0) and pivot 0.5 lands at (160, -50).
        PlaceAt(r, {0, 1}, {tl.x + pv.x * _cell.x, -(tl.y + (1 - pv.y) * _cell.y)}, _cell);
    }
    return RectMath::GridExtent(static_cast<int>(_scratch.size()), _columns, _cell, _spacing,
                                {_padding.left, _padding.top}, {_padding.right, _padding.bottom});
}

void ContentFit::Apply(Vec2 preferred) {
    Rectangle* r = GetNode().Find<Rectangle>();
    if (!r) return;
    const Vec2 span = r->Size() - r->SizeDelta();  // what the anchors contribute
    Vec2 delta = r->SizeDelta();
    // Size is the anchor span plus the delta, so the span is taken off first: preferred 300 over a
    // span of 200 stores 100. An axis that isn't fitted keeps its delta.
    if (_width) delta.x = preferred.x - span.x;
    if (_height) delta.y = preferred.y - span.y;
    r->SetSize(delta);
}

}  // namespace Engine::Ui
