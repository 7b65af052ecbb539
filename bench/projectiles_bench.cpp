// 500 projectiles in flight on mixed paths (a third each on lines, tracking parabolas and tracking
// curves, melons and cards) between 12 throwers and 12 walking targets, each one thrown again the
// moment one lands, with its end particles; plus 300 particle effects replayed on their own spots
// through the effects service. Measured: the projectile driver's pass of a frame (flights, arrivals
// with their particles and policies, relaunches), and the whole frame with the particle step and
// the draw list collected, sorted and batched (headless). Counters: projectiles in flight, live
// particle effects, draw calls of the frame, heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocCounter.h"
#include "Characters/Common/Character.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Particles/Particle.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Items/Cards/CardData.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "Showcase/ShowcaseUnit.h"
#include "app/TestApp.h"
#include "assets/JsonField.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "random/Random.h"
#include "render/Renderer.h"
#include "time/Time.h"

namespace {

using namespace Engine;
using Characters::Common::CharacterType;
using Commons::Particles::AllEffectNames;
using Commons::Particles::EffectsManager;
using Commons::Particles::Particle;
using Items::SkillEffects::ProjectileEffect;
using Showcase::ShowcaseUnit;

constexpr size_t kInFlight = 500;
constexpr int kParticleEffects = 300;
constexpr int kUnits = 12;

// A character without drawing: the bench counts the draw calls of projectiles and particles.
ShowcaseUnit* BareTemplate(CharacterType side) {
    Commons::Tools::LayerFilter::RegisterLayers();
    const char* layer = side == CharacterType::Ally ? "Ally" : "Enemy";
    Node* root = Node::CreateTemplateRoot(layer);
    root->SetLayer(Layers::Index(layer));
    root->CreateChild("Skeleton");
    Node* ray = root->CreateChild("RayCollider");
    ray->SetLayer(Layers::Index(layer));
    ray->Add<Collider>(Collider::Circle{0.35f, {}});
    Node* head = root->CreateChild("HeadFollower");
    head->SetLocalPosition({0, 1.05f, 0});
    head->CreateChild("ButtonCollider")->Add<Collider>(Collider::Box{{0.8f, 1.1f}, {}});
    root->CreateChild("ChestFollower")->SetLocalPosition({0, 0.55f, 0});
    auto* u = root->Add<ShowcaseUnit>();
    u->side = side;
    return u;
}

const Items::Cards::CardData& Record() {
    static Items::Cards::CardData d = [] {
        Items::Cards::CardData r;
        r.charId = r.charName = "Bench";
        r.commonStats.attack = 10;
        r.commonStats.health = 1e6f;
        r.commonStats.attSpeed = 1;
        r.commonStats.attRange = 3;
        r.commonStats.critMult = 1;
        r.commonStats.moveSpeed = 1;
        return r;
    }();
    return d;
}

std::shared_ptr<ProjectileEffect> Effect(const char* path, const char* sprite, const char* particle) {
    const std::string text = std::string(R"({"effectId": "bench", "projectileDatas": [{"sprites": [")") + sprite +
                             R"("], "isMovement": true, "applyPolicyMoment": "OnHit", "motionPath": ")" + path +
                             R"(", "speed": 6, "hitBodyPart": "Chest", "scale": 0.8,
        "endParticleDatas": [{"effectName": ")" + particle + R"(", "bodyPart": "Chest"}]}],
        "policyDatas": [{"policyType": "Damage", "operation": "Multiply", "referenceStats": "Damage", "value": 1,
                         "isAreaEffect": true, "effectRadius": 1, "isRealDamage": true}]})";
    JsonDocument doc("bench-effect.json", nlohmann::json::parse(text));
    return ProjectileEffect::Load(doc.Root());
}

struct Battle {
    Commons::Tools::ProjectileMoveAnimator* driver = nullptr;
    std::vector<ShowcaseUnit*> throwers, targets;
    std::vector<std::shared_ptr<ProjectileEffect>> effects;
    std::vector<Characters::Common::Character*> one{nullptr};
    struct Spot {
        Commons::Particles::EffectName name;
        Vec3 position;
        Handle<Particle> playing;
    };
    std::vector<Spot> spots;
    size_t next = 0;

