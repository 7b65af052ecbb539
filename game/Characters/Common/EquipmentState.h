#pragma once

namespace Characters::Common {

// Where an equipment element currently is.
enum class EquipmentState : int {
    InInventory = 0,
    InHand = 1,
    InCharacter = 2,
    InDescription = 3,
    InHealthBar = 4,
};

}  // namespace Characters::Common
