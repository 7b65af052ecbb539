#pragma once
// Collider queries: one ray, point and circle overlaps. Every query sees every change made before
// it in the same frame (moves, enabling, activation, layers, new and destroyed colliders), and
// none allocates once its scratch space has grown to the scene's size.
//
//   auto hit = Physics::CastRay(origin, {1, 0}, 20, Layers::Mask({"Enemy"}));
//   Collider* found[8];
//   size_t n = Physics::AtPoint(p, {.mask = Layers::Mask({"Cell"})}, found);
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Math.h"
#include "physics/Collider.h"
#include "physics/Layers.h"

namespace Engine {

struct HitFilter {
    uint32_t mask = Layers::All;
    bool includeSensors = true;
};

struct RayHit {
    Collider* collider = nullptr;
    float distance = 0;  // along the ray, in world units
    Vec2 point{};        // first contact; the origin itself when it starts inside
};

namespace Physics {
// The nearest first contact within maxDist. A ray that starts inside a collider hits it at
// distance 0. Equal distances go to the lower world z, then to the earlier-created collider. A
// zero (or non-finite) direction, a negative or NaN length hit nothing. The mask overload sees
// sensors too, like every contact filter the game uses.
std::optional<RayHit> CastRay(Vec2 origin, Vec2 direction, float maxDist, uint32_t mask = Layers::All);
std::optional<RayHit> CastRay(Vec2 origin, Vec2 direction, float maxDist, HitFilter filter);

// Colliders containing the point / touching the circle, ordered by world z ascending (nearest the
// camera first), then creation order. At most out.size() are written; the rest are dropped. The
// count written is returned.
size_t AtPoint(Vec2 point, HitFilter filter, std::span<Collider*> out);
size_t InCircle(Vec2 center, float radius, HitFilter filter, std::span<Collider*> out);
// The same, every hit, into a caller-kept list (cleared first; reuse it to avoid allocating).
size_t AtPoint(Vec2 point, HitFilter filter, std::vector<Collider*>& out);
size_t InCircle(Vec2 center, float radius, HitFilter filter, std::vector<Collider*>& out);

// Colliders alive (registered), counting or not. For diagnostics and tests.
size_t ColliderCount();
}  // namespace Physics

}  // namespace Engine
