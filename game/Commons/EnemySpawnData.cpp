/*
 * Turns a JSON wave table into waves of enemy entries, dropping what is unusable and keeping the
 * rest. Each wave gets its own reader, which labels errors with the file and wave index. The
 * timing is checked first, then each enemy entry on its own. GetEnemyIdList separately lists the
 * ids of the enemy definitions; loading does not compare entries with it.
 */
#include "Commons/EnemySpawnData.h"

#include "Characters/Common/EnemyDataList.h"
#include "Core/ToolKits/JsonReader.h"
#include "Core/ToolKits/Log.h"
#include "assets/Assets.h"

namespace Commons {

std::vector<std::string> EnemySpawnData::SpawnEnemy::GetEnemyIdList() {
    using Characters::Common::EnemyDataList;
    std::vector<std::string> ids;
    auto list = Engine::Assets::Get<EnemyDataList>(EnemyDataList::AssetPath);
    // An enemy list that cannot be loaded gives no ids rather than an error.
    if (!list) return ids;
    for (const auto& e : list->List()) ids.push_back(e.charId);
    return ids;
}

bool EnemySpawnData::FromJson(const nlohmann::json& j, EnemySpawnData& out, std::string_view file) {
    // Cleared before the checks, so a failed load leaves no waves from an earlier one.
    out.waves.clear();
    const nlohmann::json* list = nullptr;
    if (j.is_object()) {
        auto it = j.find("waves");
        if (it != j.end() && it->is_array()) list = &*it;
    }
    if (!list) {
        Core::ToolKits::Log::Error("{}: field 'waves': missing or not an array", file);
        return false;
    }
    for (size_t w = 0; w < list->size(); ++w) {
        const nlohmann::json& item = list->at(w);
        Core::ToolKits::JsonReader reader(std::string(file), "wave #" + std::to_string(w));
        SpawnWave wave;
        if (!item.is_object()) {
            reader.Fail("", "not an object");
            continue;
        }
        // The range is checked only when a value was read; an absent field keeps the struct's
        // default, here 0 for delay and 100 for time.
        if (reader.Float(item, "delay", wave.delay, false)) reader.RequireRange("delay", wave.delay, 0, 1e6f);
        if (reader.Float(item, "time", wave.time, false)) reader.RequireRange("time", wave.time, 0, 1e6f);
        if (reader.Failed()) continue;  // the wave's timing is unusable
        if (const nlohmann::json* enemies = reader.Array(item, "spawnEnemies")) {
            for (size_t e = 0; e < enemies->size(); ++e) {
                const nlohmann::json& entry = enemies->at(e);
                // Without this, one bad entry would leave the reader failed and every later entry
                // of the wave would be rejected too.
                reader.ClearErrors();
                Core::ToolKits::JsonReader::Scope scope(reader, "spawnEnemies[" + std::to_string(e) + "]");
                SpawnEnemy enemy;
                if (!entry.is_object()) {
                    reader.Fail("", "not an object");
                    continue;
                }
                if (reader.String(entry, "id", enemy.id) && enemy.id.empty()) reader.Fail("id", "empty");
                if (reader.Int(entry, "level", enemy.level, false)) reader.RequireRange("level", float(enemy.level), 1, 18);
                if (reader.Int(entry, "min", enemy.min, false)) reader.RequireRange("min", float(enemy.min), 0, 1000);
                if (reader.Int(entry, "max", enemy.max, false)) reader.RequireRange("max", float(enemy.max), 0, 1000);
                if (reader.Int(entry, "interval", enemy.interval, false))
                    reader.RequireRange("interval", float(enemy.interval), 0, 1000000);
                if (reader.Float(entry, "probability", enemy.probability, false))
                    reader.RequireRange("probability", enemy.probability, 0, 1);
                // Defaults take part in this check: an entry with "min": 3 and no "max" keeps max
                // at 1 and is rejected.
                if (!reader.Failed() && enemy.min > enemy.max) reader.Fail("max", "smaller than min");
                if (reader.Failed()) continue;
                wave.spawnEnemies.push_back(std::move(enemy));
            }
        }
        // A wave is kept even when none of its enemies survived. Skipped waves close up, so an
        // index in waves can be lower than the number in the log.
        out.waves.push_back(std::move(wave));
    }
    return true;
}

void EnemySpawnData::FromJson(const Engine::JsonField& j, EnemySpawnData& out) {
    // A field with no raw JSON is read as null, which takes the same missing 'waves' error path.
    static const nlohmann::json none;
    FromJson(j.Raw() ? *j.Raw() : none, out, j.File());
}

}  // namespace Commons
