#pragma once
#include <cstdint>

namespace Commons::Sounds {

// RandomOne plays one entry picked uniformly; Queue plays every entry one after another.
enum class PlayType : int32_t { RandomOne = 0, Queue = 1 };

}  // namespace Commons::Sounds
