#pragma once
// What the audio system needs from a device: voices (one per source that has played), started
// from a clip at an offset, with gain, pitch and looping, and a per-frame update that reports
// where each voice is. The OpenAL backend implements it, and SoftwareAudioDevice does for the
// headless null device and the WAV writer.
#include <cstdint>

namespace Engine {

class Clip;

struct VoiceState {
    bool playing = false;   // started and not at its end (a paused voice counts as playing)
    double time = 0;        // position in clip seconds
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* Name() const = 0;
    // 0 when the device refuses (out of voices).
    virtual uint32_t CreateVoice() = 0;
    virtual void DestroyVoice(uint32_t voice) = 0;
    virtual void Start(uint32_t voice, const Clip& clip, double offset, bool loop, float pitch, float gain) = 0;
    virtual void Pause(uint32_t voice) = 0;
    virtual void Resume(uint32_t voice) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual void Seek(uint32_t voice, double seconds) = 0;
    virtual void SetGain(uint32_t voice, float gain) = 0;
    virtual void SetPitch(uint32_t voice, float pitch) = 0;
    virtual void SetLoop(uint32_t voice, bool loop) = 0;
    // Once per audio phase: the null device advances time, the OpenAL device refills streams.
    virtual void Update(double realDt) = 0;
    virtual VoiceState State(uint32_t voice) const = 0;
};

}  // namespace Engine
