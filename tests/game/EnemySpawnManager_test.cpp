// The enemy waves in the battle scene: the written-in schedule of the first five waves (times,
// kinds and levels), rows from the generator, nothing before the battle starts, a pause and a stop
// freezing every clock, the interval floor of late waves, and a wave-1 entry cut off by wave 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

using Manager::Scenes::EnemySpawnManager;

namespace {

constexpr double kDt = 1.0 / 30;

struct Spawned {
    double time;  // seconds since the first battle frame
    std::string id;
    int level;
    int row;
};

// The battle scene, opened but not started: each test starts (and stops) the battle itself.
struct WaveRun {
    explicit WaveRun(double dt) : dt(dt), app({.dt = dt}) {
        Engine::Log::SetEcho(false);
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        spawner = EnemySpawnManager::Instance();
        app.Step();
    }
    ~WaveRun() { Engine::Log::SetEcho(true); }

    void Start() {
        startFrame = app.Frames();
        Manager::GameManager::IsStartGame = true;
        Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
    }
    void Stop() {
        Manager::GameManager::IsStartGame = false;
        Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(false);
    }

    // Steps frames and notes every enemy that appeared in the living list during each of them.
    void RunFor(double seconds) {
        const int frames = int(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            app.Step();
            const auto& now = Commons::Tools::PoolManager::Instance()->ActiveEnemies();
            for (const auto& h : now) {
                if (std::find(alive.begin(), alive.end(), h) != alive.end()) continue;
                auto* enemy = dynamic_cast<Characters::Common::Enemy*>(h.Get());
                ASSERT_NE(enemy, nullptr);
                spawned.push_back({double(app.Frames() - startFrame - 1) * dt, enemy->charId,
                                   enemy->stats->Level(), enemy->Row()});
            }
            alive.assign(now.begin(), now.end());
        }
    }

    double dt;
    Engine::TestApp app;
    EnemySpawnManager* spawner = nullptr;
    std::vector<Spawned> spawned;
    std::vector<Engine::Handle<Engine::Component>> alive;
    uint64_t startFrame = 0;
};

struct Waves : ::testing::Test, WaveRun {
    Waves() : WaveRun(kDt) {}
    void SetUp() override { ASSERT_NE(spawner, nullptr); }
};

}  // namespace

TEST_F(Waves, TheFirstFiveWavesSendTheirKindsAtTheirTimesAndLevels) {
    // Every draw reads 0.33: wave 2 starts both entries at 3 s; wave n >= 3 starts its three
    // entries at 0.33 i, 0.33 x 1.5 i and 0.33 x 2 i (i = 11 - n/4). An entry fires the frame its
    // timer passes its interval, so wave w (opening at 50 (w - 1)) sends its first enemy of an
    // entry at interval - start and then one every interval.
    Engine::Random::Install([] { return 0.33f; });
    Start();
    RunFor(250);
    struct Expected {
        double time;
        const char* id;
        int level;
    } expected[] = {
        {5, "Swordsman_E1", 1},        {20, "Swordsman_E1", 1},       {35, "Swordsman_E1", 1},
        {57, "Swordsman_E1", 2},       {67, "Swordsman_E1", 2},       {77, "Swordsman_E1", 2},
        {87, "Swordsman_E1", 2},       {97, "Swordsman_E1", 2},
        {106.8675, "Swordsman_E1", 3}, {115.42625, "Cheems_E1", 3},   {117.1175, "Swordsman_E1", 3},
        {123.985, "BuffDoge_E1", 3},   {127.3675, "Swordsman_E1", 3}, {135.92625, "Cheems_E1", 3},
        {137.6175, "Swordsman_E1", 3}, {147.8675, "Swordsman_E1", 3},
        {156.7, "Swordsman_E1", 4},    {165.05, "Cheems_E1", 4},      {166.7, "Swordsman_E1", 4},
        {173.4, "BuffDoge_E1", 4},     {176.7, "Swordsman_E1", 4},    {185.05, "Cheems_E1", 4},
        {186.7, "Swordsman_E1", 4},    {196.7, "Swordsman_E1", 4},
        {206.53, "Swordsman_E1", 5},   {214.6725, "Cheems_E1", 5},    {216.28, "Swordsman_E1", 5},
        {222.8125, "BuffDoge_E1", 5},  {226.03, "Swordsman_E1", 5},   {234.1725, "Cheems_E1", 5},
        {235.78, "Swordsman_E1", 5},   {245.53, "Swordsman_E1", 5},
    };
    ASSERT_EQ(spawned.size(), std::size(expected));
    for (size_t i = 0; i < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        // A frame late per spawn and per wave at most: the drift of "passes", never more.
        EXPECT_NEAR(spawned[i].time, expected[i].time, 0.35);
        EXPECT_EQ(spawned[i].id, expected[i].id);
        EXPECT_EQ(spawned[i].level, expected[i].level);
        EXPECT_EQ(spawned[i].row, 1) << "0.33 of six rows";
    }
    EXPECT_EQ(spawner->NextWave(), 6);
}

