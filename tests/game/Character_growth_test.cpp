/*
 * Checks that stats follow the growth curves loaded from the shipped asset, and that the level
 * doesn't survive a trip through the pool. One enemy object lives three times: once to fill the
 * pool, once to grow and once to show the reset.
 */
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "Characters/Common/StatsType.h"
#include "Commons/AnimationCurveData.h"
#include "assets/Assets.h"

using namespace CharacterTest;
using Characters::Common::StatsType;
using Commons::CureName;

// A character taken from its pool must grow with its level by the shipped growth curves: the waves
// give every enemy its wave's level.
TEST_F(Battle, APooledCharacterGrowsByTheShippedCurves) {
    auto curves = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    ASSERT_TRUE(curves);
    // The record's defaults of 0 and 1 would hide critical growth, since 0 times any factor stays
    // 0. They must change before the spawn that reads them.
    record.commonStats.critRate = 0.05f;
    record.commonStats.critMult = 1.5f;

    EnemyProbe* first = SpawnEnemy({3, 0});
    first->DestroyCharacter(0);
    // Capturing starts after the first life, so the log check covers only the reused object.
    Engine::LogCapture log;
    EnemyProbe* e = SpawnEnemy({3, 0});
    ASSERT_EQ(e, first) << "the same object, reused from its pool";
    e->stats->SetLevel(5, false);

    EXPECT_FALSE(log.Contains("没有成长曲线数据"));
    const float g20 = curves->Evaluate(CureName::Step18Growth20, 5);
    const float g3 = curves->Evaluate(CureName::Step18Growth3, 5);
    const float g2 = curves->Evaluate(CureName::Step18Growth2, 5);
    EXPECT_NEAR(g20, 0.8f, 1e-4f) << "the shipped curve: 0.2 per level";
    EXPECT_EQ(e->stats->Level(), 5);
    // With 0.8 growth at level 5, attack goes from 10 to 18 and health from 100 to 180.
    EXPECT_FLOAT_EQ(e->stats->AttackOrigin(), 10 * (1 + g20));
    EXPECT_FLOAT_EQ(e->stats->MaxHealth(), 100 * (1 + g20));
    EXPECT_FLOAT_EQ(e->stats->AttSpeed(), 1 * (1 + g3));
    EXPECT_FLOAT_EQ(e->stats->CritRate(), 0.05f * (1 + g3));
    EXPECT_FLOAT_EQ(e->stats->CritMult(), 1.5f * (1 + g2));
    EXPECT_FLOAT_EQ(e->stats->MoveSpeed(), 1) << "move speed never grows";

    // One more level, and back to level 1 with the next life.
    e->stats->LevelUp();
    EXPECT_FLOAT_EQ(e->stats->AttackOrigin(), 10 * (1 + curves->Evaluate(CureName::Step18Growth20, 6)));
    e->DestroyCharacter(0);
    EnemyProbe* again = SpawnEnemy({3, 0});
    EXPECT_EQ(again->stats->Level(), 1);
    EXPECT_FLOAT_EQ(again->stats->AttackOrigin(), 10);
}
