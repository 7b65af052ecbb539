// Collider queries: the combat row rays against a board full of characters, next to the same
// shapes in Box2D's broad phase, and the mixed queries of a battle over about 200 colliders.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "physics/Physics.h"

#ifdef BF_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

using namespace Engine;

namespace {
constexpr int kRows = 6;
constexpr float kRayLength = 20;
constexpr float kBodyRadius = 0.35f;

float RowY(int row) { return 2.1f - 1.1f * float(row); }

// Small fixed generator so every run and both engines see the same board.
struct Lcg {
    uint32_t s = 12345;
    float Unit() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};

struct Body {
    float x, y;
    bool enemy;
};
struct Ray {
    float x, y, dir;
    bool fromAlly;
};

// n bodies spread over the 6 rows of a 12-cell board (x in -9..9), half allies and half enemies;
// one ray per body from its own front edge towards the other side, the way characters cast.
void MakeBoard(int n, std::vector<Body>& bodies, std::vector<Ray>& rays) {
    Lcg rng;
    bodies.clear();
    rays.clear();
    for (int i = 0; i < n; ++i) {
        int row = i % kRows;
        bool enemy = (i / kRows) % 2 == 1;
        float x = -9 + 18 * rng.Unit();
        bodies.push_back({x, RowY(row), enemy});
        float dir = enemy ? -1.0f : 1.0f;
        rays.push_back({x + dir * kBodyRadius * 1.01f, RowY(row), dir, !enemy});
    }
}

struct OurBoard {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
    uint32_t allyMask = 0, enemyMask = 0;
    std::vector<Node*> characters;

    explicit OurBoard(const std::vector<Body>& bodies) {
        int ally = Layers::Register("Ally"), enemy = Layers::Register("Enemy");
        allyMask = 1u << ally;
        enemyMask = 1u << enemy;
        Node* pool = Node::CreateRoot("Characters");
        // Each character is a root with its body collider on a child, as the game builds them.
        for (const Body& b : bodies) {
            Node* c = pool->CreateChild("Character");
            c->SetPosition({b.x, b.y, 0});
            Node* body = c->CreateChild("RayCollider");
            body->SetLayer(b.enemy ? enemy : ally);
            body->SetLocalPosition({0, 0, 0});
            body->Add<Collider>(Collider::Circle{kBodyRadius, {}});
            characters.push_back(c);
        }
    }
};

void BM_RowRays_Ours(benchmark::State& state) {
    std::vector<Body> bodies;
    std::vector<Ray> rays;
    MakeBoard(int(state.range(0)), bodies, rays);
    OurBoard board(bodies);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays) {
            auto hit = Physics::CastRay({r.x, r.y}, {r.dir, 0}, kRayLength,
                                        r.fromAlly ? board.enemyMask : board.allyMask);
            if (hit) {
                ++hits;
                benchmark::DoNotOptimize(hit->distance);
            }
        }
    }
    state.counters["hits"] = hits;
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowRays_Ours)->Arg(400)->Unit(benchmark::kMicrosecond);

// The game's pattern: every character moves before it casts, so the cached world shapes are stale
// for nearly every ray.
void BM_RowRays_Ours_MoveBeforeEachRay(benchmark::State& state) {
    std::vector<Body> bodies;
    std::vector<Ray> rays;
    MakeBoard(int(state.range(0)), bodies, rays);
    OurBoard board(bodies);
    float wobble = 0;
    for (auto _ : state) {
        wobble = wobble > 0 ? -1e-4f : 1e-4f;  // there and back, a real move each time
        for (size_t i = 0; i < rays.size(); ++i) {
            const Ray& r = rays[i];
            board.characters[i]->Translate({wobble, 0, 0});
            auto hit = Physics::CastRay({r.x, r.y}, {r.dir, 0}, kRayLength,
                                        r.fromAlly ? board.enemyMask : board.allyMask);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowRays_Ours_MoveBeforeEachRay)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

// The battle's other churn: between two rays something without a collider comes or goes (a damage
// number, an effect, a pooled projectile), besides the caster's own step. None of it changes what a
// ray can hit, so the rays must cost what they cost on a still board plus the one moved body.
void BM_RowRays_Ours_ChurnBeforeEachRay(benchmark::State& state) {
    std::vector<Body> bodies;
    std::vector<Ray> rays;
    MakeBoard(int(state.range(0)), bodies, rays);
    OurBoard board(bodies);
    Node* effects = Node::CreateRoot("Effects");
    std::vector<Node*> numbers;
    for (int i = 0; i < 32; ++i) numbers.push_back(effects->CreateChild("DamageNumber"));
    float wobble = 0;
    for (auto _ : state) {
        wobble = wobble > 0 ? -1e-4f : 1e-4f;  // there and back, a real move each time
        for (size_t i = 0; i < rays.size(); ++i) {
            const Ray& r = rays[i];
            Node* number = numbers[i % numbers.size()];
            number->Activate(!number->ActiveFlag());
            board.characters[i]->Translate({wobble, 0, 0});
            auto hit = Physics::CastRay({r.x, r.y}, {r.dir, 0}, kRayLength,
                                        r.fromAlly ? board.enemyMask : board.allyMask);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowRays_Ours_ChurnBeforeEachRay)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

#ifdef BF_HAVE_BOX2D
// Closest hit among fixtures whose category matches the mask, as the row ray needs.
class ClosestHit : public b2RayCastCallback {
public:
    uint16_t mask = 0;
    bool hit = false;
    float fraction = 1;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float f) override {
        if ((fixture->GetFilterData().categoryBits & mask) == 0) return -1;  // ignore, go on
        hit = true;
        fraction = f;
        return f;  // clip the ray to this hit
    }
};

void BM_RowRays_Box2D(benchmark::State& state) {
    std::vector<Body> bodies;
    std::vector<Ray> rays;
    MakeBoard(int(state.range(0)), bodies, rays);
    b2World world(b2Vec2(0, 0));
    const uint16_t allyBit = 1, enemyBit = 2;
    for (const Body& b : bodies) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(b.x, b.y);
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kBodyRadius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.filter.categoryBits = b.enemy ? enemyBit : allyBit;
        body->CreateFixture(&fd);
    }
    int hits = 0;
    ClosestHit cb;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays) {
            cb.mask = r.fromAlly ? enemyBit : allyBit;
            cb.hit = false;
            cb.fraction = 1;
            world.RayCast(&cb, b2Vec2(r.x, r.y), b2Vec2(r.x + r.dir * kRayLength, r.y));
            if (cb.hit) {
                ++hits;
                benchmark::DoNotOptimize(cb.fraction);
            }
        }
    }
    state.counters["hits"] = hits;
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowRays_Box2D)->Arg(400)->Unit(benchmark::kMicrosecond);
#endif

