/*
 * Spawns enemies and allies on the fixture's board and checks what they are, where they stand and
 * what happens when the request is bad. An enemy request resolves an id to a record, then a row or
 * point to a position, and takes an object from the pool; an ally request goes from a record and a
 * cell to its template. A request that cannot be met returns null and writes to the log. Spawned
 * enemies are mostly handed back with DestroyCharacter(0), so later spawns can reuse them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Common::Enemy;
using Commons::Tools::SpawnFactory;
using UI::CellManager;

TEST_F(Field, EnemiesAreFoundByTheirExactId) {
    struct Case {
        const char* id;
        const char* spawned;  // none: nothing spawned
    };
    const Case cases[] = {
        {"Cheems_E1", "Cheems_E1"},
        {"Swordsman_E1", "Swordsman_E1"},  // its own record on the borrowed Cheems figure
        {"BuffDoge_E1", "BuffDoge_E1"},
        {"cheems_e1", nullptr},
        {"Nobody_E1", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Engine::LogCapture log;
        Enemy* e = SpawnFactory::SpawnEnemyInRow(3, c.id);
        if (!c.spawned) {
            // The log message starts with the id itself, so an empty id is still reported, with
            // nothing before the first space.
            EXPECT_EQ(e, nullptr);
            EXPECT_TRUE(log.Contains(std::string(c.id) + " is not found in enemyDataSO"));
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->charId, c.spawned);
        EXPECT_EQ(e->enemyData(), SpawnFactory::FindEnemy(c.spawned));
        EXPECT_EQ(e->Row(), 3);
        EXPECT_EQ(e->GetNode().Position().xy(), Enemy::EnemySpawnPosList[3].xy());
        EXPECT_EQ(e->GetNode().Parent(), pools->enemyUnits.Get());
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
        e->DestroyCharacter(0);
    }
    Engine::LogCapture log;
    // Rows run from 0 to 5, so 6 is the first value past the end. The id is valid, which leaves
    // the row as the reason for the refusal.
    EXPECT_EQ(SpawnFactory::SpawnEnemyInRow(6, "Cheems_E1"), nullptr) << "a row off the board spawns nothing";
    EXPECT_GT(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(Field, RandomPicksTheDefinitionAndThenTheRowFromTheGenerator) {
    // Two pooled objects, so the spawns below make no new ones (creation draws a depth jitter).
    Enemy* warm[2] = {SpawnFactory::SpawnEnemyInRow(0, "Cheems_E1"), SpawnFactory::SpawnEnemyInRow(0, "Cheems_E1")};
    // Both are destroyed only after both were spawned. Returning the first one earlier would let
    // the second spawn reuse it, and the pool would hold one object instead of two.
    for (Enemy* e : warm) e->DestroyCharacter(0);
    // Three enemies in the list: a draw of 0.5 is the second, 0.99 the third; six rows: 0.9 is row 5.
    // A Cheems draws once more at spawn (whether it may transform): 0.99, not marked.
    Engine::Random::Install(Engine::Random::Scripted{0.5f, 0.9f, 0.99f, 0.99f, 0.0f, 0.99f});
    // Uses three draws: 0.5 * 3 is 1.5, index 1; 0.9 * 6 is 5.4, row 5; the third is the spawn's
    // own draw. The next enemy then starts at 0.99 (2.97, index 2) and 0.0 (row 0).
    Enemy* a = SpawnFactory::SpawnEnemyInRandomRow("Random");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->charId, game->enemyDataSO->Item(1).charId);
    EXPECT_EQ(a->Row(), 5);
    Enemy* b = SpawnFactory::SpawnEnemyInRandomRow("Random");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->charId, game->enemyDataSO->Item(2).charId);
    EXPECT_EQ(b->Row(), 0);
    Engine::Random::Uninstall();

    // Over many draws every row comes up.
    std::set<int> rows;
    // With even draws, the chance that 60 spawns miss some row is about one in ten thousand.
    for (int i = 0; i < 60; ++i) {
        Enemy* e = SpawnFactory::SpawnEnemyInRandomRow("Cheems_E1");
        ASSERT_NE(e, nullptr);
        rows.insert(e->Row());
        e->DestroyCharacter(0);
    }
    EXPECT_EQ(rows.size(), 6u);
}

TEST_F(Field, AnEnemyAtAPointKeepsItsXOnItsRowsLineAndRandomThereMeansTheSecond) {
    struct Case {
        Engine::Vec2 at;
        int row;
    };
    // Rows count downwards from the top, so y 2.5 is row 0 and -0.3 is row 2; -9 lies below the
    // board and is held to row 5. The x is kept, while y snaps to the row's standing line.
    for (const Case c : {Case{{3, -0.3f}, 2}, Case{{-4, 2.5f}, 0}, Case{{8, -9}, 5}, Case{{0.5f, 1.4f}, 1}}) {
        SCOPED_TRACE(c.row);
        Enemy* e = SpawnFactory::SpawnEnemyInPosition(c.at, "Random");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->charId, game->enemyDataSO->Item(1).charId);
        EXPECT_EQ(e->Row(), c.row);
        EXPECT_FLOAT_EQ(e->position2D().x, c.at.x);
        EXPECT_FLOAT_EQ(e->position2D().y, UI::Cell::StandingLineY(c.row));
        e->DestroyCharacter(0);
    }
    Engine::LogCapture log;
    EXPECT_EQ(SpawnFactory::SpawnEnemyInPosition({1, 1}, "Missing_E1"), nullptr);
    EXPECT_TRUE(log.Contains("Missing_E1 is not found in enemyDataSO"));
}

TEST_F(Field, AnAllyComesFromItsTemplateOntoTheCellAndABadTemplateSpawnsNothing) {
    // A copy, so changing the template path below leaves the shared list alone. The ally keeps a
    // pointer to this very record, so the record must outlive its use.
    Characters::Common::AllyData record = game->allyDataSO->Item(0);
    UI::Cell* cell = CellManager::GetCell(0, 7);
    Characters::Common::Ally* ally = SpawnFactory::SpawnAlly(record, *cell);
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(cell->allyOwner.Get(), ally);
    EXPECT_EQ(ally->allyData(), &record);
    EXPECT_EQ(ally->currentCell.Get(), cell);
    EXPECT_EQ(ally->GetNode().Parent(), pools->allyUnits.Get());

    // A definition whose template is missing, or is an enemy's.
    for (const char* path : {"Prefabs/Characters/Nobody_A1", "Prefabs/Characters/Cheems_E1"}) {
        SCOPED_TRACE(path);
        Engine::LogCapture log;
        record.characterTemplate = path;
        // A different cell from the one already taken, so its empty owner shows that the failed
        // spawn claimed nothing.
        UI::Cell* other = CellManager::GetCell(1, 7);
        EXPECT_EQ(SpawnFactory::SpawnAlly(record, *other), nullptr);
        EXPECT_FALSE(other->allyOwner);
        EXPECT_GT(log.Count(Engine::LogLevel::Error), 0);
        EXPECT_TRUE(pools->ActiveEnemies().empty()) << "a wrong-side object goes straight back";
    }
}
