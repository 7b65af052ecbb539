// Collider queries on live node trees: which colliders count, in what order, and that every query
// sees changes made just before it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "physics/Physics.h"

using namespace Engine;

namespace {
struct PhysicsTest : ::testing::Test {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
    int ally = Layers::Register("Ally");
    int enemy = Layers::Register("Enemy");
    int cell = Layers::Register("Cell");
    Node* root = Node::CreateRoot("World");

    Collider* Circle(const char* name, Vec3 pos, float radius, int layer) {
        Node* n = root->CreateChild(name);
        n->SetLayer(layer);
        n->SetPosition(pos);
        return n->Add<Collider>(Collider::Circle{radius, {}});
    }
    Collider* Box(const char* name, Vec3 pos, Vec2 size, int layer) {
        Node* n = root->CreateChild(name);
        n->SetLayer(layer);
        n->SetPosition(pos);
        return n->Add<Collider>(Collider::Box{size, {}});
    }
};

std::string NameOf(const std::optional<RayHit>& hit) { return hit ? hit->collider->GetNode().Name() : "-"; }

std::string Names(const std::vector<Collider*>& list) {
    std::string s;
    for (Collider* c : list) s += (s.empty() ? "" : ",") + c->GetNode().Name();
    return s;
}

// Marks the owner of a collider further up the tree.
class Owner : public Component {
    BF_COMPONENT(Owner)
};
}  // namespace

TEST_F(PhysicsTest, RayFindsTheNearestFirstContact) {
    // Three enemies on a row at y = 0 and one ally between them.
    Circle("e2", {2, 0, 0}, 0.5f, enemy);
    Circle("e6", {6, 0, 0}, 0.5f, enemy);
    Circle("e4", {4, 0, 0}, 1.0f, enemy);
    Circle("a3", {3, 0, 0}, 0.5f, ally);
    Box("wall", {-3, 0, 0}, {1, 4}, enemy);
    uint32_t enemies = Layers::Mask({"Enemy"});

    struct Case {
        const char* what;
        Vec2 origin, dir;
        float maxDist;
        uint32_t mask;
        const char* expected;
        float distance;
    } cases[] = {
        {"rightwards from the left", {0, 0}, {1, 0}, 20, enemies, "e2", 1.5f},
        {"a longer direction is normalised", {0, 0}, {5, 0}, 20, enemies, "e2", 1.5f},
        {"from between: bigger circle first", {2.6f, 0}, {1, 0}, 20, enemies, "e4", 0.4f},
        {"leftwards reaches the box", {0, 0}, {-1, 0}, 20, enemies, "wall", 2.5f},
        {"short ray stops before", {0, 0}, {1, 0}, 1.4f, enemies, "-", 0},
        {"allies only", {0, 0}, {1, 0}, 20, Layers::Mask({"Ally"}), "a3", 2.5f},
        {"every layer", {0, 0}, {1, 0}, 20, Layers::All, "e2", 1.5f},
        {"no layer", {0, 0}, {1, 0}, 20, 0, "-", 0},
        {"above the row", {0, 1.2f}, {1, 0}, 20, enemies, "-", 0},
        {"starting inside", {6.2f, 0}, {-1, 0}, 20, enemies, "e6", 0},
        {"zero direction", {0, 0}, {0, 0}, 20, enemies, "-", 0},
        {"NaN direction", {0, 0}, {std::nanf(""), 0}, 20, enemies, "-", 0},
        {"negative length", {0, 0}, {1, 0}, -1, enemies, "-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = Physics::CastRay(c.origin, c.dir, c.maxDist, c.mask);
        EXPECT_EQ(NameOf(hit), c.expected);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
            Vec2 expectedPoint = c.origin + c.dir.Normalized() * c.distance;
            EXPECT_NEAR(hit->point.x, expectedPoint.x, 1e-4f);
            EXPECT_NEAR(hit->point.y, expectedPoint.y, 1e-4f);
        }
    }
}

