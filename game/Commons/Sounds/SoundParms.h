#pragma once
#include "audio/Mixer.h"

namespace Commons::Sounds {

// How one play of a sound is set up by the sound manager.
struct SoundParms {
    Engine::AudioBus mixer = Engine::AudioBus::SFX;
    bool loop = false;
    bool randomPitch = false;
    bool autoRecycle = true;
    float volumeFactor = 1;
};

}  // namespace Commons::Sounds
