// A full board in the battle scene: an ally on every one of the 72 cells and 300 enemies walking in
// along the six rows and fighting the allies they reach, with the waves running. Per frame:
//   - game logic: everything up to and including the tween phase (start flush, every character's
//     controllers and state hooks, row rays, movement, the wave spawner, routines, tweens);
//   - the whole frame: logic, skeletons advanced and skinned, particles, late updates, layout,
//     draw collection, sorting and batching (headless: the renderer records the sorted frame; the
//     Gl variants also submit it to GL and swap, in a window under Xvfb);
//   - heap allocations per frame, counted by the malloc hook (the goal is none).
// Counters give the spread over the measured frames: logic_p10/p50/p90 and frame_p10/p50/p90 in
// microseconds, besides the benchmark's own mean.
// BREADFRONT_TRACE_ALLOCS=N prints the call stack of every allocation of N traced seconds (from
// 20 s into the battle) before the whole-frame run, to find what still allocates; N=10 covers as
// long as the measured run, so rare sources (a periodic save, a death) show at their real rate.
// Everyone is given a huge health so the board stays full and every frame is a steady one; pools
// hold spare enemies so the waves never grow them. First argument, the size: 50 is half the board
// (36 allies, 150 enemies), 200 a doubled one (two allies per cell, 600 enemies), for the
// linearity check. Second argument, the presentation: 1 as a player sees it by default (health
// bars, shadows, hit flashes, damage numbers, voices), 0 with what can be switched off switched off
// (the health bars and damage numbers by their settings, shadows and flashes by their measuring
// switches).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "backend/Backend.h"
#include "backend/gl/GlDevice.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "prefs/Prefs.h"
#include "random/Random.h"
#include "render/Renderer.h"
#include "render/SpriteDrawable.h"
#include "scenes/Scenes.h"
#include "tween/Tween.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BF_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define BF_CALLGRIND_TOGGLE() ((void)0)
#endif

namespace {
using namespace Engine;
using Clock = std::chrono::steady_clock;

// Frame marks: the end of the tween phase splits game logic from the rest of the frame.
Clock::time_point g_logicEnd;
// BREADFRONT_CALLGRIND_LOGIC=1 under valgrind --tool=callgrind --collect-atstart=no: only the logic
// of the measured frames is counted, so the instruction total divided by the frames is the logic's
// cost per frame, free of the noise of a shared machine's clock.
const bool g_callgrindLogic = [] {
    const char* v = std::getenv("BREADFRONT_CALLGRIND_LOGIC");
    return v && *v == '1';
}();
bool g_collecting = false;  // inside a measured frame's logic, counted
void MarkLogicEnd() {
    g_logicEnd = Clock::now();
    if (g_collecting) {
        BF_CALLGRIND_TOGGLE();
        g_collecting = false;
    }
}

constexpr float kDurable = 1000000;  // health nobody gets through in a benchmark run

// A window with a GL context when a display is there (xvfb-run); false without one.
bool OpenGlWindow() {
    if (!std::getenv("DISPLAY")) return false;
    GlBackend::Install();
    Backend::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    return Backend::OpenWindow(o) && Backend::GlAvailable() && Render::HasGpu();
}

// The settings a player can change, before the battle is built so every bar starts as it will stay.
void ApplyPresentationSettings(bool on) {
    Prefs::UseMemory();  // a bench with a window must not write the player's settings file
    Prefs::WriteInt(Manager::SceneManager::HealthBarVisibleKey, on ? 1 : 0);
    Prefs::WriteInt(Manager::SceneManager::DamageNumberVisibleKey, on ? 1 : 0);
    Manager::SceneManager::HealthBarVisible = on;
    Manager::SceneManager::DamageNumberVisible = on;
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(on);
    // The measuring switches of what has no setting.
    Characters::Controller::CharShadowFitter::IsShadowEnabled = on;
    Characters::Controller::EffectsController::IsFlashEnabled = on;
}

struct Board {
    TestApp app;
    bool gl = false;
    std::vector<std::unique_ptr<Characters::Common::AllyData>> allyRecords;  // outlive their allies
    size_t allies = 0, enemies = 0;