TEST_F(Waves, RowsComeFromTheGenerator) {
    // Each spawn's row is drawn at the spawn: script the draw for the next one.
    auto value = std::make_shared<float>(0);
    Engine::Random::Install([value] { return *value; });
    Start();
    const int rows[] = {4, 0, 5};
    for (int row : rows) {
        *value = (float(row) + 0.5f) / 6;
        RunFor(15);
    }
    ASSERT_EQ(spawned.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spawned[i].row, rows[i]);
    }
}

TEST_F(Waves, NothingComesBeforeTheBattleStarts) {
    RunFor(200);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(spawner->NextWave(), 1);
    EXPECT_EQ(spawner->WaveTimer(), EnemySpawnManager::FirstWaveTimer);
    EXPECT_TRUE(spawner->Waves().empty());
    Start();
    RunFor(kDt);
    EXPECT_EQ(spawner->NextWave(), 2) << "wave 1 opens on the first battle frame";
    ASSERT_EQ(spawner->Waves().size(), 1u);
}

TEST_F(Waves, APauseAndAStopFreezeTheWaveClockAndTheEntries) {
    Engine::Random::Install([] { return 0.5f; });
    Start();
    RunFor(3);
    ASSERT_EQ(spawner->Waves().size(), 1u);
    const double wave = spawner->WaveTimer(), entry = spawner->Waves()[0].timer;

    Engine::Time::SetScale(0);
    RunFor(100);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(spawner->WaveTimer(), wave);
    EXPECT_EQ(spawner->Waves()[0].timer, entry);
    Engine::Time::SetScale(1);

    Stop();
    RunFor(100);
    EXPECT_TRUE(spawned.empty());
    const double stoppedWave = spawner->WaveTimer(), stoppedEntry = spawner->Waves()[0].timer;
    RunFor(10);
    EXPECT_EQ(spawner->WaveTimer(), stoppedWave);
    EXPECT_EQ(spawner->Waves()[0].timer, stoppedEntry);

    // Started again in the same scene, the entry goes on where it stopped: 2 s short of its first
    // spawn at 5 s.
    startFrame = app.Frames();
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
    RunFor(1.5);
    EXPECT_TRUE(spawned.empty());
    RunFor(1);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].id, "Swordsman_E1");
    EXPECT_NEAR(spawned[0].time, 2, 0.2);
}

TEST_F(Waves, LateWavesUseTheIntervalFloor) {
    struct Case {
        int wave;
        float interval;
    } cases[] = {{3, 10.25f}, {4, 10}, {39, 1.25f}, {40, 1}, {41, 1}, {60, 1}};
    Engine::Random::Install([] { return 1.0f; });  // every start at its maximum
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        spawner->OpenWave(c.wave);
        const auto& w = spawner->Waves();
        ASSERT_EQ(w.size(), 3u);
        const char* ids[] = {"Swordsman_E1", "Cheems_E1", "BuffDoge_E1"};
        const float starts[] = {1, 1.5f, 2};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(w[k].enemyId, ids[k]);
            EXPECT_EQ(w[k].level, c.wave);
            EXPECT_FLOAT_EQ(float(w[k].interval), float(k + 1) * c.interval);
            EXPECT_FLOAT_EQ(float(w[k].timer), starts[k] * c.interval);
        }
    }
    spawner->WaveLevel(7, -3);
    EXPECT_EQ(spawner->Waves()[2].interval, 3) << "an interval under 1 is raised to 1";
    Engine::Random::Install([] { return 1.0f; });
    spawner->Wave_02();
    ASSERT_EQ(spawner->Waves().size(), 2u);
    EXPECT_EQ(spawner->Waves()[0].timer, 9) << "whole numbers 0..9";
    EXPECT_EQ(spawner->Waves()[1].interval, 60);
}

