#include "physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::Geometry {

std::optional<float> RayCircle(Vec2 origin, Vec2 unitDir, float maxT, Vec2 center, float radius) {
    if (!(radius >= 0)) return std::nullopt;
    Vec2 m = center - origin;
    float mm = Vec2::Dot(m, m);
    float rr = radius * radius;
    if (mm <= rr) return maxT >= 0 ? std::optional<float>(0.0f) : std::nullopt;
    float b = Vec2::Dot(m, unitDir);  // how far along the ray the centre lies
    if (b <= 0) return std::nullopt;  // outside and heading away
    float disc = rr - (mm - b * b);
    if (disc < 0) return std::nullopt;
    float t = b - std::sqrt(disc);
    if (t < 0) t = 0;
    if (!(t <= maxT)) return std::nullopt;
    return t;
}

std::optional<float> RayPolygon(Vec2 origin, Vec2 unitDir, float maxT, std::span<const Vec2> points) {
    if (points.size() < 3 || !(maxT >= 0)) return std::nullopt;
    if (PointInPolygon(origin, points)) return 0.0f;
    bool found = false;
    float best = maxT;
    size_t n = points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[j];
        Vec2 e = points[i] - a;
        float denom = Vec2::Cross(unitDir, e);
        // A ray running along an edge first touches it at an end, which the neighbouring edges
        // report; a parallel edge itself adds nothing.
        if (std::fabs(denom) < 1e-12f) continue;
        Vec2 ao = a - origin;
        float t = Vec2::Cross(ao, e) / denom;
        float u = Vec2::Cross(ao, unitDir) / denom;
        if (t >= 0 && u >= 0 && u <= 1 && t <= best) {
            best = t;
            found = true;
        }
    }
    return found ? std::optional<float>(best) : std::nullopt;
}

bool PointInCircle(Vec2 p, Vec2 center, float radius) {
    return radius >= 0 && (p - center).SqrLength() <= radius * radius;
}

float SqrDistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 e = b - a;
    float ee = Vec2::Dot(e, e);
    float t = ee > 0 ? Clamp01(Vec2::Dot(p - a, e) / ee) : 0.0f;
    return (p - (a + e * t)).SqrLength();
}

bool PointInPolygon(Vec2 p, std::span<const Vec2> points) {
    size_t n = points.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[j], b = points[i];
        // On the outline counts as inside. The tolerance only has to absorb float rounding, which
        // grows with the size of the numbers involved: linearly with the edge's length and with
        // how far from the origin it lies. (Growing with the squared length, as it once did, let a
        // ray start 5e-4 outside a 40-long edge and be taken as starting inside.)
        Vec2 e = b - a;
        float far = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
        float tol = 1e-6f * (1.0f + e.Length()) + 2.5e-7f * far;  // the latter about two float steps
        if (SqrDistanceToSegment(p, a, b) <= tol * tol) return true;
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * e.x / e.y;
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

bool CircleOverlapsCircle(Vec2 c1, float r1, Vec2 c2, float r2) {
    if (!(r1 >= 0) || !(r2 >= 0)) return false;
    float r = r1 + r2;
    return (c1 - c2).SqrLength() <= r * r;
}

bool CircleOverlapsPolygon(Vec2 center, float radius, std::span<const Vec2> points) {
    if (points.size() < 3 || !(radius >= 0)) return false;
    if (PointInPolygon(center, points)) return true;
    float rr = radius * radius;
    size_t n = points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (SqrDistanceToSegment(center, points[j], points[i]) <= rr) return true;
    return false;
}

}  // namespace Engine::Geometry
