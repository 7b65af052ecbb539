#pragma once
#include <cstdint>

namespace Characters::Common {

// Which side a unit fights for.
enum class CharacterType : int32_t {
    Ally = 0,
    Enemy = 1,
    Neutral = 2,
};

}  // namespace Characters::Common
