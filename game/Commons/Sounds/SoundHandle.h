#pragma once
// A reference to one play of a pooled sound. Sound objects are reused, so a plain reference kept
// after its play ended would reach whatever plays on that object next; a handle remembers the play
// it was issued for and reads as empty once that play has finished.
#include <cstdint>

#include "core/Core.h"

namespace Commons::Sounds {

class Sound;

class SoundHandle {
public:
    SoundHandle() = default;
    explicit SoundHandle(Sound* sound);  // the sound's current play

    // The sound while this play is on (playing, paused or fading), else null.
    Sound* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    Sound* operator->() const { return Get(); }
    uint32_t PlayId() const { return _playId; }
    void Reset() { _sound.Reset(); _playId = 0; }

    // Through a finished play these do nothing.
    void Stop(float fadeDuration) const;
    void Pause(float fadeDuration) const;
    void UnPause() const;

    bool operator==(const SoundHandle& o) const { return Get() == o.Get() && (!Get() || _playId == o._playId); }

private:
    Engine::Handle<Sound> _sound;
    uint32_t _playId = 0;
};

}  // namespace Commons::Sounds
