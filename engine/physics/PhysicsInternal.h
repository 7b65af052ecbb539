#pragma once
// Between Collider and the query cache. Game code never includes this.
#include <vector>

#include "core/Math.h"
#include "physics/Geometry.h"

namespace Engine {
class Collider;
class Node;

namespace PhysicsDetail {
uint64_t Register(Collider* c);  // gives the collider its place in the creation order
void Unregister(Collider* c);
void ShapeChanged();  // a collider's own shape or flags changed

// The node's plane transform, world z and lossy world scale, walked up its parents.
Geometry::Affine2 WorldAffine(const Node& node, float* worldZ, Vec2* worldScale);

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
