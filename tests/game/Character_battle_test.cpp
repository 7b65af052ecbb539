/*
 * Plays whole fights on the measured board with a shipped ally and a shipped enemy, both made by
 * the spawn factory. Movement, the row ray, the attack animation and the damage formula run
 * together here, and each test steps frames until a state is reached, then compares positions and
 * lost health. Random draws are replaced by scripted values once the enemy is in place, so each
 * damage figure can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/AnimationController.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Common::Ally;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Characters::Controller::CombatController;
using Commons::Tools::SpawnFactory;

namespace {

// The first shipped ally (the baker)'s stats (300 health, 10 defence) on a cell, and
// Cheems coming down its row.
struct Fight : Field {
    Characters::Common::AllyData baker;
    void SetUp() override {
        Field::SetUp();
        baker = game->allyDataSO->Item(0);
    }
    // Returns null when the cell doesn't exist or the factory makes no ally, and the cell is
    // marked only after a successful spawn.
    Ally* PlaceAlly(int row, int col) {
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        Ally* a = cell ? SpawnFactory::SpawnAlly(baker, *cell) : nullptr;
        if (a) cell->SetLightMarker();
        return a;
    }
    // Cheems' blows in the order they land on the ally: (lost health after each).
    std::vector<float> blows;
    // The tests use only whether the list is empty and how long it gets. The damage itself is read
    // from the stats after the frame has finished.
    void WatchBlows(Ally* ally) {
        ally->eventManager->OnReceiveDamage.Add([this, ally](Characters::Common::Character*, float) {
            blows.push_back(ally->stats->LostHealth());
        });
    }
};

}  // namespace

TEST_F(Fight, ACheemsWalksInStopsAtItsAttackRangeAndBitesOnItsEvent) {
    Ally* ally = PlaceAlly(2, 3);
    ASSERT_NE(ally, nullptr);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0) << "the baker reaches its cell";
    const Engine::Vec2 cellPoint = UI::CellManager::GetCellPosition(2, 3);
    EXPECT_NEAR(ally->position2D().x, cellPoint.x, 1e-4f);
    EXPECT_NEAR(ally->position2D().y, cellPoint.y, 1e-4f);

    Enemy* cheems = SpawnFactory::SpawnEnemyInPosition({cellPoint.x + 4, cellPoint.y}, "Cheems_E1");
    ASSERT_NE(cheems, nullptr);
    EXPECT_EQ(cheems->animator->animState(), AnimState::Move);
    ASSERT_GE(RunUntil([&] { return cheems->animator->animState() == AnimState::Action; }), 0);
    // It stopped within its attack range (0.6 cells), at most one ray interval past its edge.
    const float range = cheems->stats->AttRange();
    const float w = UI::CellManager::GetCellWidth(2);
    // The ray is not cast each frame, so the enemy can walk on for RaycastInterval + 1 frames
    // before it notices the target. At 60 frames a second that distance, divided by the cell
    // width, is the most it may overshoot.
    const float stepCells = cheems->stats->MoveSpeed() * (CombatController::RaycastInterval + 1) / 60.0f / w;
    EXPECT_LE(cheems->combat->targetDistanceCellUnit(), range);
    EXPECT_GT(cheems->combat->targetDistanceCellUnit(), range - stepCells - 1e-3f);
    EXPECT_FALSE(cheems->animator->MoveEnabled());
    const float stoppedX = cheems->position2D().x;

    // The first bite: attack 15 with the spread drawn at its middle, no critical hit, against
    // defence 10.
    Engine::Random::Install(Engine::Random::Scripted{0.5f});
    WatchBlows(ally);
    ASSERT_GE(RunUntil([&] { return !blows.empty(); }, 600), 0) << "a bite on the attack event";
    EXPECT_NEAR(ally->stats->LostHealth(), CombatController::CalculateDamage(15, 10), 1e-3f);
    // Spells the formula out: damage times 100 over 100 plus defence, here 1500 / 110, or about
    // 13.64.
    EXPECT_NEAR(ally->stats->LostHealth(), 15 * 100.0f / 110.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cheems->position2D().x, stoppedX) << "it stands while it bites";

    // It keeps biting until the baker dies, once, then walks on.
    ASSERT_GE(RunUntil([&] { return ally->isDeath(); }, 60 * 60), 0);
    // At about 13.64 a bite, 300 health lasts exactly 22 bites. A blow on the corpse or a skipped
    // one would change the count.
    EXPECT_EQ(blows.size(), static_cast<size_t>(std::ceil(300 / (15 * 100.0f / 110.0f))));
    EXPECT_FALSE(UI::CellManager::GetCell(2, 3)->isActive) << "the dead ally's cell is free";
    ASSERT_GE(RunUntil([&] { return cheems->animator->animState() == AnimState::Move; }, 600), 0);
    app.Run(120);
    EXPECT_LT(cheems->position2D().x, stoppedX);
    EXPECT_TRUE(ally->IsInPool()) << "the corpse faded out and went back to its pool";
}

TEST_F(Fight, ACriticalBiteMultipliesAndARealHitIgnoresDefence) {
    Ally* ally = PlaceAlly(1, 2);
    ASSERT_NE(ally, nullptr);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    Enemy* cheems = SpawnFactory::SpawnEnemyInPosition({ally->position2D().x + 2, ally->position2D().y}, "Cheems_E1");
    ASSERT_GE(RunUntil([&] { return cheems->animator->animState() == AnimState::Action; }), 0);
    // 0: the critical roll hits (below 0.05); 0.5: the spread at its middle.
    Engine::Random::Install(Engine::Random::Scripted{0.0f, 0.5f});
    WatchBlows(ally);
    ASSERT_GE(RunUntil([&] { return !blows.empty(); }, 600), 0);
    EXPECT_NEAR(ally->stats->LostHealth(), CombatController::CalculateDamage(15 * 1.5f, 10), 1e-3f);

    Characters::Common::AttackInfo real;
    real.Damage = 7;
    real.IsRealDamage = true;
    const float before = ally->stats->LostHealth();
    // Applied directly, without a frame in between, so no other bite can mix into the difference.
    // Defence 10 would have cut the 7 to about 6.36.
    ally->combat->ReceiveDamage(real);
    EXPECT_FLOAT_EQ(ally->stats->LostHealth(), before + 7);
}

TEST_F(Fight, AnEnemyWalksTheWholeRowIntoTheHouseAndDiesThere) {
    Enemy* cheems = SpawnFactory::SpawnEnemyInRow(0, "Cheems_E1");
    ASSERT_NE(cheems, nullptr);
    // Raises the walking speed so the whole row is crossed within the 600 frames allowed below.
    auto faster = std::make_shared<Characters::Common::StatsModifier>();
    faster->statsName = Characters::Common::StatsType::MoveSpeed;
    faster->value = 20;
    cheems->stats->MergeModifiers(faster);
    int drops = 0;
    // The event belongs to the class, not to this enemy, and the listener holds a reference to a
    // local counter. It has to be removed before the test returns, or a later drop would write to
    // a dead variable.
    auto c = Enemy::OnExpDropped.Add([&](Enemy*, int) { ++drops; });
    Engine::Random::Install(Engine::Random::Scripted{0.0f});
    ASSERT_GE(RunUntil([&] { return cheems->isDeath(); }, 600), 0);
    EXPECT_NEAR(cheems->position2D().x, Manager::GameManager::AllySpawnPosition.x, 1e-3f);
    EXPECT_EQ(drops, 1) << "walking into the house is a natural death";
    Enemy::OnExpDropped.Remove(c);
}