TEST_F(PhysicsTest, RayFromInsideOverlappingBodiesIsBlockedAtZero) {
    // An ally standing inside an enemy's body: the ray starts there and must report it at 0, not
    // the next enemy further on.
    Circle("overlapping", {0.2f, 0, 0}, 0.5f, enemy);
    Circle("next", {3, 0, 0}, 0.5f, enemy);
    Collider* cellBox = Box("cell", {0, 0, 0}, {2, 2}, cell);
    auto hit = Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "overlapping");
    EXPECT_EQ(hit->distance, 0);
    EXPECT_EQ(hit->point, Vec2(0, 0));

    auto inBox = Physics::CastRay({0.5f, 0.5f}, {0, 1}, 20, Layers::Mask({"Cell"}));
    ASSERT_TRUE(inBox);
    EXPECT_EQ(inBox->collider, cellBox);
    EXPECT_EQ(inBox->distance, 0);
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOnActiveNodesCount) {
    Collider* near = Circle("near", {2, 0, 0}, 0.5f, enemy);
    Circle("far", {5, 0, 0}, 0.5f, enemy);
    auto ray = [] { return NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, Layers::All)); };
    auto point = [] {
        std::vector<Collider*> hits;
        Physics::AtPoint({2, 0}, {}, hits);
        return hits.size();
    };
    ASSERT_EQ(ray(), "near");

    // Each change is seen by the very next query, in the same frame.
    near->SetEnabled(false);
    EXPECT_EQ(ray(), "far");
    EXPECT_EQ(point(), 0u);
    near->SetEnabled(true);
    EXPECT_EQ(ray(), "near");

    near->GetNode().Activate(false);
    EXPECT_EQ(ray(), "far");
    near->GetNode().Activate(true);
    root->Activate(false);
    EXPECT_EQ(ray(), "-") << "an inactive parent hides its children's colliders";
    root->Activate(true);

    near->GetNode().SetPosition({8, 0, 0});
    EXPECT_EQ(ray(), "far") << "a move is seen at once";
    near->GetNode().SetPosition({2, 0, 0});
    near->GetNode().SetLayer(ally);
    EXPECT_EQ(NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}))), "far");
    near->GetNode().SetLayer(enemy);

    near->SetRadius(3);
    EXPECT_EQ(NameOf(Physics::CastRay({0, 0}, {-1, 0}, 20, Layers::All)), "near") << "origin now inside";
    near->SetRadius(0.5f);

    // Destroyed: gone from queries at once, unregistered once the frame ends.
    size_t before = Physics::ColliderCount();
    Destroy(&near->GetNode());
    EXPECT_EQ(ray(), "far");
    app.Step();
    EXPECT_EQ(Physics::ColliderCount(), before - 1);
    EXPECT_EQ(ray(), "far");
}

TEST_F(PhysicsTest, SensorsAreSeenOnlyWhenTheFilterAsks) {
    Collider* trigger = Circle("trigger", {2, 0, 0}, 0.5f, cell);
    trigger->SetSensor(true);
    Circle("solid", {5, 0, 0}, 0.5f, cell);
    Collider* buf[4];

    EXPECT_EQ(Physics::AtPoint({2, 0}, {.mask = Layers::All, .includeSensors = true}, buf), 1u);
    EXPECT_EQ(Physics::AtPoint({2, 0}, {.mask = Layers::All, .includeSensors = false}, buf), 0u);
    EXPECT_EQ(Physics::InCircle({3, 0}, 1, {.mask = Layers::All, .includeSensors = false}, buf), 0u);
    EXPECT_EQ(Physics::InCircle({3, 0}, 1, {.mask = Layers::All, .includeSensors = true}, buf), 1u);
    EXPECT_EQ(NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, HitFilter{Layers::All, false})), "solid");
    EXPECT_EQ(NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, HitFilter{Layers::All, true})), "trigger");
    EXPECT_EQ(NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, Layers::All)), "trigger")
        << "the mask form sees sensors, as the game's cell filter needs";
}

TEST_F(PhysicsTest, EqualHitsGoToLowerZThenCreationOrder) {
    // Bodies at the same spot: the distances tie.
    Collider* first = Circle("first", {3, 0, 0}, 0.5f, enemy);
    Collider* second = Circle("second", {3, 0, 0}, 0.5f, enemy);
    auto ray = [](Vec2 origin) { return NameOf(Physics::CastRay(origin, {1, 0}, 20, Layers::All)); };
    EXPECT_EQ(ray({0, 0}), "first");
    EXPECT_EQ(ray({3, 0}), "first") << "both contain the origin: still a tie at 0";
    second->GetNode().SetPosition({3, 0, -1});
    EXPECT_EQ(ray({0, 0}), "second") << "nearer the camera wins";
    EXPECT_EQ(ray({3, 0}), "second");
    second->GetNode().SetPosition({3, 0, 0});

    // A clone takes its place in the creation order when it is made, after its template.
    Handle<Node> copy = Clone(first->GetNode(), root, "copy");
    ASSERT_TRUE(copy);
    Destroy(&first->GetNode());
    EXPECT_EQ(ray({0, 0}), "second");
    copy->SetPosition({3, 0, -0.5f});
    EXPECT_EQ(ray({0, 0}), "copy");
}

