#pragma once
#include <cstdint>

namespace Commons::Sounds {

// The three families callers address: a data set to play by name from, and the sounds to pause,
// resume or stop together.
enum class MixerType : int32_t { Music = 0, SFX = 1, Voice = 2 };

}  // namespace Commons::Sounds
