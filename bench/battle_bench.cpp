// A full board in the battle scene, headless: an ally on every one of the 72 cells and 300 enemies
// walking in along the six rows and fighting the allies they reach, with the waves running. Three
// figures per frame:
//   - game logic: everything up to and including the tween phase (start flush, every character's
//     controllers and state hooks, row rays, movement, the wave spawner, routines, tweens);
//   - the rest of the headless frame: skeletons advanced and skinned, particles, late updates,
//     layout and draw collection (the headless renderer records the sorted frame);
//   - heap allocations per frame, counted by the malloc hook (the goal is none).
// BREADFRONT_TRACE_ALLOCS=1 prints the call stack of every allocation of one traced second
// (from 20 s into the battle) before the whole-frame run, to find what still allocates.
// Everyone is given a huge health so the board stays full and every frame is a steady one; pools
// hold spare enemies so the waves never grow them. Sizes 0.5 and 2 give the linearity check:
// half the board (36 allies, 150 enemies) and a doubled one (two allies per cell, 600 enemies).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "Characters/Allies/StandIn_A1.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "tween/Tween.h"

namespace {
using namespace Engine;
using Clock = std::chrono::steady_clock;

// Frame marks: the end of the tween phase splits game logic from the rest of the frame.
Clock::time_point g_logicEnd;
void MarkLogicEnd() { g_logicEnd = Clock::now(); }

constexpr float kDurable = 1000000;  // health nobody gets through in a benchmark run

struct Board {
    TestApp app{{.dt = 1.0 / 60}};
    Characters::Common::AllyData allyRecord;
    size_t allies = 0, enemies = 0;

    // size: 1 = the full board (72 allies, 300 enemies); 0.5 and 2 scale both.
    explicit Board(double size) {
        Log::SetEcho(false);
        // The tween phase's own step must run before the logic mark in the same phase.
        static float dummy = 0;
        Tweens::To([] { return dummy; }, [](float v) { dummy = v; }, 1.0f, 0.01f);
        Frame::AddPhaseHook(Phase::Tweens, &MarkLogicEnd);

        Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Scenes::LoadNow("GameScene");
        app.Step();
        // The battle starts as the player starts it (the waves and the bread come with it).
        for (Node* root : SceneRoots())
            if (auto* scene = root->Find<Manager::Scenes::GameScene>()) scene->OnCombatStartButtonClick();
        auto* game = Manager::GameManager::Instance();
        auto* pools = Commons::Tools::PoolManager::Instance();

        // Allies that hit from afar, and enemies (all wearing Cheems) that last.
        allyRecord = Characters::Allies::StandIn_A1::RecordFrom(game->allyDataSO->Item(1));
        allyRecord.commonStats.health = kDurable;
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
                    if (cell && (k > 0 || !cell->allyOwner) && Commons::Tools::SpawnFactory::SpawnAlly(allyRecord, *cell))
                        ++allies;
            }
        const int enemyCount = int(300 * size);
        for (int k = 0; k < enemyCount; ++k) {
            const int row = k % UI::CellManager::Rows;
            const float x = 11.5f + 0.5f * float(k / UI::CellManager::Rows) / float(size);
            const float y = UI::CellManager::GetCell(row, 0)->pointPos.y;
            if (Commons::Tools::SpawnFactory::SpawnEnemyInPosition({x, y}, "Cheems_E1")) ++enemies;
        }
        // Spare enemies for the waves, made now and given back, so the pool holds them and no
        // wave has to make a new one.
        std::vector<Characters::Common::Enemy*> spare;
        for (int k = 0; k < 40; ++k)
            if (auto* e = Commons::Tools::SpawnFactory::SpawnEnemyInRow(k % 6, "Cheems_E1")) spare.push_back(e);
        for (auto* e : spare) pools->Recycle(e);
        // 20 s of battle: the allies stand on their cells, about half the enemies fight the first
        // allies of their rows and the rest are still walking in.
        app.Run(1200);
    }
};

void Report(benchmark::State& state, const Board& board, uint64_t allocations, uint64_t frames) {
    state.counters["allies"] = double(board.allies);
    state.counters["enemies"] = double(board.enemies);
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["allocs_total"] = double(allocations);
}

// Game logic per frame (manual time: from the frame's start to the end of the tween phase).
void BM_BattleLogic(benchmark::State& state) {
    Board board(double(state.range(0)) / 100);
    uint64_t frames = 0;
    const uint64_t allocBefore = Bench::HeapAllocations();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        App::Frame(1.0 / 60);
        state.SetIterationTime(std::chrono::duration<double>(g_logicEnd - start).count());
        ++frames;
    }
    Report(state, board, Bench::HeapAllocations() - allocBefore, frames);
}
// Every run measures the same ten seconds of the battle (20 s to 30 s), so the figures compare.
constexpr int kFrames = 600;
BENCHMARK(BM_BattleLogic)->Arg(50)->Arg(100)->Arg(200)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The rest of the headless frame: skeletons, particles, late updates, layout, draw collection.
void BM_BattleSkeletonsAndDraw(benchmark::State& state) {
    Board board(double(state.range(0)) / 100);
    uint64_t frames = 0;
    const uint64_t allocBefore = Bench::HeapAllocations();
    for (auto _ : state) {
        App::Frame(1.0 / 60);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - g_logicEnd).count());
        ++frames;
    }
    Report(state, board, Bench::HeapAllocations() - allocBefore, frames);
}
BENCHMARK(BM_BattleSkeletonsAndDraw)->Arg(50)->Arg(100)->Arg(200)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole headless frame.
void BM_BattleFrame(benchmark::State& state) {
    Board board(double(state.range(0)) / 100);
    if (const char* trace = std::getenv("BREADFRONT_TRACE_ALLOCS"); trace && *trace == '1') {
        Bench::TraceAllocations(true);
        for (int i = 0; i < 60; ++i) App::Frame(1.0 / 60);
        Bench::TraceAllocations(false);
    }
    uint64_t frames = 0;
    const uint64_t allocBefore = Bench::HeapAllocations();
    for (auto _ : state) {
        App::Frame(1.0 / 60);
        ++frames;
    }
    Report(state, board, Bench::HeapAllocations() - allocBefore, frames);
}
BENCHMARK(BM_BattleFrame)->Arg(50)->Arg(100)->Arg(200)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
