#pragma once
// Between Collider and the query cache. Game code never includes this.
#include <vector>

#include <cmath>

#include "core/Core.h"
#include "core/Math.h"
#include "physics/Geometry.h"

namespace Engine {
class Collider;
class Node;

namespace PhysicsDetail {
uint64_t Register(Collider* c);  // gives the collider its place in the creation order
void Unregister(Collider* c);
void ShapeChanged(Collider* c);  // a collider's own shape or flags changed

// The node's plane transform, world z and lossy world scale, walked up its parents. Inline: it
// runs for every collider that moved, and a call returning the matrix through memory costs more
// than the arithmetic.
inline Geometry::Affine2 WorldAffine(const Node& node, float* worldZ, Vec2* worldScale) {
    // Bottom-up, kept in plain locals: m maps the node's local space to the space of the ancestor
    // reached so far. Unrotated levels (nearly all of them) skip the trigonometry.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, z = 0, sx = 1, sy = 1;
    for (const Node* n = &node; n; n = n->Parent()) {
        const Vec3 p = n->LocalPosition(), s = n->LocalScale();
        const float rot = n->LocalRotation();
        z = p.z + s.z * z;
        sx *= s.x;
        sy *= s.y;
        if (rot == 0) {
            a *= s.x, c *= s.x, tx = tx * s.x + p.x;
            b *= s.y, d *= s.y, ty = ty * s.y + p.y;
        } else {
            const float r = rot * Deg2Rad, cs = std::cos(r), sn = std::sin(r);
            // Level matrix [cs·sx, -sn·sy; sn·sx, cs·sy] times the accumulated one.
            const float la = cs * s.x, lb = sn * s.x, lc = -sn * s.y, ld = cs * s.y;
            const float na = la * a + lc * b, nb = lb * a + ld * b;
            const float nc = la * c + lc * d, nd = lb * c + ld * d;
            const float ntx = la * tx + lc * ty + p.x, nty = lb * tx + ld * ty + p.y;
            a = na, b = nb, c = nc, d = nd, tx = ntx, ty = nty;
        }
    }
    if (worldZ) *worldZ = z;
    if (worldScale) *worldScale = {sx, sy};
    return {a, b, c, d, tx, ty};
}

// A collider's shape in world space. Circles fill center/radius; boxes and polygons append their
// outline to points and fill the bounds.
struct WorldShape {
    bool circle = true;
    bool empty = false;
    Vec2 center{};
    float radius = 0;
    float z = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
void ComputeWorldShape(const Collider& c, WorldShape& out, std::vector<Vec2>& points);
}  // namespace PhysicsDetail
}  // namespace Engine
