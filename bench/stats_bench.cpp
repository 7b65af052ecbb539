// Cost of reading final stats (cached and after an invalidation) and of a pool spawn/return cycle.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Characters/Common/StatsType.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/PoolManager.h"
#include "app/TestApp.h"
#include "log/Log.h"

using namespace Characters::Common;
using Characters::Controller::StatsController;

namespace {
Items::Cards::CardData Record() {
    Items::Cards::CardData d;
    // Filled by position, so the values must stay in the order in which the struct declares its
    // fields.
    d.commonStats = {100, 50, 300, 1, 2, 0.1f, 1.5f, 3};
    return d;
}
std::vector<std::shared_ptr<StatsModifier>> SixModifiers() {
    std::vector<std::shared_ptr<StatsModifier>> mods;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<StatsModifier>();
        // Over the six modifiers the operations cycle 0, 1, 2 and the priorities run 3, 2, 1, 0,
        // 3, 2, so the list has equal priorities and does not arrive sorted.
        m->operation = static_cast<ModifierOperation>(i % 3);
        m->priority = 3 - i % 4;
        m->value = 0.1f;
        mods.push_back(m);
    }
    return mods;
}
}  // namespace

static void BM_StatsCachedRead(benchmark::State& state) {
    StatsController s({});
    s.Initialize(Record());
    s.MergeModifiers(SixModifiers());
    // Nothing touches the modifiers inside the loop, so at most the first read has to compute the
    // value.
    for (auto _ : state) benchmark::DoNotOptimize(s.GetValue(StatsType::Attack));
}
BENCHMARK(BM_StatsCachedRead);

// A buff toggling every read: each read re-sorts and re-applies six modifiers.
static void BM_StatsReadAfterChange(benchmark::State& state) {
    StatsController s({});
    s.Initialize(Record());
    s.MergeModifiers(SixModifiers());
    auto buff = std::make_shared<StatsModifier>();
    bool on = false;
    for (auto _ : state) {
        // The first pass adds the buff, the second removes that same pointer, and so on: the
        // controller alternates between seven and six modifiers instead of gaining one per pass.
        if (on) s.SplitModifiers(buff);
        else s.MergeModifiers(buff);
        on = !on;
        benchmark::DoNotOptimize(s.GetValue(StatsType::Attack));
    }
}
BENCHMARK(BM_StatsReadAfterChange);

namespace {
class BenchThing : public Engine::Component {
    BF_COMPONENT(BenchThing)
};
}  // namespace

static void BM_PoolSpawnRecycle(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::TestApp app;
    auto* pools = Engine::Node::CreateRoot("Pools")->Add<Commons::Tools::PoolManager>();
    pools->projectiles = Engine::Node::CreateRoot("Projectiles");
    Engine::Node* t = Engine::Node::CreateTemplateRoot("Projectile");
    t->CreateChild("Image");
    t->CreateChild("Shadow");
    BenchThing* tmpl = t->Add<BenchThing>();
    for (auto _ : state) {
        BenchThing* p = pools->Spawn(tmpl, Commons::Tools::PoolType::Projectile, Engine::Vec2{1, 2});
        // Returned before the next spawn, so pieces in use do not pile up over the iterations.
        pools->Recycle(p);
    }
    // The setting outlives this function, so it is switched back on for whatever runs next.
    Engine::Log::SetEcho(true);
}
BENCHMARK(BM_PoolSpawnRecycle);
