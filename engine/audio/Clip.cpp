#include "audio/Clip.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

// The Vorbis decoder is compiled into this one translation unit only, from the copy kept with the
// engine (with fixes for broken files).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
#define STB_VORBIS_NO_STDIO
#include "audio/vorbis/stb_vorbis.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef L
#undef C
#undef R

namespace Engine {

Clip::Clip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _channels(channels), _samples(std::move(samples)) {
    _stream = Length() > kStreamThresholdSeconds;
}

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& o, uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i))); }
void Put16(std::vector<uint8_t>& o, uint16_t v) { o.push_back(uint8_t(v)); o.push_back(uint8_t(v >> 8)); }
}  // namespace

std::shared_ptr<Clip> Clip::DecodeWav(std::string name, std::span<const uint8_t> bytes, std::string& error) {
    const uint8_t* d = bytes.data();
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    bool haveFmt = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* chunk = d + pos;
        uint64_t size = Le32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = n - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) { error = "truncated fmt chunk"; return nullptr; }
            format = Le16(d + body);
            channels = Le16(d + body + 2);
            rate = Le32(d + body + 4);
            bits = Le16(d + body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID.
            if (format == 0xFFFE && size >= 40 && avail >= 40) format = Le16(d + body + 24);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + body;
            // A writer that never patched the size (streamed recorders) leaves 0 or 0xFFFFFFFF:
            // take what is there.
            dataSize = (size == 0 || size > avail) ? avail : size_t(size);
            if (haveFmt) break;
        }
        if (size > avail) break;
        pos = body + size_t(size) + (size & 1);
    }
    if (!haveFmt) { error = "no fmt chunk"; return nullptr; }
    if (!data) { error = "no data chunk"; return nullptr; }
    if (format != 1) { error = fmt::format("format {} is not PCM", format); return nullptr; }
    if (bits != 16) { error = fmt::format("{}-bit samples (16-bit expected)", bits); return nullptr; }
    if (channels != 1 && channels != 2) { error = fmt::format("{} channels (mono or stereo expected)", channels); return nullptr; }
    if (rate < 4000 || rate > 192000) { error = fmt::format("sample rate {} out of range", rate); return nullptr; }
    size_t frameBytes = size_t(channels) * 2;
    size_t frames = dataSize / frameBytes;
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(Le16(data + 2 * i));
    return std::make_shared<Clip>(std::move(name), int(rate), int(channels), std::move(samples));
}

std::shared_ptr<Clip> Clip::DecodeOgg(std::string name, std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() > size_t(INT32_MAX)) { error = "file too large"; return nullptr; }
    // On a header that is cut short or lies about its sizes the decoder frees what it set up so
    // far, and it has freed tables it never filled in (see the fixes in vorbis/stb_vorbis.h).
    // Decoding out of an arena of our own turns every one of its frees into nothing, so a broken
    // file can only be a refusal. A genuine file that needs more room is opened again with more.
    constexpr size_t kFirstArena = size_t(256) << 10, kMaxArena = size_t(64) << 20;
    std::vector<char> arena;
    stb_vorbis* v = nullptr;
    for (size_t size = kFirstArena;; size *= 4) {
        arena.assign(size, 0);
        stb_vorbis_alloc alloc{arena.data(), int(arena.size())};
        int status = 0;
        v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &status, &alloc);
        if (v) break;
        if (status != VORBIS_outofmem || size >= kMaxArena) {
            error = status == VORBIS_outofmem ? "the stream's headers need more memory than any sound should"
                                              : "not a readable Ogg Vorbis stream";
            return nullptr;
        }
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    const int rate = int(info.sample_rate);
    if (channels != 1 && channels != 2) {
        stb_vorbis_close(v);
        error = fmt::format("{} channels (mono or stereo expected)", channels);
        return nullptr;
    }
    if (rate <= 0 || rate > 384000) {
        stb_vorbis_close(v);
        error = fmt::format("sample rate {} Hz", info.sample_rate);
        return nullptr;
    }
    // Silence compresses to almost nothing: a small file can claim hours of sound. Nothing the
    // game plays is longer than a few minutes, so a stream past this is refused before it eats the
    // memory of a phone.
    const size_t maxSamples = size_t(rate) * 60 * 20 * size_t(channels);
    std::vector<int16_t> samples;
    short buffer[4096];
    for (;;) {
        const int frames = stb_vorbis_get_frame_short_interleaved(v, channels, buffer, int(std::size(buffer)));
        if (frames <= 0) break;
        samples.insert(samples.end(), buffer, buffer + size_t(frames) * size_t(channels));
        if (samples.size() > maxSamples) {
            stb_vorbis_close(v);
            error = "longer than 20 minutes";
            return nullptr;
        }
    }
    stb_vorbis_close(v);
    if (samples.empty()) { error = "not a readable Ogg Vorbis stream (no sound in it)"; return nullptr; }
    return std::make_shared<Clip>(std::move(name), rate, channels, std::move(samples));
}

std::vector<uint8_t> Clip::EncodeWav(int sampleRate, int channels, std::span<const int16_t> samples) {
    std::vector<uint8_t> o;
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    o.reserve(44 + dataBytes);
    o.insert(o.end(), {'R', 'I', 'F', 'F'});
    Put32(o, 36 + dataBytes);
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, uint16_t(channels));
    Put32(o, uint32_t(sampleRate));
    Put32(o, uint32_t(sampleRate * channels * 2));
    Put16(o, uint16_t(channels * 2));
    Put16(o, 16);
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    Put32(o, dataBytes);
    for (int16_t s : samples) Put16(o, uint16_t(s));
    return o;
}

}  // namespace Engine
