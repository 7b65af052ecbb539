#pragma once
// A decoded sound: interleaved 16-bit PCM, mono or stereo. Clips are immutable once made and live
// for the run; code that needs to tell clips apart compares their addresses.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class Clip {
public:
    // Clips longer than this are streamed to the device through a few small buffers instead of
    // one buffer holding the whole sound (music tracks).
    static constexpr float kStreamThresholdSeconds = 8.0f;

    Clip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    size_t Frames() const { return _channels > 0 ? _samples.size() / size_t(_channels) : 0; }
    const std::vector<int16_t>& Samples() const { return _samples; }
    float Length() const { return _sampleRate > 0 ? float(double(Frames()) / _sampleRate) : 0.0f; }
    double LengthExact() const { return _sampleRate > 0 ? double(Frames()) / _sampleRate : 0.0; }
    bool Stream() const { return _stream; }
    void SetStream(bool stream) { _stream = stream; }

    // Decoders. On failure they return null and put the reason in `error`; they never throw.
    // WAV: RIFF/WAVE with a 16-bit PCM "fmt " chunk (also WAVE_FORMAT_EXTENSIBLE), 1 or 2 channels.
    static std::shared_ptr<Clip> DecodeWav(std::string name, std::span<const uint8_t> bytes, std::string& error);
    // Ogg Vorbis, decoded whole at load (mono or stereo; more channels are refused).
    static std::shared_ptr<Clip> DecodeOgg(std::string name, std::span<const uint8_t> bytes, std::string& error);

    // Writes a canonical 16-bit PCM WAV (used by the sound tools and tests).
    static std::vector<uint8_t> EncodeWav(int sampleRate, int channels, std::span<const int16_t> samples);

private:
    std::string _name;
    int _sampleRate = 0;
    int _channels = 0;
    std::vector<int16_t> _samples;
    bool _stream = false;
};

}  // namespace Engine
