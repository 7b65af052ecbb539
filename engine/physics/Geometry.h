#pragma once
// Pure 2D shape tests used by the collider queries. Every function works in world space and takes
// a unit ray direction; none of them allocate. Boundaries count as inside, so a point exactly on a
// shared cell edge is reported by both cells and the caller's ordering decides.
#include <cmath>
#include <optional>
#include <span>

#include "core/Math.h"

namespace Engine::Geometry {

// x' = a x + c y + tx, y' = b x + d y + ty: a node's local-to-world map restricted to the plane.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Translation, then rotation (degrees, about z), then scale: the order nodes use.
    static Affine2 FromTRS(Vec2 position, float degrees, Vec2 scale) {
        float cs = 1, sn = 0;
        if (degrees != 0) {
            float r = degrees * Deg2Rad;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
    }
    // this ∘ local: first local, then this.
    constexpr Affine2 Then(const Affine2& l) const {
        return {a * l.a + c * l.b, b * l.a + d * l.b, a * l.c + c * l.d,
                b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
    }
};

// Distance along the ray to the first contact, 0 when the origin is inside, nothing beyond maxT.
std::optional<float> RayCircle(Vec2 origin, Vec2 unitDir, float maxT, Vec2 center, float radius);
std::optional<float> RayPolygon(Vec2 origin, Vec2 unitDir, float maxT, std::span<const Vec2> points);

bool PointInCircle(Vec2 p, Vec2 center, float radius);
// Even-odd rule, so a concave outline works; fewer than three points contain nothing.
bool PointInPolygon(Vec2 p, std::span<const Vec2> points);

// Touching counts as overlapping.
bool CircleOverlapsCircle(Vec2 c1, float r1, Vec2 c2, float r2);
bool CircleOverlapsPolygon(Vec2 center, float radius, std::span<const Vec2> points);

// Squared distance from p to the segment a-b.
float SqrDistanceToSegment(Vec2 p, Vec2 a, Vec2 b);

}  // namespace Engine::Geometry
