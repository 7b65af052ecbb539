#pragma once
// One playing channel: a clip with volume (0..1), pitch, looping and an output bus. Sources are
// plain objects (a sound component owns one); copying one copies its settings, not its play.
// Play state is refreshed in the audio phase: a non-looping source that reaches its end reports
// IsPlaying() false from that phase on.
#include <cstdint>

#include "audio/Mixer.h"

namespace Engine {

class Clip;

class SoundSource {
public:
    SoundSource();
    SoundSource(const SoundSource& other);
    SoundSource& operator=(const SoundSource& other);
    ~SoundSource();

    const Clip* GetClip() const { return _clip; }
    // Changing the clip stops the current play.
    void SetClip(const Clip* clip);
    float Volume() const { return _volume; }
    void SetVolume(float volume);          // clamped to 0..1
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);            // > 0; non-positive or NaN is refused with a warning
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    AudioBus Bus() const { return _bus; }
    void SetBus(AudioBus bus);

    // Starts from the beginning (or from a time set while stopped). Counts every call, even one
    // that finds no clip or is refused by the device.
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void SetTime(double seconds);

    double Time() const { return _time; }
    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    uint32_t PlayCount() const { return _playCount; }
    // Volume x the bus chain, as last computed (on Play and in the audio phase).
    float EffectiveGain() const { return _effectiveGain; }

private:
    friend struct AudioSystemAccess;
    enum class State { Stopped, Playing, Paused };
    float ComputeGain() const;
    void ReleaseVoice();

    const Clip* _clip = nullptr;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    AudioBus _bus = AudioBus::SFX;

    State _state = State::Stopped;
    double _time = 0;
    double _startOffset = 0;   // SetTime while stopped applies to the next Play
    uint32_t _playCount = 0;
    uint32_t _voice = 0;
    float _effectiveGain = 0;
    bool _gainDirty = true;
    size_t _registryIndex = 0;
};

}  // namespace Engine
