/*
 * Reads the shared card fields first, then the enemy's own, succeeding only if no new reader error
 * was counted.
 */
#include "Characters/Common/EnemyData.h"

#include "Core/ToolKits/JsonReader.h"

namespace Characters::Common {

bool EnemyData::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    int before = r.Errors();
    if (!CardData::ReadJson(j, r)) return false;
    r.Bool(j, "hasMet", hasMet, false);
    return r.Errors() == before;
}

}  // namespace Characters::Common
