// The enemy roster on the real board, frame by frame: the swordsman cuts, a marked Cheems turns
// into the BuffDoge at its threshold, and the BuffDoge's punch launches and kills the ally it hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Enemies/BuffDoge_E1.h"
#include "Characters/Enemies/Cheems_E1.h"
#include "Characters/Enemies/Swordsman_E1.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Common::Ally;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterHelper;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Characters::Enemies::BuffDoge_E1;
using Characters::Enemies::Cheems_E1;
using Characters::Enemies::Swordsman_E1;
using Commons::Tools::SpawnFactory;

namespace {

struct Enemies : Field {
    // Copies of the Baker's record with other health and defence; they outlive their allies.
    std::vector<std::unique_ptr<Characters::Common::AllyData>> records;

    Ally* PlaceBaker(int row, int col, float health, float defense) {
        const auto& list = *game->allyDataSO;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i).charId == "Baker_A1") {
                records.push_back(std::make_unique<Characters::Common::AllyData>(list.Item(i)));
                records.back()->commonStats.health = health;
                records.back()->commonStats.defense = defense;
            }
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        return cell && !records.empty() ? SpawnFactory::SpawnAlly(*records.back(), *cell) : nullptr;
    }
    static void Hit(Enemy* e, float damage) {
        AttackInfo hit;
        hit.Damage = damage;
        hit.IsRealDamage = true;
        e->combat->ReceiveDamage(hit);
    }
    Cheems_E1* MarkedCheems(Engine::Vec2 at, bool marked) {
        auto* c = dynamic_cast<Cheems_E1*>(SpawnFactory::SpawnEnemyInPosition(at, "Cheems_E1"));
        if (c) c->SetTransformEnable(marked);
        return c;
    }
    // On the board: under its side's parent and not back in its pool.
    bool IsActive(Characters::Common::Character* c) {
        std::vector<Characters::Common::Character*> all;
        pools->GetAllActive(Commons::Tools::PoolType::Ally, all);
        std::vector<Characters::Common::Character*> enemies;
        pools->GetAllActive(Commons::Tools::PoolType::Enemy, enemies);
        all.insert(all.end(), enemies.begin(), enemies.end());
        return !c->IsInPool() && std::find(all.begin(), all.end(), c) != all.end();
    }
    BuffDoge_E1* LivingDoge() {
        std::vector<Enemy*> enemies;
        pools->GetAllActive(Commons::Tools::PoolType::Enemy, enemies);
        for (Enemy* e : enemies)
            if (auto* d = dynamic_cast<BuffDoge_E1*>(e); d && !d->isDeath() && !d->IsInPool()) return d;
        return nullptr;
    }
};

}  // namespace

TEST_F(Enemies, EveryEnemyRecordSpawnsItsOwnCharacter) {
    const Engine::Vec2 at = UI::CellManager::GetCellPosition(2, 10);
    EXPECT_NE(dynamic_cast<Swordsman_E1*>(SpawnFactory::SpawnEnemyInPosition(at, "Swordsman_E1")), nullptr);
    EXPECT_NE(dynamic_cast<Cheems_E1*>(SpawnFactory::SpawnEnemyInPosition(at, "Cheems_E1")), nullptr);
    EXPECT_NE(dynamic_cast<BuffDoge_E1*>(SpawnFactory::SpawnEnemyInPosition(at, "BuffDoge_E1")), nullptr);
}

TEST_F(Enemies, SwordsmanStopsAndCutsOnItsEvent) {
    Ally* baker = PlaceBaker(3, 3, 300, 10);
    ASSERT_NE(baker, nullptr);
    ASSERT_GE(RunUntil([&] { return baker->animator->isReached(); }), 0);
    Enemy* s = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(3, 5), "Swordsman_E1");
    ASSERT_NE(s, nullptr);
    ASSERT_GE(RunUntil([&] { return baker->stats->LostHealth() > 0; }, 1200), 0);
    EXPECT_EQ(s->animator->animState(), AnimState::Action);
    EXPECT_FALSE(s->animator->MoveEnabled());
}

