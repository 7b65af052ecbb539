#pragma once
#include "Characters/Common/StatsModifier.h"

namespace Characters::Common {

// A modifier carried by a timed buff; buffs apply after plain modifiers and equipment.
class BuffModifier : public StatsModifier {
public:
    BuffModifier() {
        sourceType = ModifierSourceType::Buff;
        priority = 3;
    }

    float duration = 0;  // seconds the carrying buff lasts

    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);
};

}  // namespace Characters::Common
