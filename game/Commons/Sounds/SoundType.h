#pragma once
#include <cstdint>

namespace Commons::Sounds {

// What kind of sound a group is: its mixer group, concurrency limit and volume rules. The "Scene"
// kinds (4, 5, 6) are world sounds and follow the zoom-dependent scene volume.
enum class SoundType : int32_t {
    Null = 0,
    UI_SFX = 1,
    Music = 2,
    UI_Voice = 3,
    Scene_Voice = 4,
    Scene_SFX = 5,
    Scene_Env = 6,
};

constexpr bool IsSceneSound(SoundType t) {
    return t == SoundType::Scene_Voice || t == SoundType::Scene_SFX || t == SoundType::Scene_Env;
}

}  // namespace Commons::Sounds