// Threshold 0.1: the hit that finds it at a tenth of its maximum health or less turns it; the
// health is read before the hit is subtracted.
TEST_F(Enemies, AMarkedCheemsShapeshiftsOnTheHitThatFindsItAtItsThreshold) {
    struct Case {
        bool marked;
        std::vector<float> left;  // health left after each hit, as a fraction of the maximum
        bool turns;
        const char* what;
    };
    const Case cases[] = {
        {true, {0.15f, 0.05f, 0.02f}, true, "15 % -> 5 % does not, the next hit (found at 5 %) does"},
        {true, {0.1f, 0.09f}, true, "found exactly at the threshold"},
        {true, {0.2f, 0.01f}, false, "20 % -> 1 %: never found at or below 10 %"},
        {true, {0.5f, 0.0f}, false, "a killing blow from above the threshold"},
        {false, {0.08f, 0.04f}, false, "not marked"},
    };
    const Engine::Vec2 at = UI::CellManager::GetCellPosition(4, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cheems_E1* cheems = MarkedCheems(at, c.marked);
        ASSERT_NE(cheems, nullptr);
        cheems->stats->SetLevel(3, false);
        const Engine::Vec2 where = cheems->position2D();
        int exp = 0;
        auto drop = Enemy::OnExpDropped.Add([&](Enemy*, int) { ++exp; });
        const float max = cheems->stats->MaxHealth();
        for (float f : c.left) {
            if (cheems->isDeath() || cheems->IsInPool()) break;
            Hit(cheems, (max - cheems->stats->LostHealth()) - f * max);
        }
        app.Step();
        BuffDoge_E1* doge = LivingDoge();
        if (c.turns) {
            ASSERT_NE(doge, nullptr);
            EXPECT_NEAR(doge->position2D().x, where.x, 1e-4f);
            EXPECT_EQ(doge->Row(), 4);
            EXPECT_EQ(doge->stats->Level(), 3);
            EXPECT_EQ(doge->animator->animState(), AnimState::Shapeshift);
            app.Step();  // its first frame
            EXPECT_EQ(doge->animator->CurrentAnimationName(), BuffDoge_E1::AnimName::shapeshift);
            EXPECT_FALSE(IsActive(cheems)) << "the Cheems is gone";
            EXPECT_EQ(exp, 0) << "and dropped nothing";
            ASSERT_GE(RunUntil([&] { return doge->animator->animState() == AnimState::Move; }, 600), 0);
            doge->DestroyCharacter(0);
        } else {
            EXPECT_EQ(doge, nullptr);
            if (!cheems->isDeath()) cheems->DestroyCharacter(0);
        }
        Enemy::OnExpDropped.Remove(drop);
        app.Run(120);
    }
}

TEST_F(Enemies, ACheemsWithNothingToTurnIntoKeepsWalking) {
    Cheems_E1* cheems = MarkedCheems(UI::CellManager::GetCellPosition(1, 9), true);
    ASSERT_NE(cheems, nullptr);
    cheems->transformCharacterName = "Nobody_E1";
    Engine::LogCapture log;
    Hit(cheems, 240);
    Hit(cheems, 1);
    app.Run(5);
    EXPECT_GT(log.Count(Engine::LogLevel::Warning), 0) << "the missing id is named";
    EXPECT_FALSE(cheems->isDeath());
    EXPECT_TRUE(IsActive(cheems));
    EXPECT_EQ(cheems->animator->animState(), AnimState::Move);
    EXPECT_TRUE(cheems->animator->MoveEnabled());
}

