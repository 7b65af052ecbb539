/*
 * Renders the voices into a float stereo buffer and appends it to a WAV file as 16-bit samples.
 * Update turns elapsed time into whole output frames, lets Mix add each audible voice to the
 * buffer and advance it, then clamps, converts and writes the sum. The header starts with a length
 * of zero, and Flush rewrites it from the count of frames written, both periodically and on
 * destruction.
 */
#include "audio/WavWriterAudioDevice.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "audio/Clip.h"

namespace Engine {

namespace {
constexpr int kChannels = 2;

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The canonical 44-byte header for `frames` stereo 16-bit frames.
void Header(uint8_t (&h)[44], uint64_t frames) {
    // Two channels of two bytes make 4 bytes a frame, so one second of 48000 frames is 192000
    // bytes.
    const uint32_t data = uint32_t(frames * kChannels * 2);
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, kChannels);
    PutU32(h + 24, WavWriterAudioDevice::kSampleRate);
    PutU32(h + 28, WavWriterAudioDevice::kSampleRate * kChannels * 2);
    PutU16(h + 32, kChannels * 2);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, data);
}
}  // namespace

WavWriterAudioDevice::WavWriterAudioDevice(std::string path) : _path(std::move(path)) {
    _file = std::fopen(_path.c_str(), "wb");
    if (!_file) {
        _error = std::strerror(errno);
        return;
    }
    uint8_t h[44];
    Header(h, 0);
    if (std::fwrite(h, 1, sizeof h, _file) != sizeof h) {
        _error = "cannot write the header";
        std::fclose(_file);
        _file = nullptr;
    }
}

WavWriterAudioDevice::~WavWriterAudioDevice() {
    if (!_file) return;
    Flush();
    std::fclose(_file);
}

void WavWriterAudioDevice::Flush() {
    if (!_file) return;
    uint8_t h[44];
    Header(h, _framesWritten);
    std::fflush(_file);
    // The end is remembered because rewriting the header moves the file position; without the seek
    // back, the next samples would overwrite the start of the sound.
    const long end = std::ftell(_file);
    std::fseek(_file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, _file);
    std::fseek(_file, end, SEEK_SET);
    std::fflush(_file);
    _framesAtFlush = _framesWritten;
}

void WavWriterAudioDevice::Mix(Voice& v, size_t frames) {
    const Clip& clip = *v.clip;
    const std::vector<int16_t>& s = clip.Samples();
    const int ch = clip.Channels();
    const size_t n = clip.Frames();
    const double rate = clip.SampleRate();
    // A 24000 Hz clip at pitch 1 moves half a source frame per output frame, and the blend below
    // fills the steps between.
    const double step = double(v.pitch) / kSampleRate;  // clip seconds per output frame
    const float g = v.gain / 32768.0f;
    for (size_t i = 0; i < frames; ++i) {
        const double pos = v.time * rate;
        size_t a = size_t(pos);
        if (a >= n) a = n - 1;
        size_t b = a + 1;
        // A looping voice blends its last frame into its first, so the seam has no jump; any other
        // holds its last frame.
        if (b >= n) b = v.loop ? 0 : a;
        const float f = float(pos - double(a));
        const float l = float(s[a * ch]) * (1 - f) + float(s[b * ch]) * f;
        const float r = ch == 2 ? float(s[a * ch + 1]) * (1 - f) + float(s[b * ch + 1]) * f : l;
        _mix[2 * i] += l * g;
        _mix[2 * i + 1] += r * g;
        if (!v.Advance(step)) return;
    }
}

void WavWriterAudioDevice::Update(double realDt) {
    // NaN is turned away here too; once added to _pending it would never leave.
    if (!(realDt > 0)) return;
    _pending += realDt * kSampleRate;
    const size_t frames = size_t(_pending);
    // A step of 0.0166 s owes 796.8 frames: 796 are rendered now and 0.8 is carried, so rounding
    // does not build up into drift.
    _pending -= double(frames);
    if (frames == 0) return;
    _mix.assign(frames * kChannels, 0.0f);
    for (Voice& v : Voices())
        if (v.used && v.playing && !v.paused && v.clip && v.clip->Frames() > 0) Mix(v, frames);
    // Checked only after mixing, so voices still advance and end when there is no file.
    if (!_file) return;
    _pcm.resize(_mix.size());
    for (size_t i = 0; i < _mix.size(); ++i) {
        const float x = _mix[i];
        const float a = std::fabs(x);
        if (a > _peak) _peak = a;
        if (a > 32767.0f / 32768.0f) ++_clipped;
        const float c = x > 1 ? 1 : (x < -1 ? -1 : x);
        _pcm[i] = int16_t(std::lrint(c * 32767.0f));
    }
    std::fwrite(_pcm.data(), sizeof(int16_t), _pcm.size(), _file);
    _framesWritten += frames;
    if (_framesWritten - _framesAtFlush >= uint64_t(kSampleRate)) Flush();
}

}  // namespace Engine