// A battle's mix over 200 colliders: 72 polygon cells, 120 character bodies and 8 click boxes.
struct MixedScene {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
    uint32_t enemyMask = 0, cellMask = 0, clickMask = 0, hitMask = 0;
    std::vector<Node*> movers;

    MixedScene() {
        int ally = Layers::Register("Ally"), enemy = Layers::Register("Enemy");
        int cell = Layers::Register("Cell"), click = Layers::Register("Clickable");
        int neutral = Layers::Register("Neutral");
        enemyMask = 1u << enemy;
        cellMask = 1u << cell;
        clickMask = 1u << click;
        hitMask = (1u << enemy) | (1u << neutral) | (1u << ally);
        Node* board = Node::CreateRoot("Board");
        for (int r = 0; r < kRows; ++r) {
            Node* row = board->CreateChild("Row");
            row->SetPosition({0, RowY(r), 0});
            for (int c = 0; c < 12; ++c) {
                Node* n = row->CreateChild("Cell");
                n->SetLayer(cell);
                n->SetLocalPosition({-9 + 1.5f * float(c), 0, 0});
                n->Add<Collider>(Collider::Polygon{{{-0.75f, -0.55f}, {0.75f, -0.55f}, {0.8f, 0.55f}, {-0.7f, 0.55f}}, {}});
            }
        }
        Lcg rng;
        Node* chars = Node::CreateRoot("Characters");
        for (int i = 0; i < 120; ++i) {
            Node* c = chars->CreateChild("Character");
            c->SetPosition({-9 + 18 * rng.Unit(), RowY(i % kRows), 0});
            Node* body = c->CreateChild("RayCollider");
            body->SetLayer(i % 2 ? enemy : ally);
            body->Add<Collider>(Collider::Circle{kBodyRadius, {}});
            if (i < 8) {
                Node* button = c->CreateChild("ButtonCollider");
                button->SetLayer(click);
                button->SetLocalPosition({0, 1, -1});
                button->Add<Collider>(Collider::Box{{0.8f, 1.2f}, {0, -0.6f}});
            }
            movers.push_back(c);
        }
    }
};

void MixedQueries(benchmark::State& state, bool moveBetween) {
    MixedScene scene;
    Lcg rng;
    Collider* buf[128];
    std::vector<Vec2> points;
    for (int i = 0; i < 64; ++i) points.push_back({-9 + 18 * rng.Unit(), -4 + 7 * rng.Unit()});
    size_t found = 0;
    float wobble = 0;
    for (auto _ : state) {
        wobble = wobble > 0 ? -1e-4f : 1e-4f;  // a real move each time: setting the place a node has is none
        for (size_t i = 0; i < points.size(); ++i) {
            Vec2 p = points[i];
            if (moveBetween) scene.movers[i % scene.movers.size()]->Translate({wobble, 0, 0});
            found += Physics::AtPoint(p, {scene.cellMask, true}, std::span<Collider*>(buf, 1));
            found += Physics::AtPoint(p, {scene.clickMask, true}, std::span<Collider*>(buf, 1));
            found += Physics::InCircle(p, 1.5f, {scene.hitMask, true}, buf);
            auto hit = Physics::CastRay(p, {1, 0}, kRayLength, scene.enemyMask);
            found += hit ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["queries/s"] = benchmark::Counter(4.0 * double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}
void BM_Queries200_Static(benchmark::State& state) { MixedQueries(state, false); }
void BM_Queries200_MoveBetween(benchmark::State& state) { MixedQueries(state, true); }
BENCHMARK(BM_Queries200_Static)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Queries200_MoveBetween)->Unit(benchmark::kMicrosecond);

}  // namespace
