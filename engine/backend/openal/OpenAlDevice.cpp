/*
 * Plays clips through OpenAL, giving each voice its own source and addressing it by slot number
 * plus one. A clip is either loaded whole into a buffer shared by all voices, or streamed through
 * a small queue of buffers per voice. Update refills those queues and notices when a voice has
 * ended, so it has to run regularly while anything plays. Clips are kept by address and not owned:
 * they must outlive their playback, and their address keys the shared buffers.
 */
#include "backend/openal/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <deque>
#include <fmt/format.h>
#include <map>
#include <vector>

#include "audio/AudioDevice.h"
#include "audio/Clip.h"
#include "log/Log.h"

namespace Engine {
namespace {

// For 16-bit stereo at 44.1 kHz a buffer holds 16384 frames, about 0.37 s, so a full queue covers
// roughly 1.5 s between Updates at normal pitch.
constexpr size_t kStreamBuffers = 4;
constexpr size_t kStreamBufferBytes = 64 * 1024;

ALenum FormatOf(const Clip& c) { return c.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

class OpenAlDevice final : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* dev, ALCcontext* ctx) : _dev(dev), _ctx(ctx) {}
    ~OpenAlDevice() override {
        for (auto& v : _voices)
            if (v.used) Release(v);
        // OpenAL refuses to delete a buffer still attached to a source, so the voices are released
        // first.
        for (auto& [clip, buf] : _static) alDeleteBuffers(1, &buf);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_ctx);
        alcCloseDevice(_dev);  // the wave writer finishes its file here
    }
    const char* Name() const override { return "openal"; }

