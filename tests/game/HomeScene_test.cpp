// The title screen as it stands: one start button that leads into the battle behind the scene
// fade, once however often it is pressed.
#include <gtest/gtest.h>

#include "Manager/SceneManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeScene.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "input/Input.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Button.h"

namespace {

int g_gameBuilds = 0;

struct HomeSceneTest : ::testing::Test {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    void SetUp() override {
        g_gameBuilds = 0;
        // A bare battle scene is enough to see the change arrive.
        Engine::Scenes::Register("GameScene", [] {
            ++g_gameBuilds;
            Engine::Node::CreateRoot("Battle");
        });
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
        ASSERT_TRUE(Engine::Scenes::LoadNow("HomeScene"));
        app.Step();
    }
    void TearDown() override { Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build); }
    void Tap(Engine::Vec2 p) {
        Engine::Input::InjectTouchDown(1, p);
        app.Step();
        Engine::Input::InjectTouchUp(1, p);
        app.Step();
    }
};

}  // namespace

TEST_F(HomeSceneTest, TheStartButtonFadesIntoTheBattleOnceEvenWhenPressedTwice) {
    auto* home = Engine::FindNode("HomeScene")->Find<Manager::Scenes::HomeScene>();
    ASSERT_NE(home, nullptr);
    Engine::Ui::Button* button = home->startButton.Get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Engine::Time::FpsCap(), 60);  // the stored frame rate, first run

    const Engine::Vec2 onButton{960, 540 - 260};
    Tap(onButton);
    EXPECT_TRUE(home->IsStart());
    EXPECT_TRUE(Manager::SceneManager::Instance()->IsChangingScene());
    Tap(onButton);
    home->OnStartButtonClick();  // a second press that reaches the handler anyway

    app.RunFor(1.2);
    EXPECT_EQ(Engine::Scenes::Current(), "GameScene");
    EXPECT_EQ(g_gameBuilds, 1);
    app.RunFor(1.2);
    EXPECT_FALSE(Manager::SceneManager::Instance()->IsChangingScene());
    EXPECT_FLOAT_EQ(Manager::SceneManager::Instance()->FadeAlpha(), 0);
    EXPECT_EQ(g_gameBuilds, 1);
}
