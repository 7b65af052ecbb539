// The defeat sequence on the battle interface: enemies walking into the house start it once, time
// slows and then freezes, the interface behind it no longer answers, the defeat screen takes its
// click only after it has been up for two seconds, and the click returns home with time running.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Characters/Common/Enemy.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Commons/Wasted.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "Showcase/CardShowcase.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "UI/Popups/SettingPopup.h"
#include "UI/Popups/SettingPopupBuilder.h"
#include "UI/Buttons/MenuItemButton.h"
#include "Items/Cards/Card.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "postfx/PostFx.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"

using Commons::Wasted;
using Manager::GameManager;

namespace {

int g_homes = 0;

struct Defeat : ::testing::Test {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    std::vector<bool> gameStates;
    Engine::Connection listener;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        g_homes = 0;
        Engine::Scenes::Register("HomeScene", [] {
            ++g_homes;
            Engine::Node::CreateRoot("Home");
        });
        Showcase::CardShowcase::Register();
        ASSERT_TRUE(Engine::Scenes::LoadNow(Showcase::CardShowcase::kSceneName));
        app.RunFor(1.0);
        Showcase::CardShowcase::StartBattle();
        app.RunFor(2.5);
        listener = Commons::Tools::GlobalEvents::OnGameStateChanged.Add([this](bool s) { gameStates.push_back(s); });
    }
    void TearDown() override {
        Commons::Tools::GlobalEvents::OnGameStateChanged.Remove(listener);
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
        Engine::Time::SetScale(1);
        Engine::Log::SetEcho(true);
    }

    // Two enemies a step from the end of their walk, side by side: they arrive in the same frame.
    std::vector<Characters::Common::Enemy*> TwoAtTheDoor() {
        std::vector<Characters::Common::Enemy*> out;
        for (int i = 0; i < 2; ++i)
            out.push_back(Commons::Tools::SpawnFactory::SpawnEnemyInPosition({-15.0f, -0.25f}, "Cheems_E1"));
        return out;
    }
    // Frames (at most `limit`) until the condition holds; -1 if it never does.
    template <class F>
    int RunUntil(F&& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            app.Step();
        }
        return done() ? limit : -1;
    }
    static Engine::Vec2 Centre(const Engine::Node& node) {
        const auto* r = node.Find<Engine::Ui::Rectangle>();
        Engine::Vec3 c[4];
        r->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    int Stops() const { return static_cast<int>(std::count(gameStates.begin(), gameStates.end(), false)); }
};

}  // namespace

TEST_F(Defeat, TwoEnemiesReachingTheHouseInOneFrameStartItOnceAndTimeSlowsThenFreezes) {
    Wasted* wasted = Wasted::Instance();
    ASSERT_NE(wasted, nullptr);
    auto enemies = TwoAtTheDoor();
    ASSERT_EQ(enemies.size(), 2u);
    ASSERT_TRUE(enemies[0] && enemies[1]);
    ASSERT_GE(RunUntil([&] { return wasted->IsPlaying(); }), 0);
    // Both arrived in that frame; the sequence started once.
    EXPECT_TRUE(enemies[0]->isDeath());
    EXPECT_TRUE(enemies[1]->isDeath());
    EXPECT_EQ(Stops(), 1);
    EXPECT_FALSE(GameManager::IsStartGame);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), Wasted::SlowTimeScale);
    EXPECT_EQ(wasted->CurrentPhase(), Wasted::Phase::SlowMotion);

    // Zoom (0.5 s) and pan (2 s) run on real time, not a quarter of it.
    const int toGrading = RunUntil([&] { return wasted->CurrentPhase() == Wasted::Phase::Grading; });
    EXPECT_NEAR(toGrading / 60.0, Wasted::ZoomDuration + Wasted::PanDuration, 0.1);
    Engine::Camera* camera = GameManager::Instance()->mainCamera.Get();
    EXPECT_FLOAT_EQ(camera->size, Wasted::ZoomSize);
    EXPECT_LT(camera->GetNode().Position().x, -12.0f) << "the camera looks at the house";
    Engine::PostFx* fx = camera->GetNode().Find<Engine::PostFx>();
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(camera->postProcessing);
    EXPECT_FLOAT_EQ(fx->Get(Engine::PostFxParam::Contrast), 70);

    const int toFrozen = RunUntil([&] { return wasted->CurrentPhase() == Wasted::Phase::Frozen; });
    EXPECT_NEAR(toFrozen / 60.0, Wasted::GradeDuration, 0.1);
    app.Step();
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 0);
    EXPECT_FLOAT_EQ(Engine::Time::Dt(), 0);
    EXPECT_FLOAT_EQ(fx->Get(Engine::PostFxParam::Saturation), -100);
    EXPECT_FLOAT_EQ(fx->Get(Engine::PostFxParam::Contrast), 40);

    // More enemies walking in while it runs change nothing.
    wasted->Play();
    EXPECT_EQ(Stops(), 1);
}