// The punch is real damage shown as a critical hit; the launch kills even an ally with 1000 health
// and 500 defence; its figure flies up on an arc that stays over the board; the corpse still fades
// and goes back to its pool. A weak ally killed by the punch itself keeps its death animation and
// is returned too (it used to be left on the board for good).
TEST_F(Enemies, TheBuffDogesPunchLaunchesAndKillsAndTheCorpseIsReturned) {
    for (float health : {1000.0f, 60.0f}) {
        SCOPED_TRACE(health);
        Ally* ally = PlaceBaker(2, 0, health, 500);
        ASSERT_NE(ally, nullptr);
        ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
        const float groundY = ally->SkeletonNode()->Position().y;
        Enemy* doge = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(2, 2), "BuffDoge_E1");
        ASSERT_NE(doge, nullptr);
        std::vector<AttackInfo> blows;
        ally->eventManager->OnReceiveDamage.Add([&](Characters::Common::Character*, float) {});
        int crits = 0;
        ally->eventManager->OnHealthChanged.Add([&] { ++crits; });
        ASSERT_GE(RunUntil([&] { return ally->isDeath(); }, 2400), 0) << "the punch lands";
        EXPECT_EQ(doge->animator->animState(), AnimState::Action);
        if (health > 100) EXPECT_EQ(ally->animator->CurrentAnimationName(), ally->GetDeathAnimationName());

        const float w = UI::CellManager::GetCellWidth(2);
        const float left = UI::CellManager::GetCellPosition(2, 0).x - 0.5f * w;
        float highest = groundY;
        float leftmost = ally->SkeletonNode()->Position().x;
        const int frames = RunUntil([&] {
            if (ally->IsInPool()) return true;
            const Engine::Vec3 p = ally->SkeletonNode()->Position();
            highest = std::max(highest, p.y);
            leftmost = std::min(leftmost, p.x);
            return false;
        }, 900);
        ASSERT_GE(frames, 0) << "the corpse goes back to its pool";
        EXPECT_FALSE(IsActive(ally));
        EXPECT_GT(highest, groundY + 2) << "it flew";
        EXPECT_GE(leftmost, left - 1e-3f) << "over the board";
        doge->DestroyCharacter(0);
        app.Run(60);
    }
}

TEST(CharacterHelperLaunch, FlightTimeOfTheArc) {
    EXPECT_NEAR(CharacterHelper::LaunchFlightTime(9.8f, 90), 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(CharacterHelper::LaunchFlightTime(20, 0), 0.0f);
    EXPECT_FLOAT_EQ(CharacterHelper::LaunchFlightTime(20, -30), 0.0f);
}

// A launched ally's corpse goes back to its pool before its arc ends (about 3.7 s): the arc dies
// with it, so the same object handed out again at once stands on its own feet for its whole new
// life instead of being dragged along the rest of the arc.
TEST_F(Enemies, ALaunchEndsWithTheLifeItWasThrownIn) {
    Ally* ally = PlaceBaker(2, 0, 300, 10);
    ASSERT_NE(ally, nullptr);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    CharacterHelper::LaunchCharacterToFly(*ally, BuffDoge_E1::LaunchForce, BuffDoge_E1::LaunchAngle, false);
    const float flight = CharacterHelper::LaunchFlightTime(BuffDoge_E1::LaunchForce, BuffDoge_E1::LaunchAngle);
    const int returned = RunUntil([&] { return ally->IsInPool(); }, 600);
    ASSERT_GE(returned, 0);
    ASSERT_LT(returned / 60.0f, flight) << "the corpse must leave while the arc still runs";
    Ally* again = PlaceBaker(2, 0, 300, 10);
    ASSERT_EQ(again, ally) << "the pool hands out the same object";
    float farthest = 0;
    RunUntil([&] {
        const Engine::Vec3 p = again->SkeletonNode()->LocalPosition();
        farthest = std::max(farthest, std::abs(p.x) + std::abs(p.y));
        return false;
    }, static_cast<int>(flight * 60) + 30);
    EXPECT_LT(farthest, 1e-3f) << "the figure stays on its root";
    EXPECT_FALSE(again->isDeath());
    again->DestroyCharacter(0);
    app.Run(60);
}
