#pragma once
#include "Characters/Common/StatsModifier.h"

namespace Characters::Common {

// Equipment adds fractions of the base value by default and applies after plain modifiers.
class EquipmentModifier : public StatsModifier {
public:
    EquipmentModifier() {
        priority = 1;
        operation = ModifierOperation::BaseMultIncrease;
        sourceType = ModifierSourceType::Equipment;
    }
};

}  // namespace Characters::Common
