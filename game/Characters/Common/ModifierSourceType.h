#pragma once
#include <cstdint>

namespace Characters::Common {

// Where a modifier comes from. Recorded for display and debugging; the merge order ignores it.
enum class ModifierSourceType : int32_t {
    Talent = 0,
    Equipment = 1,
    Skill = 2,
    Buff = 3,
    Global = 4,
};

}  // namespace Characters::Common
