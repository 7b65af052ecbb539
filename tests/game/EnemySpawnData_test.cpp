// The authored wave-table format: defaults for what is left out, and broken entries rejected with
// file, wave and field while the rest of the table loads.
#include <gtest/gtest.h>

#include <algorithm>

#include "Commons/EnemySpawnData.h"
#include "log/Log.h"

using Commons::EnemySpawnData;

TEST(EnemySpawnData, DefaultsFillWhatIsLeftOutAndBrokenEntriesAreDropped) {
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    const auto j = nlohmann::json::parse(R"({"waves": [
        {"spawnEnemies": [{"id": "Cheems_E1"}, {"id": "Swordsman_E1", "level": 3, "min": 2, "max": 4,
                           "interval": 7, "probability": 0.5}]},
        {"delay": 2.5, "time": 40, "spawnEnemies": [{"id": "BuffDoge_E1", "probability": 1.5},
                                                    {"level": 2}, {"id": "Cheems_E1", "min": 3, "max": 2},
                                                    {"id": "Cheems_E1", "level": "high"}]},
        {"time": -1, "spawnEnemies": []}
    ]})");
    EnemySpawnData data;
    ASSERT_TRUE(EnemySpawnData::FromJson(j, data, "waves.json"));
    Engine::Log::SetEcho(true);
    // The table has three waves, but the last one carries a time of -1. A bad field of the wave
    // itself drops the whole wave, so two are left.
    ASSERT_EQ(data.waves.size(), 2u);

    const auto& w0 = data.waves[0];
    EXPECT_EQ(w0.delay, 0);
    EXPECT_EQ(w0.time, 100);
    ASSERT_EQ(w0.spawnEnemies.size(), 2u);
    // This entry gives nothing but an id, so the values checked on it are the format's defaults.
    // The entry after it sets its own values, which must survive.
    const auto& plain = w0.spawnEnemies[0];
    EXPECT_EQ(plain.id, "Cheems_E1");
    EXPECT_EQ(plain.level, 1);
    EXPECT_EQ(plain.min, 1);
    EXPECT_EQ(plain.max, 1);
    EXPECT_EQ(plain.interval, 5);
    EXPECT_EQ(plain.probability, 1);
    EXPECT_EQ(w0.spawnEnemies[1].level, 3);
    EXPECT_EQ(w0.spawnEnemies[1].max, 4);
    EXPECT_EQ(w0.spawnEnemies[1].probability, 0.5f);

    EXPECT_EQ(data.waves[1].delay, 2.5f);
    EXPECT_EQ(data.waves[1].time, 40);
    // The entries fail for different reasons: a probability of 1.5, no id, a max of 2 below a min
    // of 3, and text for a level. The wave's own fields are valid, so it stays with an empty list.
    EXPECT_TRUE(data.waves[1].spawnEnemies.empty()) << "each of its four entries is broken";
    // Waves and entries are numbered from 0 by their place in the authored text, so 'wave #1' is
    // the second wave, and entry numbers still count the dropped ones before them.
    EXPECT_TRUE(log.Contains("waves.json: record 'wave #1': field 'spawnEnemies[0].probability'"));
    EXPECT_TRUE(log.Contains("field 'spawnEnemies[1].id': missing"));
    EXPECT_TRUE(log.Contains("field 'spawnEnemies[2].max'"));
    EXPECT_TRUE(log.Contains("field 'spawnEnemies[3].level': expected an integer"));
    EXPECT_TRUE(log.Contains("record 'wave #2': field 'time'"));

    Engine::Log::SetEcho(false);
    // The key here is 'wave', not 'waves'. Without the list the load returns false, while the
    // broken entries above still gave true.
    EXPECT_FALSE(EnemySpawnData::FromJson(nlohmann::json::parse(R"({"wave": []})"), data, "bad.json"));
    Engine::Log::SetEcho(true);
    EXPECT_TRUE(log.Contains("bad.json: field 'waves'"));
}

TEST(EnemySpawnData, TheIdChoicesAreTheEnemyDefinitions) {
    const auto ids = EnemySpawnData::SpawnEnemy::GetEnemyIdList();
    for (const char* id : {"Swordsman_E1", "Cheems_E1", "BuffDoge_E1"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}
