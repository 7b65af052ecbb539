#pragma once
#include "Items/Cards/ResistanceType.h"

namespace Items::Cards {

// One per-type resistance of a definition record, 0..1.
struct ResistanceList {
    ResistanceType type = ResistanceType::Restrain;
    float value = 0;
};

}  // namespace Items::Cards