TEST_F(Defeat, InputDuringItDoesNothingButTheFinalClickWhichReturnsHomeWithTimeRestored) {
    Wasted* wasted = Wasted::Instance();
    auto* hand = UI::Popups::CardHandPopup::Instance();
    ASSERT_NE(hand, nullptr);
    ASSERT_GE(hand->SelectedCard().size(), 2u);
    Items::Cards::Card* first = hand->SelectedCard()[0].Get();
    Items::Cards::Card* second = hand->SelectedCard()[1].Get();
    ASSERT_TRUE(first && second);
    // Before the defeat a click selects a hand card.
    app.Click(Centre(first->GetNode()));
    ASSERT_EQ(Items::Cards::Card::SelectedCard(), first);
    const Engine::Vec2 handCardAt = Centre(second->GetNode());
    TwoAtTheDoor();
    ASSERT_GE(RunUntil([&] { return wasted->IsPlaying(); }), 0);

    // A click on another hand card while the interface fades neither selects it nor sends it
    // back to the deck.
    const size_t handCards = hand->SelectedCard().size();
    app.Click(handCardAt);
    EXPECT_EQ(Items::Cards::Card::SelectedCard(), first);
    EXPECT_EQ(hand->SelectedCard().size(), handCards);

    ASSERT_GE(RunUntil([&] { return wasted->CurrentPhase() == Wasted::Phase::Frozen; }), 0);
    // The defeat screen is up; a click before its two seconds are over does nothing.
    const Engine::Vec2 middle = Engine::Platform::ScreenSize() * 0.5f;
    app.Click(middle);
    app.RunFor(0.5);
    EXPECT_EQ(wasted->CurrentPhase(), Wasted::Phase::Frozen);
    EXPECT_FALSE(Manager::SceneManager::Instance()->IsChangingScene());
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 0);

    app.RunFor(Wasted::ClickableAfter);
    app.Click(middle);
    EXPECT_EQ(wasted->CurrentPhase(), Wasted::Phase::Returning);
    EXPECT_TRUE(Manager::SceneManager::Instance()->IsChangingScene());
    app.Click(middle);  // a second click during the fade home
    app.RunFor(2.5);
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_EQ(g_homes, 1);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    EXPECT_GT(Engine::Time::Dt(), 0);
}

TEST_F(Defeat, ABattleAlreadyBeingLeftCannotBeLost) {
    Wasted* wasted = Wasted::Instance();
    GameManager::ReturnToHome();
    TwoAtTheDoor();
    app.Run(30);
    EXPECT_FALSE(wasted && wasted->IsPlaying());
    app.RunFor(2.5);
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
}

TEST_F(Defeat, ASequenceCutShortByASceneChangeLeavesTheNextSceneRunning) {
    Wasted* wasted = Wasted::Instance();
    TwoAtTheDoor();
    ASSERT_GE(RunUntil([&] { return wasted->IsPlaying(); }), 0);
    app.RunFor(0.2);
    // The program leaves the battle mid-sequence (as a quit to the title would): none of the
    // sequence's steps may reach into the next scene and slow or freeze it.
    ASSERT_TRUE(Manager::SceneManager::Instance()->FadeAndLoadScene("HomeScene"));
    app.RunFor(Wasted::ZoomDuration + Wasted::PanDuration + Wasted::GradeDuration + 2);
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_EQ(Wasted::Instance(), nullptr);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    EXPECT_GT(Engine::Time::Dt(), 0);
}

TEST_F(Defeat, TheSettingsStayShutWhileItRunsByKeyAndByTheirButton) {
    const auto settings = UI::Popups::SettingPopupBuilder::Build(true);
    ASSERT_TRUE(settings.popup && settings.menuButton);
    app.RunFor(0.5);
    Wasted* wasted = Wasted::Instance();
    const Engine::Vec2 buttonAt = Centre(settings.menuButton->GetNode());
    TwoAtTheDoor();
    ASSERT_GE(RunUntil([&] { return wasted->IsPlaying(); }), 0);
    Engine::Input::InjectKey(Engine::Key::Escape, true);
    app.Step();
    Engine::Input::InjectKey(Engine::Key::Escape, false);
    app.Step();
    app.Click(buttonAt);
    app.RunFor(0.5);
    EXPECT_FALSE(settings.popup->isShowing());
    EXPECT_FALSE(GameManager::IsPaused);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), Wasted::SlowTimeScale);
    // The button faded with the rest of the interface.
    EXPECT_FLOAT_EQ(Engine::Ui::Group::EffectiveAlpha(settings.menuButton->GetNode()), 0);

    // After the defeat screen's two seconds the click still returns home.
    ASSERT_GE(RunUntil([&] { return wasted->CurrentPhase() == Wasted::Phase::Frozen; }), 0);
    app.RunFor(Wasted::ClickableAfter + 0.1);
    app.Click(Engine::Platform::ScreenSize() * 0.5f);
    EXPECT_EQ(wasted->CurrentPhase(), Wasted::Phase::Returning);
}
