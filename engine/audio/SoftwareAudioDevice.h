#pragma once
// The voice table of the devices that keep their voices in this process, the null device and the
// WAV writer: handles, play, pause, stop, seek, gain, pitch, loop and position, kept one way for
// both, so a silent run and a recorded one answer every query about a voice alike. What time does
// to the voices is each device's own Update: the null device only moves them on, the writer mixes
// them as it goes.
//
// A handle is a slot's index + 1 (0 is never a voice). It belongs to its voice until DestroyVoice,
// through stops and ends; the next CreateVoice then takes the lowest free slot again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/AudioDevice.h"

namespace Engine {

class SoftwareAudioDevice : public AudioDevice {
public:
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
    VoiceState State(uint32_t voice) const override;
    float Gain(uint32_t voice) const;  // 0 for a handle that is no voice
    size_t LiveVoices() const;

protected:
    // 0 means no limit; a limit lets tests exercise a device that refuses voices.
    explicit SoftwareAudioDevice(size_t maxVoices = 0) : _maxVoices(maxVoices) {}

    struct Voice {
        bool used = false;
        bool playing = false;
        bool paused = false;
        bool loop = false;
        bool fresh = false;   // started since the device's last Update
        const Clip* clip = nullptr;
        double time = 0;
        double length = 0;
        float pitch = 1;
        float gain = 1;

        // Moves the position on by `seconds` of clip time. At the end a looping voice wraps and
        // any other stops and rewinds; false once it has stopped.
        bool Advance(double seconds);
    };
    // Every slot, free ones included (their `used` is false), in handle order.
    std::vector<Voice>& Voices() { return _voices; }

private:
    Voice* Get(uint32_t voice);
    const Voice* Get(uint32_t voice) const;
    std::vector<Voice> _voices;
    size_t _maxVoices;
};

}  // namespace Engine
