#pragma once
// The authored format for wave tables: waves, each with the enemies it sends. Nothing in the
// battle reads it yet — the battle's waves are written into EnemySpawnManager — but a table can be
// authored, loaded and checked against the enemy definitions already.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "assets/JsonField.h"

namespace Commons {

class EnemySpawnData {
public:
    struct SpawnEnemy {
        std::string id;  // an enemy character id (see GetEnemyIdList)
        int level = 1;
        int min = 1;
        int max = 1;
        int interval = 5;
        float probability = 1;

        // The character id of every enemy definition: the valid choices for `id`.
        static std::vector<std::string> GetEnemyIdList();
    };
    struct SpawnWave {
        float delay = 0;
        float time = 100;
        std::vector<SpawnEnemy> spawnEnemies;
    };

    std::vector<SpawnWave> waves;

    // {"waves": [{"delay": 0, "time": 100, "spawnEnemies": [{"id": "Cheems_E1", ...}]}]}. Missing
    // fields take their defaults; a malformed or out-of-range field rejects its enemy entry
    // (logged with file, wave and field) while the rest still loads. False only when the file holds
    // no wave list.
    static bool FromJson(const nlohmann::json& j, EnemySpawnData& out, std::string_view file);

    static constexpr const char* AssetPath = "SO/EnemySpawnData";
    static void FromJson(const Engine::JsonField& j, EnemySpawnData& out);
};

}  // namespace Commons
