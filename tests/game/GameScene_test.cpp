// The battle scene's opening and the battle manager's camera, hint and hiding rules, on the real
// scene.
#include <gtest/gtest.h>

#include <vector>

#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "app/TestApp.h"
#include "core/CoreInternal.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "render/DrawGroup.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Text.h"

using Manager::GameManager;
using Manager::Scenes::GameScene;

namespace {

struct Opened {
    Engine::TestApp app;
    GameScene* scene = nullptr;
    Opened() {
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        for (Engine::Node* root : Engine::SceneRoots())
            if (!scene) scene = root->Find<GameScene>();
    }
    static float CameraX() { return Engine::Scenes::MainCamera()->GetNode().Position().x; }
    static bool Hidden(const char* group) {
        auto* d = Engine::FindNode(group)->Find<Engine::DrawGroup>();
        return d && d->Enabled();
    }
};

}  // namespace

// The opening: the board measured and empty, the camera panning from 0 to 4.2, and once it is
// there the deck, the hand and both buttons come in; the battle has not started.
TEST(GameSceneOpening, PansThenShowsTheDeckTheHandAndBothButtons) {
    Engine::LogCapture log;
    Opened o;
    ASSERT_NE(o.scene, nullptr);
    o.app.Step();
    auto* startGroup = o.scene->combatStartButton->GetNode().Find<Engine::Ui::Group>();
    EXPECT_FLOAT_EQ(startGroup->Alpha(), 0) << "the buttons wait for the opening list";
    o.app.RunFor(1);
    EXPECT_GT(Opened::CameraX(), 0.5f);
    EXPECT_LT(Opened::CameraX(), 4.0f);
    o.app.RunFor(2.5);
    EXPECT_NEAR(Opened::CameraX(), GameScene::OpeningCameraX, 1e-4f);
    EXPECT_TRUE(UI::Popups::CardDeckPopup::Instance()->isShowing());
    EXPECT_TRUE(UI::Popups::CardHandPopup::Instance()->isShowing());
    EXPECT_FLOAT_EQ(startGroup->Alpha(), 1);
    EXPECT_FLOAT_EQ(o.scene->combatBackButton->GetNode().Find<Engine::Ui::Group>()->Alpha(), 1);
    EXPECT_FALSE(GameManager::IsStartGame);
    EXPECT_EQ(UI::CellManager::GetCell(5, 11)->row, 5);
    EXPECT_TRUE(Commons::Tools::PoolManager::Instance()->ActiveAllies().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

    // A start: the deck and the buttons go, the camera pans towards the house.
    o.scene->OnCombatStartButtonClick();
    o.app.RunFor(2.5);
    EXPECT_TRUE(GameManager::IsStartGame);
    EXPECT_NEAR(Opened::CameraX(), GameScene::BattleCameraX, 1e-4f);
    EXPECT_FALSE(UI::Popups::CardDeckPopup::Instance()->isShowing());
    EXPECT_FLOAT_EQ(startGroup->Alpha(), 0);
    EXPECT_FALSE(o.scene->combatStartButton->Interactive());
}

// Selecting a hand card shows the hint and hides the characters only during the battle; dropping
// it or deselecting brings them back and fades the hint out.
TEST(GameSceneOpening, TheHintAndTheHiddenCharactersFollowTheSelection) {
    Opened o;
    o.app.RunFor(3.5);
    GameManager* game = GameManager::Instance();
    Engine::Ui::Group* tips = game->tips.Get();
    ASSERT_NE(tips, nullptr);
    game->OnClickHandCard(nullptr, true);
    o.app.RunFor(0.5);
    EXPECT_FLOAT_EQ(tips->Alpha(), 0) << "before the battle";
    EXPECT_FALSE(Opened::Hidden("AllyUnits"));

    GameManager::IsStartGame = true;
    game->OnClickHandCard(nullptr, true);
    o.app.RunFor(0.5);
    EXPECT_FLOAT_EQ(tips->Alpha(), 1);
    EXPECT_EQ(tips->GetNode().FindBelow<Engine::Ui::Text>(true)->GetText(), "点击格子使角色进入");
    EXPECT_TRUE(Opened::Hidden("AllyUnits"));
    EXPECT_TRUE(Opened::Hidden("EnemyUnits"));
    game->OnClickHandCard(nullptr, false);
    o.app.RunFor(0.5);
    EXPECT_FLOAT_EQ(tips->Alpha(), 0);
    EXPECT_FALSE(Opened::Hidden("AllyUnits"));

    game->OnRemoveCharButtonChanged(true);
    o.app.RunFor(0.5);
    EXPECT_EQ(tips->GetNode().FindBelow<Engine::Ui::Text>(true)->GetText(), "点击格子使角色回家");
    Commons::Tools::GlobalEvents::NotifyOnCardDropped(nullptr);
    o.app.RunFor(0.5);
    EXPECT_FLOAT_EQ(tips->Alpha(), 0);
    EXPECT_FALSE(Opened::Hidden("EnemyUnits"));
    GameManager::IsStartGame = false;
}

// The pan clamps to the limits, leaves a camera outside them alone, and a map drag stops it.
TEST(GameSceneOpening, CameraPansClampAndAMapDragStopsThem) {
    Opened o;
    o.app.RunFor(0.5);
    Commons::Tools::GlobalEvents::NotifyOnMapDrag(Commons::Tools::MapDragType::StartDrag);
    const float stoppedAt = Opened::CameraX();
    o.app.RunFor(1);
    EXPECT_FLOAT_EQ(Opened::CameraX(), stoppedAt) << "the drag won over the opening pan";
    EXPECT_LT(stoppedAt, GameScene::OpeningCameraX);

    Engine::TweenHandle pan = GameManager::MainCameraMove(20, 1);
    o.app.RunFor(1.2);
    EXPECT_FLOAT_EQ(Opened::CameraX(), 13);
    Engine::Scenes::MainCamera()->GetNode().SetPosition({14, 0, -10});
    Engine::TweenHandle running = GameManager::MainCameraMove(-6.21f, 1);
    EXPECT_TRUE(running == GameManager::CameraMoveTween());
    o.app.RunFor(1.2);
    EXPECT_FLOAT_EQ(Opened::CameraX(), 14);

    GameManager::Instance()->UIScale(2);
    EXPECT_EQ(GameManager::Instance()->uiCanvas->ReferenceResolution(), (Engine::Vec2{960, 540}));
    GameManager::Instance()->UIScale(0.5f);
    EXPECT_EQ(GameManager::Instance()->uiCanvas->ReferenceResolution(), (Engine::Vec2{3840, 2160}));
}

// A battle loaded again (a restart) is built afresh and the old one freed: after the first reload
// the count of live objects comes back to the same number every time. A template root made per
// battle and never freed (the damage numbers' one) grew it by 19 a restart.
TEST(GameSceneOpening, ReloadingTheBattleLeavesNoObjectsBehind) {
    Engine::TestApp app;
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    std::vector<size_t> counts;
    for (int load = 0; load < 4; ++load) {
        ASSERT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        app.RunFor(0.5);
        counts.push_back(Engine::CoreAccess::LiveObjectCount());
    }
    EXPECT_EQ(counts[1], counts[2]);
    EXPECT_EQ(counts[2], counts[3]);
}
