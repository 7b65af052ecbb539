/*
 * Moves playing, unpaused voices on by real time times pitch; a fresh voice skips one update.
 */
#include "audio/NullAudioDevice.h"

namespace Engine {

void NullAudioDevice::Update(double realDt) {
    for (Voice& v : Voices()) {
        if (!v.used || !v.playing) continue;
        if (v.fresh) { v.fresh = false; continue; }
        if (v.paused) continue;
        v.Advance(realDt * double(v.pitch));
    }
}

}  // namespace Engine
