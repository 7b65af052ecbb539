#pragma once
// A collision shape on a node, seen by the physics queries (rays, point and circle overlaps).
// There are no dynamics: colliders only answer "what is here". The layer is the node's layer; the
// collider's enabled flag is the component's (SetEnabled); a sensor is only seen by queries that
// ask for sensors. Shapes are given in the node's local space and follow its world transform:
// position, rotation and scale, including non-uniform scale (a circle then grows by the larger
// of |scale x| and |scale y|).
#include <cstdint>
#include <vector>

#include "core/Core.h"

namespace Engine {
namespace PhysicsDetail {
struct Filing;
}

enum class ColliderShape : uint8_t { Circle, Box, Polygon };

class Collider final : public Component {
    BF_COMPONENT(Collider)
public:
    struct Circle {
        float radius = 0.5f;
        Vec2 offset{};
    };
    struct Box {
        Vec2 size{1, 1};
        Vec2 offset{};
    };
    struct Polygon {
        std::vector<Vec2> points;  // outline in order, either winding; concave is fine
        Vec2 offset{};
    };

    Collider();  // a circle of radius 0.5
    explicit Collider(Circle circle);
    explicit Collider(Box box);
    explicit Collider(Polygon polygon);
    Collider(const Collider& other);  // a clone: same shape, a new place in the creation order
    ~Collider() override;
    // The core reports the nodes carrying this mark to the query cache when they move or change.
    uint32_t Marks() const override { return ColliderMark; }

    ColliderShape Shape() const { return _shape; }
    // Bad values (negative or not finite, a polygon under three points) are logged and replaced
    // by an empty shape that nothing hits.
    void SetCircle(float radius, Vec2 offset = {});
    void SetBox(Vec2 size, Vec2 offset = {});
    void SetPolygon(std::vector<Vec2> points, Vec2 offset = {});
    void SetRadius(float radius);  // circles
    void SetSize(Vec2 size);       // boxes
    void SetOffset(Vec2 offset);   // any shape

    float Radius() const { return _radius; }
    Vec2 Size() const { return _size; }
    Vec2 Offset() const { return _offset; }
    const std::vector<Vec2>& Points() const { return _points; }
    bool IsEmpty() const { return _empty; }  // a rejected shape: no query finds it

    bool IsSensor() const { return _sensor; }
    void SetSensor(bool sensor);
    int Layer() const { return NodePtr() ? NodePtr()->Layer() : 0; }
    // Enabled, on an active node, not being destroyed: what the queries count.
    bool Counts() const;

    // World-space views, computed from the current transform.
    Vec2 WorldCenter() const;   // the transformed offset
    float WorldRadius() const;  // circles: radius × max(|scale x|, |scale y|)
    Rect WorldBounds() const;   // axis-aligned box around the world shape
    // Box and polygon outline in world space (a box gives its four corners).
    void WorldPoints(std::vector<Vec2>& out) const;

    // Position in the creation order, used to break ties between equal hits.
    uint64_t CreationOrder() const { return _order; }

private:
    friend struct PhysicsDetail::Filing;
    void Changed();
    void Fail(const char* field, const char* why);

    ColliderShape _shape = ColliderShape::Circle;
    float _radius = 0.5f;
    Vec2 _size{1, 1};
    Vec2 _offset{};
    std::vector<Vec2> _points;
    bool _sensor = false;
    bool _empty = false;  // a rejected shape
    uint64_t _order = 0;

    // Kept by the query cache (Physics.cpp), never copied: where the world shape is filed.
    static constexpr uint32_t NotQueued = ~0u;
    uint32_t _queueIndex = NotQueued;  // place in the cache's list of colliders to bring up to date
    uint32_t _filedIndex = 0;          // place in the filed layer's circle or polygon list
    int8_t _queueLayer = -1;           // the layer whose queue holds it
    int8_t _filedLayer = -1;           // -1: not filed (does not count, or an empty shape)
    bool _filedCircle = false;
    std::vector<Vec2> _worldPoints;    // box and polygon outline in world space, when filed
};

}  // namespace Engine
