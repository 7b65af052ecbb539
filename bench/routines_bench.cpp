// Routine scheduling: many card cooldowns and fades waiting on time at once.
#include <benchmark/benchmark.h>

#include "app/TestApp.h"
#include "core/Core.h"
#include "routines/Routine.h"

namespace {
struct Holder : Engine::Component {
    BF_COMPONENT(Holder)
};

// The loop has no exit, so the number of waiting routines stays at 1000 for the whole run.
Engine::Routine Cooldown() {
    for (;;) co_await Engine::Seconds(0.5);
}

void BM_RoutineFrame1000Waiting(benchmark::State& state) {
    Engine::TestApp app;
    auto* h = Engine::Node::CreateRoot("Cards")->Add<Holder>();
    // Started with no frame in between, so their half-second waits run in step with each other.
    for (int i = 0; i < 1000; ++i) h->StartRoutine(Cooldown());
    for (auto _ : state) app.Step();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutineFrame1000Waiting);

void BM_RoutineStartAndFinish(benchmark::State& state) {
    Engine::TestApp app;
    auto* h = Engine::Node::CreateRoot("Popups")->Add<Holder>();
    // The co_return is what makes this lambda a coroutine; it awaits nothing, so no frame has to
    // be stepped for it.
    auto once = []() -> Engine::Routine { co_return; };
    for (auto _ : state) benchmark::DoNotOptimize(h->StartRoutine(once()));
}
BENCHMARK(BM_RoutineStartAndFinish);
}  // namespace
