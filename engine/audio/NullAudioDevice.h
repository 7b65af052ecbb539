#pragma once
// A device without sound output for headless runs and tests: each voice keeps its position, which
// advances by the real frame time x pitch while it plays. It detects a clip's end and a loop's wrap
// the same way a device does, so everything above it behaves as with sound.
#include <cstddef>
#include <vector>

#include "audio/AudioDevice.h"

namespace Engine {

class NullAudioDevice final : public AudioDevice {
public:
    // 0 means no limit; a limit lets tests exercise a device that refuses voices.
    explicit NullAudioDevice(size_t maxVoices = 0) : _maxVoices(maxVoices) {}
    const char* Name() const override { return "null"; }
    uint32_t CreateVoice() override;
    void DestroyVoice(uint32_t voice) override;
    void Start(uint32_t voice, const Clip& clip, double offset, bool loop, float pitch, float gain) override;
    void Pause(uint32_t voice) override;
    void Resume(uint32_t voice) override;
    void Stop(uint32_t voice) override;
    void Seek(uint32_t voice, double seconds) override;
    void SetGain(uint32_t voice, float gain) override;
    void SetPitch(uint32_t voice, float pitch) override;
    void SetLoop(uint32_t voice, bool loop) override;
    void Update(double realDt) override;
    VoiceState State(uint32_t voice) const override;
    float Gain(uint32_t voice) const;
    size_t LiveVoices() const;

private:
    struct Voice {
        bool used = false;
        bool playing = false;
        bool paused = false;
        bool loop = false;
        bool fresh = false;   // started this frame: it starts advancing from the next phase
        double time = 0;
        double length = 0;
        float pitch = 1;
        float gain = 1;
    };
    Voice* Get(uint32_t voice);
    const Voice* Get(uint32_t voice) const;
    std::vector<Voice> _voices;
    size_t _maxVoices;
};

}  // namespace Engine
