// A scene change as a restart costs it, without the fades (two seconds of real time by design):
// the old battle torn down, the new one built, and its first frame, headless.
#include <benchmark/benchmark.h>

#include "Manager/Scenes/GameSceneBuilder.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "scenes/Scenes.h"

namespace {

int g_builds = 0;

// The battle scene as the game builds it: board, interface, item animator, waves and its opening.
void BuildGameScene() {
    ++g_builds;
    Manager::Scenes::GameSceneBuilder::Build();
}

void Restart(benchmark::State& state, const char* scene) {
    Engine::TestApp app({.dt = 1.0 / 60, .runStartupHooks = true});
    Engine::Scenes::Register("GameScene", &BuildGameScene);
    Engine::Scenes::LoadNow(scene);
    app.Run(3);
    g_builds = 0;
    for (auto _ : state) {
        Engine::SceneLoad load = Engine::Scenes::BeginLoad(scene);
        load.Commit();
        while (!load.Done() && !load.Failed()) app.Step();
        app.Step();  // the new scene's first frame: its Start hooks
    }
    // Every iteration really built a new scene.
    state.counters["builds"] = benchmark::Counter(double(g_builds) / double(state.iterations()));
    state.counters["sceneRoots"] = double(Engine::SceneRoots().size());
}

void BM_SceneRestart_GameScene(benchmark::State& state) { Restart(state, "GameScene"); }

}  // namespace

BENCHMARK(BM_SceneRestart_GameScene)->Unit(benchmark::kMillisecond);
