#pragma once
#include "Items/Cards/CardData.h"

namespace Characters::Common {

// The definition record of an enemy.
class EnemyData : public Items::Cards::CardData {
public:
    bool hasMet = false;  // authoring flag

    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);
};

}  // namespace Characters::Common
