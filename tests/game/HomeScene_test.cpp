// The title screen: the statement on the first run only, the blinking start button that holds
// under the pointer, the dive into the artwork that leads into the battle once however often the
// button is pressed, and the zoom back out of the door on the way home.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Commons/Sounds/SoundManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeScene.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Popups/GameStatementPopup.h"
#include "UI/Popups/SettingPopup.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "input/Input.h"
#include "prefs/Prefs.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Manager::SceneManager;
using Manager::Scenes::HomeScene;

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
    }
    void TearDown() override { Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build); }
    HomeScene* LoadHome() {
        EXPECT_TRUE(Engine::Scenes::LoadNow("HomeScene"));
        app.Step();
        Engine::Node* n = Engine::FindNode("HomeScene");
        return n ? n->Find<HomeScene>() : nullptr;
    }
    static constexpr Engine::Vec2 StartButton{960, 540 - 400};
};

}  // namespace

TEST_F(HomeSceneTest, TheStatementShowsOnTheFirstRunOnlyAndTheTitleWaitsForIt) {
    HomeScene* home = LoadHome();
    ASSERT_NE(home, nullptr);
    UI::Popups::GameStatementPopup* statement = home->Statement();
    ASSERT_NE(statement, nullptr);
    EXPECT_FALSE(home->IsLoaded());
    EXPECT_FALSE(home->IsBlinking());
    // The start button cannot be reached behind it, and Esc opens no settings over it.
    app.Click(StartButton);
    EXPECT_FALSE(home->IsStart());
    home->escapeKey->Press();
    app.RunFor(0.5);
    EXPECT_FALSE(UI::Popups::SettingPopup::Instance()->isShowing());

    statement->OnConfirm();
    statement->OnConfirm();  // a double click on "同意"
    EXPECT_TRUE(home->IsLoaded());
    EXPECT_TRUE(home->IsBlinking());
    EXPECT_EQ(Engine::Prefs::ReadInt(SceneManager::StatementShowedKey, 0), 1);
    app.RunFor(1);
    EXPECT_EQ(Engine::FindNode("GameStatementPopup"), nullptr);

    // The next visit (and the next run, which reads the same stored flag) goes straight in.
    home = LoadHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Statement(), nullptr);
    EXPECT_TRUE(home->IsLoaded());
    EXPECT_FALSE(Engine::App::ExitRequested());
}

TEST_F(HomeSceneTest, TheStartButtonDivesIntoTheDoorAndFadesIntoTheBattleOnceEvenWhenPressedTwice) {
    Engine::Prefs::WriteInt(SceneManager::StatementShowedKey, 1);
    HomeScene* home = LoadHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->IsLoaded());
    EXPECT_EQ(Engine::Time::FpsCap(), 60);  // the stored frame rate, first run
    app.RunFor(1);  // the entrance fade
    Engine::Ui::Rectangle* art = home->scaledScene.Get();
    ASSERT_NE(art, nullptr);
    EXPECT_FLOAT_EQ(art->GetNode().LocalScale().x, 1);

    app.Click(StartButton);
    EXPECT_TRUE(home->IsStart());
    app.Click(StartButton);
    home->OnStartButtonClick();  // a second press that reaches the handler anyway
    app.RunFor(HomeScene::AnimDuration / 2);
    // Halfway: well into the picture, turning, the start button fading away.
    const float scale = art->GetNode().LocalScale().x;
    EXPECT_GT(scale, 2);
    EXPECT_LT(scale, HomeScene::MaxScale.x);
    EXPECT_GT(art->GetNode().LocalRotation(), 1);
    EXPECT_FALSE(SceneManager::Instance()->IsChangingScene());
    app.RunFor(HomeScene::AnimDuration / 2 + 0.1);
    EXPECT_FLOAT_EQ(art->GetNode().LocalScale().x, HomeScene::MaxScale.x);
    EXPECT_TRUE(SceneManager::Instance()->IsChangingScene());

    app.RunFor(1.2);
    EXPECT_EQ(Engine::Scenes::Current(), "GameScene");
    EXPECT_EQ(g_gameBuilds, 1);
    app.RunFor(1.2);
    EXPECT_FALSE(SceneManager::Instance()->IsChangingScene());
    EXPECT_EQ(g_gameBuilds, 1);
}