    // size: 1 = the full board (72 allies, 300 enemies); 0.5 and 2 scale both.
    Board(double size, bool presentation, bool withGl)
        // The startup hooks make the program's services, the sound service among them: the sounds
        // and voices of the battle play (on the null device; with a window on the real one).
        : app({.dt = 1.0 / 60, .screen = withGl ? Vec2{1280, 720} : Vec2{1920, 1080}, .runStartupHooks = true}) {
        Log::SetEcho(false);
        gl = withGl && OpenGlWindow();
        if (withGl && !gl) return;
        // The tween phase's own step must run before the logic mark in the same phase.
        static float dummy = 0;
        Tweens::To([] { return dummy; }, [](float v) { dummy = v; }, 1.0f, 0.01f);
        Frame::AddPhaseHook(Phase::Tweens, &MarkLogicEnd);
        ApplyPresentationSettings(presentation);
        // One seed: every run plays the same battle, so runs and builds compare frame for frame.
        Random::SetRunSeed(7);

        Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Scenes::LoadNow("GameScene");
        app.Step();
        // The battle starts as the player starts it (the waves and the bread come with it).
        for (Node* root : SceneRoots())
            if (auto* scene = root->Find<Manager::Scenes::GameScene>()) scene->OnCombatStartButtonClick();
        auto* game = Manager::GameManager::Instance();
        auto* pools = Commons::Tools::PoolManager::Instance();
        // The real roster, every kind in turn, with health that lasts. (The Gambler still dies when
        // its beans run out and the BuffDoge's punch still kills, so the board thins a little.)
        for (int i = 0; i < game->allyDataSO->Count(); ++i) {
            allyRecords.push_back(std::make_unique<Characters::Common::AllyData>(game->allyDataSO->Item(i)));
            allyRecords.back()->commonStats.health = kDurable;
        }
        auto list = std::make_shared<Characters::Common::EnemyDataList>(*game->enemyDataSO);
        for (auto& e : list->list) e.commonStats.health = kDurable;
        game->enemyDataSO = list;
        // Any ally already on the board makes way for durable ones.
        std::vector<Component*> standIns;
        for (const auto& h : pools->ActiveAllies()) standIns.push_back(h.Get());
        for (Component* c : standIns) pools->Recycle(c);
        for (int i = 0; i < UI::CellManager::Rows * UI::CellManager::Cols; ++i)
            if (UI::Cell* cell = UI::CellManager::CellList[size_t(i)].Get()) {
                cell->allyOwner = {};
                cell->isActive = false;
            }

        const int perCell = size > 1 ? 2 : 1;
        int cellIndex = 0;
        for (int r = 0; r < UI::CellManager::Rows; ++r)
            for (int c = 0; c < UI::CellManager::Cols; ++c, ++cellIndex) {
                if (size < 1 && cellIndex % 2) continue;
                UI::Cell* cell = UI::CellManager::GetCell(r, c);
                for (int k = 0; k < perCell; ++k)
                    if (cell && (k > 0 || !cell->allyOwner) && !allyRecords.empty() &&
                        Commons::Tools::SpawnFactory::SpawnAlly(*allyRecords[size_t(cellIndex + k) % allyRecords.size()], *cell))
                        ++allies;
            }
        const int enemyCount = int(300 * size);
        const char* kinds[3] = {"Cheems_E1", "Swordsman_E1", "BuffDoge_E1"};
        for (int k = 0; k < enemyCount; ++k) {
            const int row = k % UI::CellManager::Rows;
            const float x = 11.5f + 0.5f * float(k / UI::CellManager::Rows) / float(size);
            const float y = UI::CellManager::GetCell(row, 0)->pointPos.y;
            if (Commons::Tools::SpawnFactory::SpawnEnemyInPosition({x, y}, kinds[k % 3])) ++enemies;
        }
        // Spare enemies of every kind for the waves (from wave 3 on they send all three), made
        // now and given back, so the pool holds them and no wave has to make a new one.
        std::vector<Characters::Common::Enemy*> spare;
        for (int k = 0; k < 60; ++k)
            if (auto* e = Commons::Tools::SpawnFactory::SpawnEnemyInRow(k % 6, kinds[k % 3])) spare.push_back(e);
        for (auto* e : spare) pools->Recycle(e);
        // Damage numbers the same way: the board floats hundreds at once, each copy made when the
        // pool runs dry and its texts' buffers sized by the first long (critical) number it shows.
        // A pool that has been that busy once, as in a long battle, is what is measured.
        if (presentation)
            if (auto* numbers = game->damageNumber.Get()) {
                Characters::Common::AttackInfo big;
                big.Damage = 888888;
                big.IsCrit = true;
                for (int k = 0; k < int(700 * size); ++k)
                    numbers->Spawn(Characters::Common::CharacterType::Enemy, {-30, 0}, big);
            }
        // 20 s of battle: the allies stand on their cells, about half the enemies fight the first
        // allies of their rows and the rest are still walking in.
        app.Run(1200);
    }
    ~Board() {
        if (gl) Backend::CloseWindow();
        Render::SetDevice(nullptr);
    }
};

// One measured frame, out of line so a profiler or callgrind (--toggle-collect) can single it out.
[[gnu::noinline]] void MeasuredFrame(bool gl) {
    if (g_callgrindLogic) {
        BF_CALLGRIND_TOGGLE();
        g_collecting = true;
    }
    App::Frame(1.0 / 60);
    if (gl) Backend::Swap();
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

enum class Timed { Logic, Frame };

// Every run measures the same ten seconds of the battle (20 s to 30 s), so the figures compare.
// BREADFRONT_BATTLE_FRAMES=N measures the first N of them instead (under callgrind, say; see
// BREADFRONT_CALLGRIND_LOGIC above for the logic alone).
const int kFrames = [] {
    const char* n = std::getenv("BREADFRONT_BATTLE_FRAMES");
    const int v = n ? std::atoi(n) : 0;
    return v > 0 ? v : 600;
}();

void RunBattle(benchmark::State& state, Timed timed, bool withGl) {
    Board board(double(state.range(0)) / 100, state.range(1) != 0, withGl);
    if (withGl && !board.gl) {
        state.SkipWithError("no GL context (run under xvfb-run to include GL submission)");
        return;
    }
    if (const char* trace = std::getenv("BREADFRONT_TRACE_ALLOCS"); trace && std::atoi(trace) > 0) {
        Bench::TraceAllocations(true);
        for (int i = 0; i < 60 * std::atoi(trace); ++i) MeasuredFrame(board.gl);
        Bench::TraceAllocations(false);
    }
    std::vector<double> logic, whole;  // microseconds; reserved so the measured frames see no growth
    logic.reserve(kFrames);
    whole.reserve(kFrames);
    uint64_t frames = 0;
    const uint64_t allocBefore = Bench::HeapAllocations();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        MeasuredFrame(board.gl);
        const Clock::time_point end = Clock::now();
        const double l = std::chrono::duration<double>(g_logicEnd - start).count();
        const double w = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(timed == Timed::Logic ? l : w);
        if (logic.size() < logic.capacity()) {
            logic.push_back(l * 1e6);
            whole.push_back(w * 1e6);
        }
        ++frames;
    }
    const uint64_t allocations = Bench::HeapAllocations() - allocBefore;
    state.counters["allies"] = double(board.allies);
    state.counters["enemies"] = double(board.enemies);
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["logic_p10"] = Percentile(logic, 0.1);
    state.counters["logic_p50"] = Percentile(logic, 0.5);
    state.counters["logic_p90"] = Percentile(logic, 0.9);
    state.counters["frame_p10"] = Percentile(whole, 0.1);
    state.counters["frame_p50"] = Percentile(whole, 0.5);
    state.counters["frame_p90"] = Percentile(whole, 0.9);
    size_t items = 0;
    for (const auto& p : Render::LastFrame().passes) items += p.order.size();
    state.counters["draw_calls"] = double(Render::LastFrame().drawCalls);
    state.counters["draw_items"] = double(items);
}

// Game logic per frame (manual time: from the frame's start to the end of the tween phase).
void BM_BattleLogic(benchmark::State& state) { RunBattle(state, Timed::Logic, false); }
// The whole headless frame.
void BM_BattleFrame(benchmark::State& state) { RunBattle(state, Timed::Frame, false); }
// The whole frame drawn with GL and swapped (under Xvfb the rasteriser is the CPU's, llvmpipe).
void BM_BattleFrameGl(benchmark::State& state) { RunBattle(state, Timed::Frame, true); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (int presentation : {1, 0})
        for (int size : {50, 100, 200}) b->Args({size, presentation});
    b->ArgNames({"size", "presentation"})->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_BattleLogic)->Apply(Sizes);
BENCHMARK(BM_BattleFrame)->Apply(Sizes);
BENCHMARK(BM_BattleFrameGl)
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({200, 1})
    ->ArgNames({"size", "presentation"})
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