TEST_F(PhysicsTest, RotatedAndScaledShapesFollowTheWorldTransform) {
    // A 2 x 0.2 bar turned 90° by its parent stands upright: a horizontal ray at y = 0.9 hits it,
    // one at y = 1.1 passes above.
    Node* arm = root->CreateChild("arm");
    arm->SetPosition({5, 0, 0});
    arm->SetRotation(45);
    Node* bar = arm->CreateChild("bar");
    bar->SetLocalRotation(45);
    bar->SetLayer(enemy);
    bar->Add<Collider>(Collider::Box{{2, 0.2f}, {}});
    EXPECT_NEAR(Physics::CastRay({0, 0.9f}, {1, 0}, 20, Layers::All)->distance, 4.9f, 1e-4f);
    EXPECT_FALSE(Physics::CastRay({0, 1.1f}, {1, 0}, 20, Layers::All));

    // A box's offset turns with the node: offset (1, 0) on a node turned 90° sits at (0, 1).
    Node* door = root->CreateChild("door");
    door->SetPosition({0, 10, 0});
    door->SetRotation(90);
    door->SetLayer(cell);
    Collider* doorBox = door->Add<Collider>(Collider::Box{{0.5f, 0.5f}, {1, 0}});
    Collider* buf[2];
    EXPECT_EQ(Physics::AtPoint({0, 11}, {}, buf), 1u);
    EXPECT_EQ(buf[0], doorBox);
    EXPECT_EQ(Physics::AtPoint({1, 10}, {}, buf), 0u);

    // Non-uniform and negative scale: the circle grows by the larger |scale|, the offset scales.
    Node* big = root->CreateChild("big");
    big->SetPosition({0, -10, 0});
    big->SetLocalScale({-3, 1, 1});
    Collider* c = big->Add<Collider>(Collider::Circle{0.5f, {1, 0}});
    EXPECT_NEAR(c->WorldRadius(), 1.5f, 1e-6f);
    EXPECT_NEAR(c->WorldCenter().x, -3, 1e-5f);
    EXPECT_EQ(Physics::AtPoint({-4.4f, -10}, {}, buf), 1u);
    EXPECT_EQ(Physics::AtPoint({-1.6f, -10}, {}, buf), 1u);
    EXPECT_EQ(Physics::AtPoint({-1.4f, -10}, {}, buf), 0u);
    Rect b = c->WorldBounds();
    EXPECT_NEAR(b.x, -4.5f, 1e-5f);
    EXPECT_NEAR(b.h, 3, 1e-5f);

    // Scaling a parent later is seen by the next query.
    big->SetLocalScale({1, 1, 1});
    EXPECT_EQ(Physics::AtPoint({-4.4f, -10}, {}, buf), 0u);
    EXPECT_EQ(Physics::AtPoint({1.4f, -10}, {}, buf), 1u);
}

TEST_F(PhysicsTest, AStartJustOutsideALongTurnedBoxIsOutside) {
    // A 40 x 1 box turned 30° and, 3 units above its long edge, a small enemy. A ray starting 5e-4
    // above the edge and heading up must find the enemy, not the box at distance 0; the point and
    // circle queries agree that the start is outside.
    const float deg = 30 * Deg2Rad;
    const Vec2 along{std::cos(deg), std::sin(deg)}, up{-std::sin(deg), std::cos(deg)};
    Node* wall = root->CreateChild("wall");
    wall->SetPosition({1, 2, 0});
    wall->SetRotation(30);
    wall->SetLayer(ally);
    Collider* box = wall->Add<Collider>(Collider::Box{{40, 1}, {}});
    const Vec2 start = Vec2{1, 2} + along * 7.0f + up * (0.5f + 5e-4f);
    Collider* target = Circle("target", {start + up * 3.0f, 0}, 0.5f, enemy);

    auto hit = Physics::CastRay(start, up, 20, Layers::All);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, target);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_FALSE(Physics::CastRay(start, along, 20, Layers::All)) << "beside the edge, nothing ahead";
    auto down = Physics::CastRay(start, up * -1.0f, 20, Layers::All);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, box);
    EXPECT_NEAR(down->distance, 5e-4f, 5e-5f);

    Collider* buf[2];
    EXPECT_EQ(Physics::AtPoint(start, {}, buf), 0u);
    EXPECT_EQ(Physics::InCircle(start, 1e-4f, {}, buf), 0u);
    ASSERT_EQ(Physics::InCircle(start, 6e-4f, {}, buf), 1u);
    EXPECT_EQ(buf[0], box);
    EXPECT_EQ(Physics::AtPoint(start - up * 1e-3f, {}, buf), 1u);
}

