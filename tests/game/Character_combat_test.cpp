/*
 * Tests targeting and damage with bare probes instead of shipped characters. The row tests replace
 * the board's measurements with cells one unit wide, cast the row ray and compare the distance and
 * range answers with plain arithmetic. The damage tests skip targeting and pass hits straight to a
 * victim, looking at lost health, death and the received-damage event. Where a test spawns
 * repeatedly, it sends its characters back first, so the next case starts with an empty row or a
 * reused object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CharacterFixture.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Common::AttackInfo;
using Characters::Controller::CombatController;

namespace {

// One row of unit-wide cells whose band holds y = 0.5 (a spawn at (0, 0) means the parking spot), so ray distances read directly as cells.
struct RowBattle : Battle {
    // The measurements are static and shared by all rows. Width and inverse width are set
    // together, since both describe the same cell.
    void SetUp() override {
        Battle::SetUp();
        UI::CellManager::CellWidths.fill(1);
        UI::CellManager::CellWidthsInverse.fill(1);
        UI::CellManager::RowBottomPosY.fill(0);
    }
    // Static values outlive the fixture, so they go back to zero here and the next test doesn't
    // inherit the unit cells.
    void TearDown() override {
        UI::CellManager::CellWidths.fill(0);
        UI::CellManager::CellWidthsInverse.fill(0);
        Battle::TearDown();
    }
    // Eleven frames make sure one cast has happened.
    void Cast() { app.Run(CombatController::RaycastInterval + 1); }
};

}  // namespace

TEST_F(RowBattle, RangesReadTheDistanceInCellsAndTheDefenceLine) {
    struct Case {
        const char* what;
        float enemyX;  // the ally's ray starts at x 0.5 and enemies are 0.5 wide on each side
        bool blocked;
        bool inAttackRange;  // attack range 3
    };
    // The expected distance is enemyX - 1: half a unit for the ray's start and half for the
    // enemy's near side. An enemy at 3.4 is thus 2.4 cells away, and one at 4.0 is exactly 3.
    const Case cases[] = {
        {"2.4 cells away is blocked", 3.4f, true, true},
        {"exactly 2.5 cells is not blocked", 3.5f, false, true},
        {"exactly the attack range is in range", 4.0f, false, true},
        {"just past the attack range", 4.1f, false, false},
        {"beyond the defence line: seen, not attackable", 10.6f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AllyProbe* ally = SpawnAlly({0, 0.5f});
        EnemyProbe* enemy = SpawnEnemy({c.enemyX, 0.5f});
        Cast();
        EXPECT_NEAR(ally->combat->targetDistanceCellUnit(), c.enemyX - 1.0f, 1e-4f);
        EXPECT_EQ(ally->isEnemyInBlockedRange(), c.blocked);
        EXPECT_EQ(ally->isEnemyInAttackRange(), c.inAttackRange);
        // Range is not checked by this call alone: the enemy at 4.1 is 3.1 cells away, outside the
        // range of 3, and is still returned. Only the one at 10.6 is refused.
        EXPECT_EQ(ally->combat->GetNearestTargetInAttackRange() == enemy, c.enemyX < 10.0f);
        // Both leave the row before the next case, otherwise the next ray could meet a leftover.
        ally->DestroyCharacter(0);
        enemy->DestroyCharacter(0);
    }
}

TEST_F(RowBattle, NothingOnTheRowIsNoTarget) {
    AllyProbe* ally = SpawnAlly({0, 0.5f});
    Cast();
    // Infinity stands for no target, so a plain comparison with a range comes out false without a
    // special case.
    EXPECT_EQ(ally->combat->targetDistanceCellUnit(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(ally->isEnemyInBlockedRange());
    EXPECT_FALSE(ally->isEnemyInAttackRange());
    EXPECT_EQ(ally->combat->GetNearestTargetInAttackRange(), nullptr);
}

TEST_F(RowBattle, AStaleHitOnACorpseOrAPooledTargetIsNoTarget) {
    AllyProbe* ally = SpawnAlly({0, 0.5f});
    EnemyProbe* enemy = SpawnEnemy({3, 0.5f});
    Cast();
    ASSERT_EQ(ally->combat->GetNearestTargetInAttackRange(), enemy);
    EXPECT_EQ(enemy->combat->GetNearestTargetInAttackRange(), ally);
    // No frame runs after this, so the ally still holds the hit from the earlier cast. The answer
    // has to come from checking the target's state, not from a new ray.
    enemy->KillSelf();
    EXPECT_EQ(ally->combat->GetNearestTargetInAttackRange(), nullptr);
    EXPECT_EQ(enemy->combat->GetNearestTargetInAttackRange(), nullptr) << "a corpse attacks nobody";
    AttackInfo hit;
    hit.Damage = 10;
    EXPECT_EQ(ally->combat->AttackNearestTarget(hit), nullptr);
}

TEST_F(Battle, DefenceReducesHitsDownToOne) {
    struct Case {
        float defense;
        float damage;
        bool real;
        float lost;
    };
    // Defence 100 halves the hit (10 * 100 / 200 = 5) and 900 leaves 1. Real damage of 0.5 is
    // neither reduced nor raised to 1, and a negative defence adds nothing to the hit.
    const Case cases[] = {{0, 10, false, 10}, {100, 10, false, 5}, {900, 10, false, 1}, {900, 0.5f, true, 0.5f},
                          {-50, 10, false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defense);
        record = MakeRecord(100, c.defense);
        AllyProbe* a = SpawnAlly();
        AttackInfo hit;
        hit.Damage = c.damage;
        hit.IsRealDamage = c.real;
        a->combat->ReceiveDamage(hit);
        EXPECT_FLOAT_EQ(a->stats->LostHealth(), c.lost);
        a->DestroyCharacter(0);
    }
}

TEST_F(Battle, AHitToExactlyTheMaximumKillsAndASecondaryHitIsSilent) {
    AllyProbe* a = SpawnAlly();
    int received = 0;
    a->eventManager->OnReceiveDamage.Add([&](Characters::Common::Character*, float) { ++received; });
    AttackInfo hit;
    // 60 and then 40 add up to exactly the 100 health of the record, so the second hit tests the
    // boundary. Both are real damage, which keeps the sums exact.
    hit.Damage = 60;
    hit.IsRealDamage = true;
    hit.IsSecondaryDamage = true;
    a->combat->ReceiveDamage(hit);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(a->isDeath());
    hit.Damage = 40;
    hit.IsSecondaryDamage = false;
    a->combat->ReceiveDamage(hit);
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(a->isDeath());
}

// A hit whose own received-damage listener removes the victim (a transformation does) lands
// nowhere: the pooled object starts its next life unhurt.
TEST_F(Battle, AHitOnAVictimRemovedByItsOwnListenerIsNotCarriedIntoTheNextLife) {
    AllyProbe* a = SpawnAlly();
    // The pointer is captured by value and stays usable, because the character goes back to its
    // pool rather than being deleted.
    a->eventManager->OnReceiveDamage.Add([a](Characters::Common::Character*, float) { a->DestroyCharacter(0); });
    AttackInfo hit;
    hit.Damage = 30;
    a->combat->ReceiveDamage(hit);
    ASSERT_TRUE(a->IsInPool());
    AllyProbe* again = SpawnAlly();
    ASSERT_EQ(again, a);
    EXPECT_FLOAT_EQ(again->stats->LostHealth(), 0);
}

// The row ray is cast on every eleventh call, whatever the life: the counter runs on across spawns.
TEST_F(RowBattle, TheRowRayIsCastOnEveryEleventhCall) {
    AllyProbe* ally = SpawnAlly({0, 0.5f});
    EnemyProbe* enemy = SpawnEnemy({3, 0.5f});
    app.Step();  // the first frame: each side learns its opponents' layer
    std::vector<int> casts;
    float seen = ally->combat->targetDistanceCellUnit();
    for (int call = 0; call < 44; ++call) {
        // Shifting the enemy by 0.01 on each call gives each cast a new distance, so a changed
        // reading marks the call that cast.
        enemy->GetNode().SetPosition({3 + 0.01f * static_cast<float>(call), 0.5f, 0});
        ally->combat->UpdateRaycast();
        if (ally->combat->targetDistanceCellUnit() != seen) {
            casts.push_back(call);
            seen = ally->combat->targetDistanceCellUnit();
        }
    }
    ASSERT_EQ(casts.size(), 4u);
    for (size_t i = 1; i < casts.size(); ++i) EXPECT_EQ(casts[i] - casts[i - 1], 11);
    // Where the counter stood beforehand is left open; the first cast only has to fall within the
    // first eleven calls. 44 calls then hold four casts.
    EXPECT_LE(casts[0], 10);
}