TEST_F(HomeSceneTest, BackFromABattleTheArtworkZoomsOutOfTheDoorBeforeTheStartButtonReturns) {
    Engine::Prefs::WriteInt(SceneManager::StatementShowedKey, 1);
    ASSERT_NE(LoadHome(), nullptr);
    ASSERT_FALSE(HomeScene::IsFirstLoad());
    HomeScene* home = LoadHome();  // the second visit in this run
    ASSERT_NE(home, nullptr);
    Engine::Ui::Rectangle* art = home->scaledScene.Get();
    auto* buttonGroup = home->startButton->GetNode().Find<Engine::Ui::Group>();
    EXPECT_GT(art->GetNode().LocalScale().x, 10);
    EXPECT_FLOAT_EQ(buttonGroup->Alpha(), 0);
    app.RunFor(HomeScene::AnimDuration / 2);
    EXPECT_FLOAT_EQ(buttonGroup->Alpha(), 0);
    app.RunFor(HomeScene::AnimDuration / 2 + 0.1);
    EXPECT_FLOAT_EQ(art->GetNode().LocalScale().x, 1);
    EXPECT_NEAR(art->GetNode().LocalRotation(), 0, 1e-4f);
    app.RunFor(0.6);
    EXPECT_FLOAT_EQ(buttonGroup->Alpha(), 1);
}

TEST_F(HomeSceneTest, HoveringTheStartButtonHoldsTheBlinkWithTheTextShownAndLeavingRestartsIt) {
    Engine::Prefs::WriteInt(SceneManager::StatementShowedKey, 1);
    HomeScene* home = LoadHome();
    ASSERT_NE(home, nullptr);
    Engine::Ui::Text* text = home->StartButtonTextLabel();
    ASSERT_NE(text, nullptr);
    app.RunFor(HomeScene::FadeDuration / 2);
    EXPECT_LT(text->GetAlpha(), 0.9f);
    Engine::Input::InjectMouseMove(StartButton);
    app.Step();
    app.Step();
    EXPECT_FALSE(home->IsBlinking());
    EXPECT_FLOAT_EQ(text->GetAlpha(), 1);
    app.RunFor(1);
    EXPECT_FLOAT_EQ(text->GetAlpha(), 1);
    Engine::Input::InjectMouseMove({50, 1000});
    app.Step();
    app.Step();
    EXPECT_TRUE(home->IsBlinking());
    app.RunFor(HomeScene::FadeDuration / 2);
    EXPECT_LT(text->GetAlpha(), 0.9f);
}

TEST_F(HomeSceneTest, TheHomeMusicPlaysAndTheDialogueFollowsASecondLaterUnlessStartWasPressed) {
    Engine::Prefs::WriteInt(SceneManager::StatementShowedKey, 1);
    for (bool pressEarly : {false, true}) {
        SCOPED_TRACE(pressEarly ? "start pressed at once" : "left alone");
        HomeScene::ResetFirstLoad();
        HomeScene* home = LoadHome();
        ASSERT_NE(home, nullptr);
        auto* sound = Commons::Sounds::SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        if (!pressEarly) EXPECT_TRUE(bool(sound->CurrentMusic()));
        if (pressEarly) home->OnStartButtonClick();
        app.RunFor(HomeScene::DialogueDelay + 0.2);
        EXPECT_EQ(bool(sound->CurrentUiVoice()), !pressEarly);
        app.RunFor(4);  // let a started change finish before the next round
    }
}

// The title's pictures are placed first, on the first two atlas pages, so the first frame the
// player sees sends only those to the device (on a software renderer each page costs about 12 ms
// of the start); a picture from another group added to the title would bring in a third page.
TEST_F(HomeSceneTest, TheTitleDrawsEveryPictureFromTheFirstTwoAtlasPages) {
    Engine::Sprites::Reset();
    Engine::Sprites::PlaceFirst(Manager::Scenes::HomeSceneBuilder::ArtGroups());
    auto atlasPagesDrawn = [] {
        std::set<std::string> pages;
        for (const Engine::PassRecord& pass : Engine::Render::LastFrame().passes)
            for (const Engine::Batch& b : pass.batches)
                if (b.texture && b.texture->Name().rfind("atlas", 0) == 0) pages.insert(b.texture->Name());
        return pages;
    };
    HomeScene* home = LoadHome();
    ASSERT_NE(home, nullptr);
    app.Step();
    const std::set<std::string> firstTwo{"atlas0", "atlas1"};
    EXPECT_EQ(atlasPagesDrawn(), firstTwo) << "with the first-run statement";
    home->Statement()->OnConfirm();
    app.RunFor(3);
    EXPECT_EQ(atlasPagesDrawn(), firstTwo) << "the title, blinking";
    EXPECT_GT(Engine::Sprites::Pages().size(), 2u) << "the rest of the art waits for later frames";
    Engine::Sprites::Reset();
}