TEST_F(PhysicsTest, PolygonCellsArePickedByPoint) {
    // Two slanted cells sharing an edge, as an authored board row is: (0,0)-(2,0)-(2.5,1)-(0.5,1)
    // and its neighbour to the right. Concave shapes work too (the L on its own row).
    Node* row = root->CreateChild("Row (0)");
    row->SetPosition({10, 0, 0});
    std::vector<Vec2> cellShape{{0, 0}, {2, 0}, {2.5f, 1}, {0.5f, 1}};
    Collider* cells[2];
    for (int i = 0; i < 2; ++i) {
        Node* n = row->CreateChild(fmt::format("Cell ({})", i));
        n->SetLayer(cell);
        n->SetLocalPosition({2.0f * float(i), 0, 0});
        cells[i] = n->Add<Collider>(Collider::Polygon{cellShape, {}});
    }
    Node* lNode = root->CreateChild("L");
    lNode->SetLayer(cell);
    lNode->SetPosition({0, 5, 0});
    Collider* l = lNode->Add<Collider>(Collider::Polygon{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}});
    HitFilter cellsOnly{Layers::Mask({"Cell"}), true};

    struct Case {
        const char* what;
        Vec2 p;
        Collider* expected;  // first hit, or null
    } cases[] = {
        {"middle of the first cell", {11, 0.5f}, cells[0]},
        {"slanted part of the second", {14.4f, 0.9f}, cells[1]},
        {"left of the first slant", {10.1f, 0.9f}, nullptr},
        {"on the shared edge: first created", {12.25f, 0.5f}, cells[0]},
        {"above the row", {11, 1.2f}, nullptr},
        {"L upper arm", {0.5f, 6.5f}, l},
        {"L notch", {1.5f, 6.5f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collider* one[1] = {nullptr};
        size_t n = Physics::AtPoint(c.p, cellsOnly, one);
        EXPECT_EQ(n, c.expected ? 1u : 0u);
        EXPECT_EQ(n ? one[0] : nullptr, c.expected);
    }
    // A row's bottom comes from the bounds, with the world transform.
    row->SetLocalScale({1, 2, 1});
    EXPECT_NEAR(cells[0]->WorldBounds().h, 2, 1e-5f);
    EXPECT_NEAR(cells[1]->WorldBounds().x, 12, 1e-5f);
}

TEST_F(PhysicsTest, OverlapsAreOrderedByZThenCreationAndCappedByTheBuffer) {
    // Five bodies around the origin at different depths; "far" is out of reach.
    Circle("z2", {0.5f, 0, 2}, 0.5f, enemy);
    Circle("z0a", {-0.5f, 0, 0}, 0.5f, enemy);
    Circle("zm1", {0, 0.5f, -1}, 0.5f, ally);
    Circle("z0b", {0, -0.5f, 0}, 0.5f, enemy);
    Box("box", {1.2f, 0, 1}, {0.5f, 0.5f}, enemy);
    Circle("far", {5, 0, -5}, 0.5f, enemy);

    std::vector<Collider*> all;
    EXPECT_EQ(Physics::InCircle({0, 0}, 1, {}, all), 5u);
    EXPECT_EQ(Names(all), "zm1,z0a,z0b,box,z2");

    Collider* two[2] = {nullptr, nullptr};
    EXPECT_EQ(Physics::InCircle({0, 0}, 1, {}, two), 2u);
    EXPECT_EQ(Names({two[0], two[1]}), "zm1,z0a") << "the nearest ones are kept, not the first found";

    EXPECT_EQ(Physics::InCircle({0, 0}, 1, {.mask = Layers::Mask({"Enemy"})}, all), 4u);
    EXPECT_EQ(Names(all), "z0a,z0b,box,z2");
    EXPECT_EQ(Physics::AtPoint({0, 0}, {}, all), 4u) << "every circle touches the origin";
    EXPECT_EQ(Names(all), "zm1,z0a,z0b,z2");

    EXPECT_EQ(Physics::InCircle({0, 0}, 1, {}, std::span<Collider*>()), 0u);
    EXPECT_EQ(Physics::InCircle({0, 0}, -1, {}, all), 0u);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(Physics::InCircle({0, 0}, std::nanf(""), {}, all), 0u);
}

TEST_F(PhysicsTest, BadShapesAreLoggedAndHitNothing) {
    LogCapture cap;
    Node* n = root->CreateChild("broken");
    n->SetLayer(enemy);
    Collider* c = n->Add<Collider>(Collider::Circle{1, {}});
    c->SetRadius(-2);
    EXPECT_TRUE(cap.Contains("broken"));
    EXPECT_TRUE(cap.Contains("radius"));
    c->SetPolygon({{0, 0}, {1, 0}});
    EXPECT_TRUE(cap.Contains("points"));
    c->SetBox({std::nanf(""), 1});
    EXPECT_TRUE(cap.Contains("size"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);
    Collider* buf[1];
    EXPECT_EQ(Physics::AtPoint({0, 0}, {}, buf), 0u);
    EXPECT_FALSE(Physics::CastRay({-1, 0}, {1, 0}, 20, Layers::All));

    // A node moved to a non-finite place drops out instead of poisoning the results.
    c->SetCircle(1);
    ASSERT_EQ(Physics::AtPoint({0, 0}, {}, buf), 1u);
    n->SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_EQ(Physics::InCircle({0, 0}, 100, {}, buf), 0u);
}

TEST_F(PhysicsTest, TemplatesDoNotCountTheirClonesDoAndFindTheirOwner) {
    Node* tmpl = Node::CreateRoot("EnemyTemplate");
    tmpl->Activate(false);
    tmpl->Add<Owner>();
    Node* body = tmpl->CreateChild("RayCollider");
    body->SetLayer(enemy);
    body->Add<Collider>(Collider::Circle{0.5f, {}});
    auto ray = [] { return Physics::CastRay({0, 0}, {1, 0}, 20, Layers::All); };
    tmpl->SetPosition({3, 0, 0});
    EXPECT_FALSE(ray());

    Handle<Node> a = Clone(*tmpl, nullptr, "a");
    a->Activate(true);
    auto hit = ray();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->GetNode().FindAbove<Owner>(), a->Find<Owner>());
    EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
}

TEST_F(PhysicsTest, QueriesOnDifferentLayersEachSeeTheLatestMoves) {
    // Rays alternate between sides while both sides move, as characters do within one frame.
    Collider* a = Circle("a", {2, 0, 0}, 0.5f, ally);
    Collider* e = Circle("e", {6, 0, 0}, 0.5f, enemy);
    auto dist = [](const char* layer) {
        auto hit = Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({layer}));
        return hit ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(dist("Enemy"), 5.5f, 1e-5f);
    a->GetNode().Translate({1, 0, 0});
    EXPECT_NEAR(dist("Ally"), 2.5f, 1e-5f);
    e->GetNode().Translate({-1, 0, 0});
    a->GetNode().Translate({1, 0, 0});
    EXPECT_NEAR(dist("Enemy"), 4.5f, 1e-5f);
    EXPECT_NEAR(dist("Ally"), 3.5f, 1e-5f);

    // A collider changing sides between two rays of the same side.
    a->GetNode().SetLayer(enemy);
    EXPECT_NEAR(dist("Enemy"), 3.5f, 1e-5f);
    EXPECT_EQ(dist("Ally"), -1.0f);
    a->GetNode().SetLayer(ally);
    e->GetNode().SetPosition({1, 0, 0});
    EXPECT_NEAR(dist("Enemy"), 0.5f, 1e-5f);
    EXPECT_NEAR(dist("Ally"), 3.5f, 1e-5f);

    // A brand-new collider on a layer nobody has asked about yet.
    Circle("n", {1, 0, 0}, 0.25f, cell);
    EXPECT_NEAR(dist("Cell"), 0.75f, 1e-5f);
}

TEST_F(PhysicsTest, AMovedColliderIsSeenAtItsNewPlaceAndTheOthersKeepTheirs) {
    // Shapes are recomputed only for colliders whose node or an ancestor moved since the last
    // query of their layer; every path a move can take must reach the query.
    Node* unit = root->CreateChild("unit");  // a character: root node, a body below a pivot
    Node* pivot = unit->CreateChild("pivot");
    Node* body = pivot->CreateChild("body");
    body->SetLayer(enemy);
    body->Add<Collider>(Collider::Circle{0.5f, {}});
    unit->SetPosition({6, 0, 0});
    Collider* still = Circle("still", {10, 0, 0}, 0.5f, enemy);
    Collider* other = Circle("other", {8, 3, 0}, 0.5f, enemy);
    auto dist = [](float y) {
        auto hit = Physics::CastRay({0, y}, {1, 0}, 20, Layers::Mask({"Enemy"}));
        return hit ? hit->distance : -1.0f;
    };
    ASSERT_NEAR(dist(0), 5.5f, 1e-5f);
    const uint64_t stillStamp = still->GetNode().MoveStamp();

    struct Step {
        const char* what;
        std::function<void()> move;
        float expected;  // distance of the ray along y = 0
    };
    const Step steps[] = {
        {"the root moved", [&] { unit->Translate({-1, 0, 0}); }, 4.5f},
        {"a middle node moved", [&] { pivot->SetLocalPosition({-1, 0, 0}); }, 3.5f},
        {"the collider's own node moved", [&] { body->SetLocalPosition({-1, 0, 0}); }, 2.5f},
        // The child moves first, then its ancestor in the same frame: both reach the query.
        {"child then root", [&] { body->SetLocalPosition({0, 0, 0}); unit->Translate({2, 0, 0}); }, 5.5f},
        {"scaled up", [&] { unit->SetLocalScale({3, 3, 1}); }, 2.5f},  // centre 7 - 3, radius 1.5
        {"turned about a pivot", [&] { unit->SetLocalScale({1, 1, 1}); pivot->SetLocalPosition({2, 0, 0});
                                       unit->SetLocalRotation(180); }, 4.5f},  // centre 7 - 2
        {"moved out of the row: the unmoved one behind is found", [&] { unit->Translate({0, 5, 0}); }, 9.5f},
        {"moved while inactive, then back", [&] { unit->Activate(false); unit->SetPosition({1, 0, 0});
                                                  unit->SetLocalRotation(0); unit->Activate(true); }, 2.5f},
        {"re-parented under a moved node", [&] { other->GetNode().Translate({0, -3, 0});
                                                 body->SetParent(&other->GetNode(), false); }, 7.5f},
    };
    for (const Step& s : steps) {
        s.move();
        EXPECT_NEAR(dist(0), s.expected, 1e-4f) << s.what;
        // A second query with nothing moved in between gives the same answer.
        EXPECT_NEAR(dist(0), s.expected, 1e-4f) << s.what << " (again)";
    }
    // The collider nobody moved kept its stamp through all of it: its shape was never redone.
    EXPECT_EQ(still->GetNode().MoveStamp(), stillStamp);
    body->SetParent(unit, false);
    unit->SetPosition({20, 0, 0});
    other->GetNode().SetPosition({20, 5, 0});
    EXPECT_NEAR(dist(0), 9.5f, 1e-5f);
    EXPECT_EQ(still->GetNode().MoveStamp(), stillStamp);
}

TEST_F(PhysicsTest, AMoveStampsTheSubtreeAndNothingElse) {
    Node* a = root->CreateChild("a");
    Node* b = a->CreateChild("b");
    Node* c = b->CreateChild("c");
    Node* side = root->CreateChild("side");
    Circle("probe", {0, 0, 0}, 0.5f, enemy);
    Physics::CastRay({0, 0}, {1, 0}, 1, Layers::Mask({"Enemy"}));  // a read: later moves stamp anew
    const uint64_t sideStamp = side->MoveStamp(), rootStamp = root->MoveStamp();
    const uint64_t before = c->MoveStamp();
    c->Translate({1, 0, 0});
    const uint64_t cMoved = c->MoveStamp();
    EXPECT_GT(cMoved, before);
    EXPECT_EQ(b->MoveStamp(), a->MoveStamp());  // the parents did not move
    a->SetLocalRotation(30);
    EXPECT_GT(a->MoveStamp(), cMoved);
    EXPECT_EQ(b->MoveStamp(), a->MoveStamp());
    // c was stamped after the last read, so it is stale already; it may keep its older stamp.
    EXPECT_GE(c->MoveStamp(), cMoved);
    EXPECT_EQ(side->MoveStamp(), sideStamp);
    EXPECT_EQ(root->MoveStamp(), rootStamp);
    // After another read, moving the ancestor stamps c again.
    Physics::CastRay({0, 0}, {1, 0}, 1, Layers::Mask({"Enemy"}));
    a->Translate({0, 1, 0});
    EXPECT_EQ(c->MoveStamp(), a->MoveStamp());
    EXPECT_GT(c->MoveStamp(), cMoved);

    // Setting the place, turn or scale a node already has is no move; other bits are one, even a
    // zero of the other sign.
    const uint64_t stamp = a->MoveStamp();
    a->SetPosition(a->Position());
    a->SetLocalRotation(a->LocalRotation());
    a->SetRotation(a->Rotation());
    a->SetLocalScale(a->LocalScale());
    EXPECT_EQ(a->MoveStamp(), stamp);
    a->SetLocalPosition({-0.0f, 1, 0});
    EXPECT_GT(a->MoveStamp(), stamp);
}

TEST_F(PhysicsTest, EveryChangeBetweenTwoQueriesIsSeenByTheSecond) {
    // A frame changes the same colliders several times between two rays (a character steps, dies,
    // goes back to its pool, another comes out of it); the ray after must see how things ended up.
    struct Row {
        Collider *a, *b, *c;
        Node* group;
    };
    auto ray = [](const char* layer = "Enemy") {
        auto hit = Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({layer}));
        return hit ? fmt::format("{}@{:.2f}", hit->collider->GetNode().Name(), hit->distance) : std::string("-");
    };
    struct Step {
        const char* what;
        std::function<void(Row&)> change;
        const char* expected;      // the nearest enemy along y = 0, and its distance
        const char* ally = "-";    // the same among the allies, asked first
    };
    const Step steps[] = {
        {"a moved behind c, disabled, re-enabled",
         [](Row& r) { r.a->GetNode().SetPosition({10, 0, 0}); r.a->SetEnabled(false); r.a->SetEnabled(true); },
         "b@4.50"},
        {"b disabled, moved in front, re-enabled",
         [](Row& r) { r.b->SetEnabled(false); r.b->GetNode().SetPosition({1, 0, 0}); r.b->SetEnabled(true); }, "b@0.50"},
        {"a moved, disabled, re-enabled, destroyed",
         [](Row& r) {
             r.a->GetNode().SetPosition({1, 0, 0});
             r.a->SetEnabled(false);
             r.a->SetEnabled(true);
             Destroy(&r.a->GetNode());
         },
         "b@4.50"},
        {"a's collider alone destroyed after a move in front",
         [](Row& r) { r.a->GetNode().SetPosition({1, 0, 0}); Destroy(r.a); }, "b@4.50"},
        {"a's node deactivated, moved, reactivated, its group moved",
         [](Row& r) {
             r.a->GetNode().Activate(false);
             r.a->GetNode().SetPosition({6, 0, 0});
             r.a->GetNode().Activate(true);
             r.group->Translate({1, 0, 0});
         },
         "b@5.50"},
        {"a's group deactivated and reactivated around a's move", [](Row& r) {
             r.group->Activate(false);
             r.a->GetNode().SetPosition({1, 0, 0});
             r.group->Activate(true);
         },
         "a@0.50"},
        {"a went over to the allies, b moved in front", [&](Row& r) {
             r.a->GetNode().SetLayer(ally);
             r.b->GetNode().SetPosition({3, 0, 0});
         },
         "b@2.50", "a@1.50"},
        {"a moved, went over to the allies, moved again", [&](Row& r) {
             r.a->GetNode().SetPosition({6, 0, 0});
             r.a->GetNode().SetLayer(ally);
             r.a->GetNode().SetPosition({4, 0, 0});
         },
         "b@4.50", "a@3.50"},
        {"a went over and came back, then moved", [&](Row& r) {
             r.a->GetNode().SetLayer(ally);
             r.a->GetNode().SetLayer(enemy);
             r.a->GetNode().SetPosition({7, 0, 0});
         },
         "b@4.50"},
        {"a became a box, then moved", [](Row& r) {
             r.a->SetBox({2, 2});
             r.a->GetNode().SetPosition({4, 0, 0});
         },
         "a@3.00"},
        {"a became a box and a circle again", [](Row& r) {
             r.a->SetBox({2, 2});
             r.a->SetCircle(1);
         },
         "a@1.00"},
        {"a and b destroyed, a new one made behind c, then c disabled", [&](Row& r) {
             Destroy(&r.a->GetNode());
             Destroy(&r.b->GetNode());
             Node* n = r.group->CreateChild("d");
             n->SetLayer(enemy);
             n->SetPosition({9, 0, 0});
             n->Add<Collider>(Collider::Circle{0.5f, {}});
             r.c->SetEnabled(false);
         },
         "d@8.50"},
        {"a template copy made in front, then its collider disabled", [&](Row& r) {
             Handle<Node> copy = Clone(r.a->GetNode(), r.group, "copy");
             copy->SetPosition({1, 0, 0});
             copy->Find<Collider>()->SetEnabled(false);
         },
         "a@1.50"},
    };
    for (const Step& s : steps) {
        Row r;
        r.group = root->CreateChild("group");
        auto make = [&](const char* name, float x) {
            Node* n = r.group->CreateChild(name);
            n->SetLayer(enemy);
            n->SetPosition({x, 0, 0});
            return n->Add<Collider>(Collider::Circle{0.5f, {}});
        };
        r.a = make("a", 2);
        r.b = make("b", 5);
        r.c = make("c", 8);
        ASSERT_EQ(ray(), "a@1.50") << s.what;
        s.change(r);
        EXPECT_EQ(ray("Ally"), s.ally) << s.what;
        EXPECT_EQ(ray(), s.expected) << s.what;
        EXPECT_EQ(ray(), s.expected) << s.what << " (again, nothing changed)";
        Destroy(r.group);
        EXPECT_EQ(ray(), "-") << s.what;
        app.Step();  // frees the row
    }
}

