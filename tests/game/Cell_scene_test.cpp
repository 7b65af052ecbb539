#include <gtest/gtest.h>

#include "Characters/Common/Character.h"
#include "Commons/Tools/PoolManager.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

// The battle scene as the game opens it: the board measured, the camera in place and the first ally
// ally, taken from the pool, walking out of the house onto its cell.
TEST(GameSceneBoard, OpensWithTheBoardMeasuredAndTheFirstAllyOnItsCell) {
    Engine::TestApp app;
    Engine::LogCapture log;
    // The test binary links the game library piecemeal, so the scene is registered here.
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    ASSERT_TRUE(Engine::Scenes::LoadNow("GameScene"));
    app.Run(5);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    UI::Cell* cell = UI::CellManager::GetCell(2, 3);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->allyOwner);
    EXPECT_LT(cell->allyOwner->position2D().x, Manager::GameManager::HouseDoorPosition.x) << "still in the house";
    app.Run(400);  // the walk out of the house, about 12 units at 3 a second

    Engine::Camera* camera = Engine::Scenes::MainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->size, 5.5f);
    EXPECT_FLOAT_EQ(camera->GetNode().Position().x, 0);
    EXPECT_FLOAT_EQ(camera->GetNode().Position().z, -10);

    EXPECT_TRUE(cell->isActive);
    ASSERT_TRUE(cell->allyOwner);
    EXPECT_NEAR(cell->allyOwner->position2D().y, -0.1f, 1e-4f);
    EXPECT_NEAR(cell->allyOwner->position2D().x, cell->pointPos.x, 1e-4f);
    auto* pools = Commons::Tools::PoolManager::Instance();
    ASSERT_NE(pools, nullptr);
    ASSERT_EQ(pools->ActiveAllies().size(), 1u);
    EXPECT_EQ(pools->ActiveAllies()[0].Get(), static_cast<Engine::Component*>(cell->allyOwner.Get()));
    EXPECT_TRUE(UI::CellManager::Instance()->GuidesShown());

    // Leaving the scene tears the board down cleanly.
    Engine::Scenes::Register("Test.AfterBattle", [] {});
    ASSERT_TRUE(Engine::Scenes::LoadNow("Test.AfterBattle"));
    EXPECT_EQ(UI::CellManager::Instance(), nullptr);
    EXPECT_EQ(Manager::GameManager::Instance(), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}
