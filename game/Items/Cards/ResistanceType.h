#pragma once
#include <cstdint>

namespace Items::Cards {

// Kinds of resistance. Restrain (above 0.99 makes a character immune to being held) and Knockback
// are read by behaviour; the others are authored for display only.
enum class ResistanceType : int32_t {
    Restrain = 0,
    Knockback = 1,
    Fire = 2,
    Ice = 3,
    Physical = 4,
    Poison = 5,
};

}  // namespace Items::Cards