TEST_F(PhysicsTest, MovesReachCollidersHoweverTheyCameBelowTheMovedNode) {
    // A move walks only the subtrees that ever held a collider, so every way a collider can come
    // to sit below a node must make that node's later moves reach it. Each case puts a collider at
    // x = 4 below a node, queries, moves that node one to the left and queries again.
    auto dist = [] {
        auto hit = Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}));
        return hit ? hit->distance : -1.0f;
    };
    auto body = [&](Node* parent, Vec3 pos) {
        Node* n = parent->CreateChild("body");
        n->SetLayer(enemy);
        n->SetPosition(pos);
        n->Add<Collider>(Collider::Circle{0.5f, {}});
        return n;
    };
    Node* tmpl = Node::CreateTemplateRoot("Template");
    body(tmpl, {4, 0, 0});
    struct Case {
        const char* what;
        std::function<Node*()> build;  // returns the node that moves
    };
    const Case cases[] = {
        {"added two levels below a node that had none",
         [&] {
             Node* top = root->CreateChild("top");
             Node* mid = top->CreateChild("mid");
             top->Translate({0, 0, 1});
             dist();
             body(mid, {4, 0, 0});
             return top;
         }},
        {"moved in below a node that never held one, keeping its place",
         [&] {
             Node* holder = root->CreateChild("holder");
             holder->SetPosition({-2, 0, 0});
             Node* b = body(root, {4, 0, 0});
             dist();
             b->SetParent(holder, true);
             return holder;
         }},
        {"a template copy made below a node that never held one",
         [&] {
             Node* holder = root->CreateChild("holder");
             dist();
             Clone(*tmpl, holder, "copy");
             return holder;
         }},
        {"added below a node whose move was reported since the last query",
         [&] {
             Node* top = root->CreateChild("top");
             body(top, {4, 5, 0});  // off the row
             dist();
             top->Translate({0, 0, 1});  // reports the first body
             body(top->CreateChild("late"), {4, 0, 0});
             top->Translate({0, 0, -1});  // already reported: the walk stops at once
             return top;
         }},
    };
    for (const Case& c : cases) {
        Node* mover = c.build();
        EXPECT_NEAR(dist(), 3.5f, 1e-5f) << c.what;
        mover->Translate({-1, 0, 0});
        EXPECT_NEAR(dist(), 2.5f, 1e-5f) << c.what;
        mover->Translate({-1, 0, 0});
        EXPECT_NEAR(dist(), 1.5f, 1e-5f) << c.what << " (a second move)";
        Destroy(mover);
        app.Step();
        EXPECT_EQ(dist(), -1.0f) << c.what;
    }
}

