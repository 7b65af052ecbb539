// A scene change as a restart costs it, without the fades (two seconds of real time by design):
// the old battle torn down, the new one built, and its first frame, headless.
#include <benchmark/benchmark.h>

#include "Commons/Tools/PoolManager.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "scenes/Scenes.h"
#include "ui/Rectangle.h"

namespace {

int g_builds = 0;

// The battle with its interface and item animator, as the full battle scene will have them.
void BuildGameScene() {
    ++g_builds;
    Manager::Scenes::GameSceneBuilder::Build();
}

void BuildBattleWithInterface() {
    BuildGameScene();
    auto* game = Manager::GameManager::Instance();
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!game || !pools) return;
    auto ui = Manager::Scenes::BattleUiBuilder::Build(*game, *pools);
    auto icon = [](Engine::Component* counter) {
        Engine::Node* n = counter ? counter->GetNode().Child("Icon") : nullptr;
        return n ? n->Find<Engine::Ui::Rectangle>() : nullptr;
    };
    Items::ItemsMoveAnimator::Create(icon(ui.bread), icon(ui.exp));
}

void Restart(benchmark::State& state, const char* scene) {
    Engine::TestApp app({.dt = 1.0 / 60, .runStartupHooks = true});
    Engine::Scenes::Register("GameScene", &BuildGameScene);
    Engine::Scenes::Register("BattleWithInterface", &BuildBattleWithInterface);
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
void BM_SceneRestart_BattleWithInterface(benchmark::State& state) { Restart(state, "BattleWithInterface"); }

}  // namespace

BENCHMARK(BM_SceneRestart_GameScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRestart_BattleWithInterface)->Unit(benchmark::kMillisecond);
