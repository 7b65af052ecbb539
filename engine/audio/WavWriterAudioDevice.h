#pragma once
// A device that mixes every voice in software and writes the mix to a 16-bit stereo WAV file, in
// step with the frame loop: each audio phase renders exactly the frame's time. A headless run (or
// a windowed one with a fixed step) therefore records the game's sound on the game's own clock,
// however slowly the frames are computed, and the same run always writes the same file.
//
// The voices live in the table it shares with the null device (the same handles, the same answers),
// so everything above the device plays as with a sound card. A voice sounds from the phase it is
// started in (the null device holds it still for that phase), so the writer reports its end one
// phase sooner than the null device would. Mono clips sound in both channels at their gain;
// samples are resampled linearly by pitch and rate. The sum is clamped to 16 bits: the number of
// clamped samples and the loudest sum are kept, so a recording can tell whether the mix clipped.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/SoftwareAudioDevice.h"

namespace Engine {

class WavWriterAudioDevice final : public SoftwareAudioDevice {
public:
    static constexpr int kSampleRate = 48000;

    // Opens (truncates) the file. Check Ok(): a file that cannot be written leaves the device
    // silent, like the null device, and Error() says why.
    explicit WavWriterAudioDevice(std::string path);
    ~WavWriterAudioDevice() override;

    bool Ok() const { return _file != nullptr; }
    const std::string& Error() const { return _error; }
    const std::string& Path() const { return _path; }

    const char* Name() const override { return "wav-writer"; }
    void Update(double realDt) override;

    // What has been written so far.
    double SecondsWritten() const { return double(_framesWritten) / kSampleRate; }
    uint64_t ClippedSamples() const { return _clipped; }
    float PeakSum() const { return _peak; }  // loudest mixed sample before clamping (1 = full scale)

    // Writes the file's sizes so far; the file stays a valid WAV between calls. Called every
    // second of sound and on destruction.
    void Flush();

private:
    void Mix(Voice& v, size_t frames);

    std::string _path, _error;
    std::FILE* _file = nullptr;
    std::vector<float> _mix;        // interleaved stereo of the frame being rendered
    std::vector<int16_t> _pcm;
    double _pending = 0;            // frames owed to the file (the fraction carried between calls)
    uint64_t _framesWritten = 0, _framesAtFlush = 0;
    uint64_t _clipped = 0;
    float _peak = 0;
};

}  // namespace Engine
