// 300 particle effects running at once through the effects service, a battle's worth: every named
// effect in turn on 300 spots over the board, each played again as soon as it has finished, so the
// count stays at 300 while plays, stops and pool returns go on every frame. Measured: the particle
// step of a frame (simulation, following, finishing, returns and the replays), and the whole frame
// with the draw list collected, sorted and batched. Counters: live effects and particles, draw
// calls of the frame, heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocCounter.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Particles/Particle.h"
#include "Commons/Tools/PoolManager.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "particles/ParticleEffect.h"
#include "render/Renderer.h"

namespace {

using namespace Engine;
using Commons::Particles::AllEffectNames;
using Commons::Particles::EffectName;
using Commons::Particles::EffectsManager;
using Commons::Particles::Particle;

constexpr int kEffects = 300;
constexpr float kDt = 1.0f / 60;

// Keeps one effect playing on each spot: a finished one is replaced at the end of the frame.
struct Field {
    struct Spot {
        EffectName name;
        Vec3 position;
        Handle<Particle> playing;
    };
    std::vector<Spot> spots;
    std::vector<ParticleEffect*> live;

    void Build() {
        Node* services = Node::CreateRoot("Services");
        auto* pools = services->Add<Commons::Tools::PoolManager>();
        pools->particleSystems = Node::CreateRoot("ParticleSystems");
        services->Add<EffectsManager>();
        for (int i = 0; i < kEffects; ++i) {
            // 20 x 15 spots 1 unit apart over the board: no spot is within the pile-up radius of another.
            const Vec3 p{-10.f + float(i % 20), -5.f + float(i / 20) * 0.7f, 0};
            spots.push_back({AllEffectNames[size_t(i) % AllEffectNames.size()].value, {p.x, p.y, 0.1f * p.y}, {}});
        }
        Refill();
    }
    void Refill() {
        EffectsManager* fx = EffectsManager::Instance();
        for (Spot& s : spots)
            if (Particle* p = s.playing.Get(); !p || !p->GetNode().ActiveFlag())
                s.playing = fx->PlayEffect(s.name, s.position);
    }
    // What the particle phase steps: every effect on a live node.
    void Step() {
        live.clear();
        for (Spot& s : spots)
            if (Particle* p = s.playing.Get(); p && p->GetNode().ActiveFlag())
                if (ParticleEffect* e = p->System()) live.push_back(e);
        for (ParticleEffect* e : live) e->Step(kDt);
        Refill();
    }
    int Particles() const {
        int n = 0;
        for (const Spot& s : spots)
            if (Particle* p = s.playing.Get(); p && p->GetNode().ActiveFlag()) n += p->System()->ParticleCount();
        return n;
    }
};

void Warm(TestApp& app, Field& f) {
    // Two seconds: every effect has finished at least once and been replayed from its pool, and
    // every list has grown to its working size.
    for (int i = 0; i < 120; ++i) {
        app.Step();
        f.Refill();
    }
}

void BM_Particles300_Step(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app;
    Field f;
    f.Build();
    Warm(app, f);
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        f.Step();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["effects"] = double(f.live.size());
    state.counters["particles"] = double(f.Particles());
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_Particles300_Step)->Unit(benchmark::kMicrosecond);

void BM_Particles300_Frame(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app;
    Field f;
    f.Build();
    Warm(app, f);
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        app.Step();
        f.Refill();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["draw_calls"] = double(Render::LastFrame().drawCalls);
    state.counters["particles"] = double(f.Particles());
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_Particles300_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