TEST_F(PhysicsTest, AColliderComingBackKeepsItsPlaceInTheCreationOrder) {
    // Pooled characters leave the board and come back all the time: equal hits still go to the
    // collider created first, however often it left and in which way.
    Collider* first = Circle("first", {3, 0, 0}, 0.5f, enemy);
    Collider* second = Circle("second", {3, 0, 0}, 0.5f, enemy);
    Collider* third = Circle("third", {3, 0, 0}, 0.5f, enemy);
    auto ray = [] { return NameOf(Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}))); };
    auto point = [] {
        std::vector<Collider*> hits;
        Physics::AtPoint({3, 0}, {.mask = Layers::Mask({"Enemy"})}, hits);
        return Names(hits);
    };
    ASSERT_EQ(ray(), "first");
    struct Leave {
        const char* how;
        std::function<void(Collider*, bool)> set;  // false: leave, true: come back
    };
    const Leave ways[] = {
        {"disabled", [](Collider* c, bool on) { c->SetEnabled(on); }},
        {"deactivated", [](Collider* c, bool on) { c->GetNode().Activate(on); }},
        {"re-layered", [&](Collider* c, bool on) { c->GetNode().SetLayer(on ? enemy : ally); }},
        {"turned into a box", [](Collider* c, bool on) { on ? c->SetCircle(0.5f) : c->SetBox({1, 1}); }},
    };
    for (const Leave& w : ways) {
        w.set(first, false);
        EXPECT_EQ(ray(), w.how == std::string("turned into a box") ? "first" : "second") << w.how;
        w.set(second, false);
        ray();
        w.set(first, true);
        EXPECT_EQ(ray(), "first") << w.how;
        w.set(second, true);
        EXPECT_EQ(ray(), "first") << w.how;
        EXPECT_EQ(point(), "first,second,third") << w.how;
        second->GetNode().SetPosition({3, 0, -1});
        EXPECT_EQ(ray(), "second") << w.how << ": nearer the camera still wins";
        second->GetNode().SetPosition({3, 0, 0});
    }
    // The last one left and came back, and the middle one too: the order is still that of creation.
    third->SetEnabled(false);
    second->SetEnabled(false);
    ray();
    third->SetEnabled(true);
    ray();
    second->SetEnabled(true);
    first->SetEnabled(false);
    EXPECT_EQ(ray(), "second");
    EXPECT_EQ(point(), "second,third");

    // And each still has its own shape: moved apart, each is found where it went.
    first->SetEnabled(true);
    ray();
    first->GetNode().SetPosition({9, 0, 0});
    second->GetNode().SetPosition({6, 0, 0});
    third->GetNode().SetPosition({4, 0, 0});
    auto nearest = [] {
        auto hit = Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}));
        return hit ? fmt::format("{}@{:.2f}", hit->collider->GetNode().Name(), hit->distance) : std::string("-");
    };
    EXPECT_EQ(nearest(), "third@3.50");
    third->SetEnabled(false);
    EXPECT_EQ(nearest(), "second@5.50");
    second->SetEnabled(false);
    EXPECT_EQ(nearest(), "first@8.50");
}

#if !defined(__SANITIZE_ADDRESS__)
long CountedAllocations();  // events_alloc_counter.cpp

TEST_F(PhysicsTest, QueriesDoNotAllocateOnceWarm) {
    for (int i = 0; i < 40; ++i) Circle("body", {float(i % 10), float(i / 10), 0}, 0.4f, i % 2 ? enemy : ally);
    Box("cell", {0, 0, 0}, {2, 2}, cell);
    Collider* buf[8];
    std::vector<Collider*> list;
    Node* mover = root->ChildAt(0);
    auto burst = [&] {
        mover->Translate({0.01f, 0, 0});  // every query below starts from stale shapes
        Physics::CastRay({0, 0}, {1, 0}, 20, Layers::Mask({"Enemy"}));
        mover->Translate({-0.01f, 0, 0});
        Physics::AtPoint({1, 1}, {}, buf);
        mover->Translate({0.01f, 0, 0});
        Physics::InCircle({2, 2}, 3, {}, buf);
        Physics::InCircle({2, 2}, 3, {}, list);
    };
    burst();  // grows the scratch space to the scene's size
    long before = CountedAllocations();
    for (int i = 0; i < 20; ++i) burst();
    EXPECT_EQ(CountedAllocations() - before, 0);
}
#endif
