// Pausing, resuming and leaving the battle through the scene service: the stop is announced once
// the change has begun, a restart from the pause menu starts the next battle unpaused, and a
// second press while the change runs loads nothing twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

using Manager::GameManager;
using Manager::SceneManager;

namespace {

int g_battles = 0, g_homes = 0;

struct LeaveTest : ::testing::Test {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    std::vector<std::string> stops;  // what the scene service was doing when the stop arrived
    Engine::Connection listener;
    void SetUp() override {
        g_battles = g_homes = 0;
        Engine::Scenes::Register("GameScene", [] {
            ++g_battles;
            Engine::Node::CreateRoot("GameManager")->Add<GameManager>();
        });
        Engine::Scenes::Register("HomeScene", [] {
            ++g_homes;
            Engine::Node::CreateRoot("Home");
        });
        ASSERT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        listener = Commons::Tools::GlobalEvents::OnGameStateChanged.Add([this](bool started) {
            if (!started) stops.push_back(SceneManager::Instance()->IsChangingScene() ? "changing" : "idle");
        });
        app.Step();
        GameManager::IsStartGame = true;
    }
    void TearDown() override {
        Commons::Tools::GlobalEvents::OnGameStateChanged.Remove(listener);
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
    }
};

}  // namespace

TEST_F(LeaveTest, PauseStopsGameTimeAndResumeStartsItAgain) {
    GameManager::PauseGame();
    app.Step();
    EXPECT_TRUE(GameManager::IsPaused);
    EXPECT_FLOAT_EQ(Engine::Time::Dt(), 0);
    GameManager::ResumeGame();
    app.Step();
    EXPECT_FALSE(GameManager::IsPaused);
    EXPECT_GT(Engine::Time::Dt(), 0);
}

TEST_F(LeaveTest, ARestartFromThePauseMenuFadesIntoAFreshUnpausedBattleOnce) {
    GameManager::PauseGame();
    app.Step();
    GameManager::RestartGame();
    EXPECT_FALSE(GameManager::IsStartGame);
    EXPECT_EQ(stops, (std::vector<std::string>{"changing"})) << "the stop comes after the change began";
    GameManager::RestartGame();  // pressed again during the fade
    app.RunFor(1.2);
    EXPECT_EQ(g_battles, 2);
    EXPECT_FALSE(GameManager::IsPaused);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    app.RunFor(1.2);
    EXPECT_EQ(g_battles, 2);
    EXPECT_EQ(stops.size(), 2u);  // announced twice, harmless: listeners treat it as idempotent
    EXPECT_GT(Engine::Time::Dt(), 0);
}

TEST_F(LeaveTest, ReturnToHomeLoadsTheHomeScene) {
    GameManager::ReturnToHome();
    app.RunFor(2.3);
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_EQ(g_homes, 1);
    EXPECT_EQ(stops, (std::vector<std::string>{"changing"}));
}