TEST(WavesAtFrameRates, AWaveOneEntryAboutToFireIsReplacedByWaveTwo) {
    // Its fourth enemy is due at 50 s, the moment wave 2 opens: at every frame rate the new wave
    // comes first and the level-1 entry never fires again.
    for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144, 0.1}) {  // 0.1: the longest frame the loop allows
        SCOPED_TRACE(dt);
        WaveRun run(dt);
        ASSERT_NE(run.spawner, nullptr);
        Engine::Random::Install([] { return 0.5f; });
        run.Start();
        run.RunFor(49.5);
        ASSERT_EQ(run.spawned.size(), 3u);  // 5, 20 and 35 s
        ASSERT_EQ(run.spawner->Waves().size(), 1u);
        EXPECT_GT(run.spawner->Waves()[0].timer, 14.4) << "its fourth enemy is due";
        run.RunFor(1);
        ASSERT_EQ(run.spawner->Waves().size(), 2u);
        EXPECT_EQ(run.spawner->Waves()[0].level, 2);
        run.RunFor(3);
        EXPECT_EQ(run.spawned.size(), 3u) << "the level-1 entry never fired again";
    }
}

TEST(WavesInTheScene, TheStartButtonStartsTheWaves) {
    // The opened scene sends nobody; the start of the battle opens wave 1 on its first frame.
    Engine::TestApp app{{.dt = kDt}};
    Engine::Log::SetEcho(false);
    const int before = Commons::Tools::GlobalEvents::OnGameStateChanged.Count();
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    ASSERT_TRUE(Engine::Scenes::LoadNow("GameScene"));
    app.Run(2);
    ASSERT_NE(EnemySpawnManager::Instance(), nullptr);
    EXPECT_FALSE(Manager::GameManager::IsStartGame);
    EXPECT_FALSE(EnemySpawnManager::Instance()->IsSpawning());
    Manager::Scenes::GameScene* scene = nullptr;
    for (Engine::Node* root : Engine::SceneRoots())
        if (!scene) scene = root->Find<Manager::Scenes::GameScene>();
    ASSERT_NE(scene, nullptr);
    scene->OnCombatStartButtonClick();
    app.Run(2);
    EXPECT_TRUE(Manager::GameManager::IsStartGame);
    EXPECT_TRUE(EnemySpawnManager::Instance()->IsSpawning());
    EXPECT_EQ(EnemySpawnManager::Instance()->NextWave(), 2);
    // Leaving the scene removes its handlers with it.
    Engine::Scenes::Register("Test.Empty", [] {});
    ASSERT_TRUE(Engine::Scenes::LoadNow("Test.Empty"));
    EXPECT_EQ(Commons::Tools::GlobalEvents::OnGameStateChanged.Count(), before);
    EXPECT_EQ(EnemySpawnManager::Instance(), nullptr);
    Engine::Log::SetEcho(true);
}

TEST_F(Waves, AnEnemyTheFactoryCannotMakeIsSkippedAndItsEntryGoesOn) {
    // A battle whose enemy list lacks the wave's kind: each due spawn is logged and skipped.
    auto list = std::make_shared<Characters::Common::EnemyDataList>();
    for (const auto& e : Manager::GameManager::Instance()->enemyDataSO->list)
        if (e.charId != "Swordsman_E1") list->list.push_back(e);
    Manager::GameManager::Instance()->enemyDataSO = list;
    Engine::LogCapture log;
    Start();
    RunFor(21);
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(log.Contains("Swordsman_E1 is not found in enemyDataSO"));
    int skipped = 0;
    for (const auto& [level, line] : log.Lines())
        if (level == Engine::LogLevel::Warning && line.find("Swordsman_E1") != std::string::npos) ++skipped;
    EXPECT_EQ(skipped, 2) << "due at 5 and 20 s";
    ASSERT_EQ(spawner->Waves().size(), 1u);
    EXPECT_LT(spawner->Waves()[0].timer, 2) << "the entry went on with its next interval";
}