    uint32_t CreateVoice() override {
        // Clears any older error, so the check below sees only what alGenSources did.
        alGetError();
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR || src == 0) return 0;
        // Placed on the listener with no distance falloff, the source plays at its own gain
        // wherever the listener is.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);
        alSourcef(src, AL_MAX_GAIN, 16.0f);  // bus gains up to +20 dB multiply above 1
        Voice v;
        v.used = true;
        v.source = src;
        // Freed slots are reused and the list never shrinks, so the ids of other voices stay
        // valid. Ids start at 1 because 0 reports failure.
        for (size_t i = 0; i < _voices.size(); ++i)
            if (!_voices[i].used) { _voices[i] = v; return uint32_t(i + 1); }
        _voices.push_back(v);
        return uint32_t(_voices.size());
    }
    void DestroyVoice(uint32_t id) override {
        // The blank Voice marks the slot free and forgets the deleted buffer names.
        if (Voice* v = Get(id)) { Release(*v); *v = Voice{}; }
    }

    void Start(uint32_t id, const Clip& clip, double offset, bool loop, float pitch, float gain) override {
        Voice* v = Get(id);
        if (!v) return;
        // A source must be stopped before its buffer can be swapped, and this also returns stream
        // buffers to the free list.
        Halt(*v);
        v->clip = &clip;
        v->loop = loop;
        v->stream = clip.Stream();
        v->paused = false;
        alSourcef(v->source, AL_PITCH, pitch);
        alSourcef(v->source, AL_GAIN, gain);
        // An empty clip leaves the voice inactive, so State reports nothing playing.
        if (clip.Frames() == 0) return;
        if (v->stream) {
            // OpenAL's own looping would repeat the queue and never mark a buffer as processed;
            // QueueOne loops a stream by wrapping its cursor instead.
            alSourcei(v->source, AL_LOOPING, AL_FALSE);
            QueueFrom(*v, FrameAt(clip, offset));
            alSourcePlay(v->source);
        } else {
            alSourcei(v->source, AL_BUFFER, ALint(StaticBuffer(clip)));
            alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            alSourcef(v->source, AL_SEC_OFFSET, float(offset));
            alSourcePlay(v->source);
        }
        v->active = true;
    }
    void Pause(uint32_t id) override {
        if (Voice* v = Get(id); v && v->active) { alSourcePause(v->source); v->paused = true; }
    }
    void Resume(uint32_t id) override {
        if (Voice* v = Get(id); v && v->active && v->paused) { alSourcePlay(v->source); v->paused = false; }
    }
    void Stop(uint32_t id) override {
        if (Voice* v = Get(id)) Halt(*v);
    }
    void Seek(uint32_t id, double seconds) override {
        Voice* v = Get(id);
        if (!v || !v->active || !v->clip) return;
        if (v->stream) {
            bool paused = v->paused;
            // Queued buffers can only be dropped from a stopped source. A paused voice is requeued
            // but not played, so seeking does not end the pause.
            alSourceStop(v->source);
            Unqueue(*v);
            QueueFrom(*v, FrameAt(*v->clip, seconds));
            if (!paused) alSourcePlay(v->source);
        } else {
            alSourcef(v->source, AL_SEC_OFFSET, float(seconds));
        }
    }
    void SetGain(uint32_t id, float gain) override {
        if (Voice* v = Get(id)) alSourcef(v->source, AL_GAIN, gain);
    }
    void SetPitch(uint32_t id, float pitch) override {
        if (Voice* v = Get(id)) alSourcef(v->source, AL_PITCH, pitch);
    }
    void SetLoop(uint32_t id, bool loop) override {
        Voice* v = Get(id);
        if (!v) return;
        v->loop = loop;
        // For a stream the flag takes effect when QueueOne reaches the clip's end; what is already
        // queued plays on unchanged.
        if (!v->stream) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    void Update(double) override {
        for (Voice& v : _voices) {
            if (!v.used || !v.active) continue;
            // Refilling comes before the state check, so buffers still queued on a stopped source
            // mean more sound to play rather than the end.
            if (v.stream) Refill(v);
            ALint state = 0;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            // Seek can leave a paused stream's source stopped; the `paused` test keeps that from
            // counting as its end.
            if (state == AL_STOPPED && !v.paused) {
                // A streamed voice that ran dry while data remains is restarted (an underrun after
                // a long frame), otherwise the voice has reached its end.
                ALint queued = 0;
                if (v.stream) alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
                if (v.stream && queued > 0) alSourcePlay(v.source);
                else { v.active = false; v.ended = true; }
            }
        }
    }

    VoiceState State(uint32_t id) const override {
        const Voice* v = Get(id);
        if (!v || !v->active || !v->clip) return {};
        const Clip& c = *v->clip;
        if (!v->stream) {
            ALfloat sec = 0;
            alGetSourcef(v->source, AL_SEC_OFFSET, &sec);
            return {true, double(sec)};
        }
        ALint sample = 0;
        alGetSourcei(v->source, AL_SAMPLE_OFFSET, &sample);
        // The sample offset counts from the start of the queue, so adding the first chunk's start
        // gives the clip position. It may run past a loop point: in a 100000-frame clip, a front
        // chunk at 98304 with offset 2000 gives 100304, which wraps to frame 304.
        size_t frame = v->chunks.empty() ? 0 : v->chunks.front().first + size_t(std::max(sample, 0));
        if (c.Frames()) frame %= c.Frames();
        return {true, double(frame) / c.SampleRate()};
    }

private:
    struct Voice {
        bool used = false;
        bool active = false;   // started and not at its end
        bool paused = false;
        bool ended = false;
        bool loop = false;
        bool stream = false;
        ALuint source = 0;
        const Clip* clip = nullptr;
        std::array<ALuint, kStreamBuffers> buffers{};
        std::vector<ALuint> freeBuffers;
        // Mirrors OpenAL's queue in the same order; State is wrong if one changes without the
        // other.
        std::deque<std::pair<size_t, size_t>> chunks;  // queued buffers: first frame, frame count
        size_t cursor = 0;                              // next frame to queue
        bool exhausted = false;                         // a non-looping stream queued its last frame
    };

    // Null for 0, an id out of range or a destroyed voice, which callers treat as nothing to do.
    // The pointer must not be kept across CreateVoice, which may move the list.
    Voice* Get(uint32_t id) {
        if (id == 0 || id > _voices.size() || !_voices[id - 1].used) return nullptr;
        return &_voices[id - 1];
    }
    const Voice* Get(uint32_t id) const { return const_cast<OpenAlDevice*>(this)->Get(id); }

    static size_t FrameAt(const Clip& c, double seconds) {
        // Written as a negation so that NaN gives frame 0 as well as negative times.
        if (!(seconds > 0)) return 0;
        size_t f = size_t(seconds * c.SampleRate());
        return std::min(f, c.Frames());
    }

    // Uploads a clip on first use and reuses that buffer for every later voice. It stays until the
    // device is destroyed. Sizes are in bytes, two per sample.
    ALuint StaticBuffer(const Clip& clip) {
        auto it = _static.find(&clip);
        if (it != _static.end()) return it->second;
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        alBufferData(buf, FormatOf(clip), clip.Samples().data(), ALsizei(clip.Samples().size() * 2),
                     clip.SampleRate());
        _static.emplace(&clip, buf);
        return buf;
    }

    // Buffers are made the first time a voice streams and kept for its later streams, so a voice
    // playing only static clips has none.
    void EnsureStreamBuffers(Voice& v) {
        if (v.buffers[0]) return;
        alGenBuffers(ALsizei(kStreamBuffers), v.buffers.data());
        v.freeBuffers.assign(v.buffers.begin(), v.buffers.end());
    }

    // Fills one free buffer from the cursor; false when there is nothing left to queue.
    bool QueueOne(Voice& v) {
        const Clip& c = *v.clip;
        if (v.freeBuffers.empty() || v.exhausted) return false;
        // At the end a looping stream goes back to frame 0, while another one is marked exhausted
        // so later refills stop here.
        if (v.cursor >= c.Frames()) {
            if (!v.loop) { v.exhausted = true; return false; }
            v.cursor = 0;
        }
        size_t frameBytes = size_t(c.Channels()) * 2;
        // The last chunk is cut short at the clip's end: a 20000-frame stereo clip queues 16384
        // frames, then 3616.
        size_t count = std::min(kStreamBufferBytes / frameBytes, c.Frames() - v.cursor);
        ALuint buf = v.freeBuffers.back();
        v.freeBuffers.pop_back();
        // Samples are interleaved, so a frame index is multiplied by the channel count.
        alBufferData(buf, FormatOf(c), c.Samples().data() + v.cursor * size_t(c.Channels()),
                     ALsizei(count * frameBytes), c.SampleRate());
        alSourceQueueBuffers(v.source, 1, &buf);
        v.chunks.emplace_back(v.cursor, count);
        v.cursor += count;
        return true;
    }

    // Expects an empty queue; anything still queued would play before the new position. Callers go
    // through Halt or Unqueue first.
    void QueueFrom(Voice& v, size_t frame) {
        EnsureStreamBuffers(v);
        v.cursor = frame;
        v.exhausted = false;
        while (QueueOne(v)) {}
    }

    void Refill(Voice& v) {
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buf = 0;
            alSourceUnqueueBuffers(v.source, 1, &buf);
            v.freeBuffers.push_back(buf);
            // Buffers finish in the order they were queued, so the oldest chunk belongs to the one
            // just taken off.
            if (!v.chunks.empty()) v.chunks.pop_front();
        }
        while (QueueOne(v)) {}
    }

    // The source must already be stopped. Afterwards all of the voice's stream buffers count as
    // free.
    void Unqueue(Voice& v) {
        alSourcei(v.source, AL_BUFFER, 0);  // drops every queued buffer of a stopped source
        v.chunks.clear();
        if (v.buffers[0]) v.freeBuffers.assign(v.buffers.begin(), v.buffers.end());
    }

    void Halt(Voice& v) {
        alSourceStop(v.source);
        Unqueue(v);
        v.active = false;
        v.paused = false;
        v.exhausted = false;
    }

    // The source goes first, because buffers still in use cannot be deleted. The voice keeps its
    // old names, so a slot that lives on has to be reset by the caller.
    void Release(Voice& v) {
        Halt(v);
        alDeleteSources(1, &v.source);
        if (v.buffers[0]) alDeleteBuffers(ALsizei(kStreamBuffers), v.buffers.data());
    }

    ALCdevice* _dev;
    ALCcontext* _ctx;
    std::vector<Voice> _voices;
    std::map<const Clip*, ALuint> _static;
};

}  // namespace

// The device name is null to get the system default. Each failure closes what was already opened;
// on success the new object owns both device and context and closes them in its destructor.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(std::string& error) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) { error = "alcOpenDevice failed"; return nullptr; }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    // AL calls act on the current context, so it has to be current before any voice is created.
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        error = "no OpenAL context";
        return nullptr;
    }
    const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    Log::Info("音频设备：{}", name ? name : "?");
    return std::make_unique<OpenAlDevice>(dev, ctx);
}

}  // namespace Engine
