/*
 * Shrinks the node's rectangle by the insets to get a clip area in local space, which both queries
 * start from. ContainsWorld brings the point into local space, so rotation and scale need no
 * special handling. WorldBounds goes the other way and boxes the transformed corners.
 */
#include "ui/ClipRect.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "ui/Rectangle.h"

namespace Engine::Ui {

void ClipRect::SetInsets(Vec4 v) {
    if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w))) {
        Log::Warning("ClipRect {}: insets must be finite, kept the old ones", GetNode().Path());
        return;
    }
    _insets = v;
}

Rect ClipRect::LocalClip() const {
    const Rectangle* r = GetNode().Find<Rectangle>();
    if (!r) return {};
    const Rect lr = r->LocalRect();
    // A width of 100 with left 10 and right 20 leaves 70; insets wider than the rectangle give
    // zero, not a negative size.
    return {lr.x + _insets.x, lr.y + _insets.y, std::max(0.0f, lr.w - _insets.x - _insets.z),
            std::max(0.0f, lr.h - _insets.y - _insets.w)};
}

bool ClipRect::ContainsWorld(Vec3 p) const {
    const Vec3 l = GetNode().WorldToLocal(p);
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    const Rect c = LocalClip();
    return c.w > 0 && c.h > 0 && c.Contains({l.x, l.y});
}

Rect ClipRect::WorldBounds() const {
    const Rect c = LocalClip();
    const Node& n = GetNode();
    // Rotation can make any corner the extreme one, so all four are transformed.
    const Vec3 pts[4] = {n.LocalToWorld({c.x, c.y, 0}), n.LocalToWorld({c.x + c.w, c.y, 0}),
                         n.LocalToWorld({c.x, c.y + c.h, 0}), n.LocalToWorld({c.x + c.w, c.y + c.h, 0})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Vec3& p : pts) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Engine::Ui
