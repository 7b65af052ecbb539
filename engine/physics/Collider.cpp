/*
 * Holds a collision shape (circle, box or polygon) in node-local terms and derives its world form
 * on request. Every constructor registers the collider and the destructor unregisters it. The
 * shape setters check their input, replace bad values with harmless ones, mark the shape empty and
 * report the change either way. ComputeWorldShape applies the node's transform and yields the
 * bounds, plus a centre and radius or a list of points; WorldBounds and WorldPoints are built on
 * it.
 */
#include "physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "physics/PhysicsInternal.h"

namespace Engine {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Collider::Collider() { _order = PhysicsDetail::Register(this); }
Collider::Collider(Circle circle) {
    // Registration comes first, because SetCircle ends in Changed(), which reports this collider
    // to PhysicsDetail.
    _order = PhysicsDetail::Register(this);
    SetCircle(circle.radius, circle.offset);
}
Collider::Collider(Box box) {
    _order = PhysicsDetail::Register(this);
    SetBox(box.size, box.offset);
}
Collider::Collider(Polygon polygon) {
    _order = PhysicsDetail::Register(this);
    SetPolygon(std::move(polygon.points), polygon.offset);
}
// Takes the shape as it stands, including a failed one's empty mark, without checking or logging
// again. The registration order is its own.
Collider::Collider(const Collider& o)
    : Component(o), _shape(o._shape), _radius(o._radius), _size(o._size), _offset(o._offset),
      _points(o._points), _sensor(o._sensor), _empty(o._empty) {
    _order = PhysicsDetail::Register(this);
}
Collider::~Collider() { PhysicsDetail::Unregister(this); }

// Only logs and marks; the calling setter runs on, so one call can report two bad fields. The
// constructors validate before there is a node to name, hence "<new>".
void Collider::Fail(const char* field, const char* why) {
    Log::Error("Collider on '{}': {} {}; the shape is left empty", NodePtr() ? NodePtr()->Path() : "<new>",
               field, why);
    _empty = true;
}

void Collider::Changed() { PhysicsDetail::ShapeChanged(this); }

void Collider::SetCircle(float radius, Vec2 offset) {
    _shape = ColliderShape::Circle;
    // Cleared before the checks, so a valid call revives a shape that an earlier one left empty. A
    // radius of 0 is valid and does not count as empty.
    _empty = false;
    _radius = radius;
    _offset = offset;
    if (!std::isfinite(radius) || radius < 0) {
        _radius = 0;
        Fail("radius", "must be a finite number >= 0");
    }
    if (!Finite(offset)) {
        _offset = {};
        Fail("offset", "is not finite");
    }
    // Reached after a failure too, so physics learns that the shape is now empty.
    Changed();
}

void Collider::SetBox(Vec2 size, Vec2 offset) {
    _shape = ColliderShape::Box;
    _empty = false;
    _size = size;
    _offset = offset;
    // The finite test is needed beside the comparisons, since NaN < 0 is false.
    if (!Finite(size) || size.x < 0 || size.y < 0) {
        _size = {};
        Fail("size", "must be finite and >= 0");
    }
    if (!Finite(offset)) {
        _offset = {};
        Fail("offset", "is not finite");
    }
    Changed();
}

void Collider::SetPolygon(std::vector<Vec2> points, Vec2 offset) {
    _shape = ColliderShape::Polygon;
    _empty = false;
    _points = std::move(points);
    _offset = offset;
    // One bad point discards the whole list, so a polygon is never kept in part.
    if (_points.size() < 3) {
        _points.clear();
        Fail("points", "needs at least three points");
    } else if (!std::all_of(_points.begin(), _points.end(), Finite)) {
        _points.clear();
        Fail("points", "are not all finite");
    }
    if (!Finite(offset)) {
        _offset = {};
        Fail("offset", "is not finite");
    }
    Changed();
}

// Also changes the kind of shape: calling this on a box makes it a circle with the same offset.
// SetSize likewise makes a box.
void Collider::SetRadius(float radius) { SetCircle(radius, _offset); }
void Collider::SetSize(Vec2 size) { SetBox(size, _offset); }
// Unlike the shape setters, this refuses a bad value and keeps the old one. It does not clear the
// empty mark, so a failed shape stays empty until it is set again.
void Collider::SetOffset(Vec2 offset) {
    if (!Finite(offset)) {
        Log::Error("Collider on '{}': offset is not finite; kept ({}, {})",
                   NodePtr() ? NodePtr()->Path() : "<new>", _offset.x, _offset.y);
        return;
    }
    _offset = offset;
    Changed();
}

void Collider::SetSensor(bool sensor) {
    if (_sensor == sensor) return;
    _sensor = sensor;
    Changed();
}

// Looks at the component and its node only; an empty shape can still count.
bool Collider::Counts() const {
    const Node* n = NodePtr();
    return n && Enabled() && !IsDestroyed() && n->IsActive();
}

Vec2 Collider::WorldCenter() const {
    if (!NodePtr()) return _offset;
    return PhysicsDetail::WorldAffine(*NodePtr(), nullptr, nullptr).Apply(_offset);
}

float Collider::WorldRadius() const {
    if (_shape != ColliderShape::Circle || _empty) return 0;
    Vec2 s{1, 1};
    if (NodePtr()) PhysicsDetail::WorldAffine(*NodePtr(), nullptr, &s);
    // A circle stays a circle under uneven scale and takes the larger axis: radius 1 under scale
    // (2, -3) gives 3.
    return _radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Rect Collider::WorldBounds() const {
    PhysicsDetail::WorldShape w;
    // The points are needed only as working space; the result is the lower corner followed by
    // width and height.
    std::vector<Vec2> pts;
    PhysicsDetail::ComputeWorldShape(*this, w, pts);
    return {w.minX, w.minY, w.maxX - w.minX, w.maxY - w.minY};
}

void Collider::WorldPoints(std::vector<Vec2>& out) const {
    out.clear();
    // Circles have no corners, so the list comes back empty for them.
    if (_shape == ColliderShape::Circle) return;
    PhysicsDetail::WorldShape w;
    PhysicsDetail::ComputeWorldShape(*this, w, out);
}

// ---- world shapes -------------------------------------------------------------------------------
namespace PhysicsDetail {

// Appends to `points` without clearing it, so one buffer can hold several shapes; a caller wanting
// just this one clears it first. Without a node, z is 0 and the scale is 1.
void ComputeWorldShape(const Collider& c, WorldShape& out, std::vector<Vec2>& points) {
    Geometry::Affine2 m;
    Vec2 ws{1, 1};
    out.z = 0;
    if (const Node* n = c.NodePtr()) m = WorldAffine(*n, &out.z, &ws);
    out.circle = c.Shape() == ColliderShape::Circle;
    out.empty = c.IsEmpty();
    if (out.circle) {
        out.center = m.Apply(c.Offset());
        out.radius = c.Radius() * std::max(std::fabs(ws.x), std::fabs(ws.y));
        out.minX = out.center.x - out.radius;
        out.maxX = out.center.x + out.radius;
        out.minY = out.center.y - out.radius;
        out.maxY = out.center.y + out.radius;
        // One test for all four: an infinite or NaN bound makes the sum non-finite too, even when
        // opposite infinities meet.
        if (!std::isfinite(out.minX + out.minY + out.maxX + out.maxY)) out.empty = true;
        return;
    }
    size_t first = points.size();
    if (c.Shape() == ColliderShape::Box) {
        // The offset is added before the transform, so it turns and scales with the node. Size (2,
        // 1) at offset (0, 0) gives local corners from (-1, -0.5) to (1, 0.5).
        Vec2 h = c.Size() * 0.5f, o = c.Offset();
        points.push_back(m.Apply({o.x - h.x, o.y - h.y}));
        points.push_back(m.Apply({o.x + h.x, o.y - h.y}));
        points.push_back(m.Apply({o.x + h.x, o.y + h.y}));
        points.push_back(m.Apply({o.x - h.x, o.y + h.y}));
    } else {
        for (Vec2 p : c.Points()) points.push_back(m.Apply(p + c.Offset()));
    }
    // Happens for a polygon without points. The bounds shrink to the offset's world position, so
    // they are still defined.
    if (points.size() == first) {
        Vec2 o = m.Apply(c.Offset());
        out.minX = out.maxX = o.x;
        out.minY = out.maxY = o.y;
        out.empty = true;
        return;
    }
    // Starts from this shape's first point; starting from zero would stretch the bounds to the
    // world origin.
    out.minX = out.maxX = points[first].x;
    out.minY = out.maxY = points[first].y;
    for (size_t i = first + 1; i < points.size(); ++i) {
        out.minX = std::min(out.minX, points[i].x);
        out.maxX = std::max(out.maxX, points[i].x);
        out.minY = std::min(out.minY, points[i].y);
        out.maxY = std::max(out.maxY, points[i].y);
    }
    // The points stay in the buffer even then, so callers must go by `empty` and not by the point
    // count.
    if (!std::isfinite(out.minX + out.minY + out.maxX + out.maxY)) out.empty = true;
}

}  // namespace PhysicsDetail
}  // namespace Engine
