#pragma once
// One change to one stat. Modifiers are shared by reference: the same object can be merged into
// several characters (a buff card's modifiers go to a whole side) and is split out again by
// identity, never by equal values.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Characters/Common/ModifierOperation.h"
#include "Characters/Common/ModifierSourceType.h"
#include "Characters/Common/StatsType.h"

namespace Core::ToolKits {
class JsonReader;
}

namespace Characters::Common {

class StatsModifier {
public:
    StatsModifier() = default;
    StatsModifier(const StatsModifier&) = default;
    StatsModifier& operator=(const StatsModifier&) = default;
    virtual ~StatsModifier() = default;

    std::string statsName{StatsType::Attack};
    float value = 0;
    ModifierOperation operation = ModifierOperation::Add;
    ModifierSourceType sourceType = ModifierSourceType::Talent;
    int priority = 0;  // lower priorities apply first

    // Reads the authored fields; absent ones keep this object's defaults. The stat key must be one
    // of the twelve keys. Returns false (logged through the reader) on a broken field.
    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);
};

using StatsModifierPtr = std::shared_ptr<const StatsModifier>;

}  // namespace Characters::Common