    void Build() {
        Random::Seed(5);
        Camera* cam = Camera::CreateMain();
        cam->size = 5.5f;
        Node* services = Node::CreateRoot("Services");
        auto* pools = services->Add<Commons::Tools::PoolManager>();
        pools->allyUnits = Node::CreateRoot("Allies");
        pools->enemyUnits = Node::CreateRoot("Enemies");
        pools->projectiles = Node::CreateRoot("Projectiles");
        pools->particleSystems = Node::CreateRoot("ParticleSystems");
        services->Add<EffectsManager>();
        driver = Node::CreateRoot("Driver")->Add<Commons::Tools::ProjectileMoveAnimator>();
        ShowcaseUnit* ally = BareTemplate(CharacterType::Ally);
        ShowcaseUnit* enemy = BareTemplate(CharacterType::Enemy);
        for (int i = 0; i < kUnits; ++i) {
            const float y = 2.1f - 1.1f * float(i % 6);
            ShowcaseUnit* t = pools->Spawn(ally, Commons::Tools::PoolType::Ally, Vec2{-12.0f + float(i / 6), y});
            t->Initialize(&Record(), nullptr, {});
            throwers.push_back(t);
            ShowcaseUnit* e = pools->Spawn(enemy, Commons::Tools::PoolType::Enemy, Vec2{8.0f + float(i / 6), y});
            e->Initialize(&Record(), nullptr, {});
            targets.push_back(e);
        }
        effects.push_back(Effect("Line", "proj_melon", "Skill_MelonExplosion"));
        effects.push_back(Effect("TrackingParabola", "proj_melon", "Skill_MelonExplosion"));
        effects.push_back(Effect("TrackingCurve", "proj_card_back", "Skill_GamblerCardHit"));
        for (int i = 0; i < kParticleEffects; ++i) {
            const Vec3 p{-10.f + float(i % 20), -5.f + float(i / 20) * 0.7f, 0};
            spots.push_back({AllEffectNames[size_t(i) % AllEffectNames.size()].value, p, {}});
        }
    }
    // Throws until 500 are in flight again, and replays every particle effect that has finished.
    void Refill() {
        while (driver->InFlight() < kInFlight) {
            const size_t i = next++;
            ShowcaseUnit* owner = throwers[i % throwers.size()];
            one[0] = targets[(i / 3) % targets.size()];
            effects[i % effects.size()]->TriggerEffect(one, 10, owner);
        }
        EffectsManager* fx = EffectsManager::Instance();
        for (Spot& s : spots)
            if (Particle* p = s.playing.Get(); !p || !p->GetNode().ActiveFlag()) s.playing = fx->PlayEffect(s.name, s.position);
    }
    // The targets walk left and back, so the tracking paths have something to track.
    void Walk() {
        const float dx = 0.5f * Time::Dt() * (int(Time::Now() / 4) % 2 ? 1.0f : -1.0f);
        for (ShowcaseUnit* t : targets) t->GetNode().Translate({dx, 0, 0});
    }
    int LiveEffects() const {
        int n = 0;
        for (const Spot& s : spots)
            if (Particle* p = s.playing.Get(); p && p->GetNode().ActiveFlag()) ++n;
        return n;
    }
};

void Warm(TestApp& app, Battle& b) {
    // Twelve seconds, longer than one walk of the targets there and back (8 s): every path has
    // landed and relaunched from the pools many times over, the end effects have landed at every
    // spot the walk reaches, and every pool and list has grown to its working size.
    for (int i = 0; i < 720; ++i) {
        b.Walk();
        b.Refill();
        app.Step();
    }
    b.Refill();
}

// BREADFRONT_TRACE_ALLOCS=1 prints the call stack of every allocation of one traced second after
// the warm-up (see AllocCounter.h), to find what a steady frame still allocates.
template <class Frame>
void TraceSecond(Frame frame) {
    if (const char* trace = std::getenv("BREADFRONT_TRACE_ALLOCS"); !trace || *trace != '1') return;
    Bench::TraceAllocations(true);
    for (int i = 0; i < 60; ++i) frame();
    Bench::TraceAllocations(false);
}

void BM_Projectiles500_DriverPass(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app;
    Battle b;
    b.Build();
    Warm(app, b);
    // The rest of the frame, untimed: the clock, the particle step that hands finished effects back
    // to their pools, the draw list. Without it no end particle would ever finish, and every landing
    // would have to make a new one.
    auto restOfFrame = [&] {
        b.Walk();
        b.driver->SetEnabled(false);
        app.Step();
        b.driver->SetEnabled(true);
    };
    TraceSecond([&] {
        restOfFrame();
        b.driver->Update();
        b.Refill();
    });
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restOfFrame();
        state.ResumeTiming();
        const long before = BenchAllocations();
        b.driver->Update();
        b.Refill();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["in_flight"] = double(b.driver->InFlight());
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_Projectiles500_DriverPass)->Unit(benchmark::kMicrosecond);

void BM_Projectiles500_Particles300_Frame(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
    Battle b;
    b.Build();
    Warm(app, b);
    TraceSecond([&] {
        b.Walk();
        app.Step();
        b.Refill();
    });
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        b.Walk();
        app.Step();
        b.Refill();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["in_flight"] = double(b.driver->InFlight());
    state.counters["effects"] = double(b.LiveEffects());
    state.counters["draw_calls"] = double(Render::LastFrame().drawCalls);
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_Projectiles500_Particles300_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
