/*
 * Keeps a table of voice slots addressed by handle. Each call that takes a handle looks its slot
 * up through Get and does nothing, or returns an empty answer, when the handle is not live. Start
 * fills a slot from the clip and its settings, and Advance moves the position on when a derived
 * device's Update calls it. DestroyVoice resets a slot for reuse, so the table grows just when no
 * slot is free.
 */
#include "audio/SoftwareAudioDevice.h"

#include <cmath>

#include "audio/Clip.h"

namespace Engine {

bool SoftwareAudioDevice::Voice::Advance(double seconds) {
    time += seconds;
    if (time < length) return true;
    if (loop) {
        // The overshoot is kept so a loop stays in time: length 2 and time 1.9 advanced by 0.3
        // give 2.2, which wraps to 0.2.
        time = std::fmod(time, length);
        return true;
    }
    playing = false;
    time = 0;
    return false;
}

SoftwareAudioDevice::Voice* SoftwareAudioDevice::Get(uint32_t voice) {
    // Zero is ruled out first because voice - 1 would wrap round to the largest uint32_t.
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used) return nullptr;
    return &_voices[voice - 1];
}
const SoftwareAudioDevice::Voice* SoftwareAudioDevice::Get(uint32_t voice) const {
    return const_cast<SoftwareAudioDevice*>(this)->Get(voice);
}

uint32_t SoftwareAudioDevice::CreateVoice() {
    if (_maxVoices && LiveVoices() >= _maxVoices) return 0;
    for (size_t i = 0; i < _voices.size(); ++i)
        if (!_voices[i].used) {
            _voices[i] = Voice{};
            _voices[i].used = true;
            return uint32_t(i + 1);
        }
    // Growing can move the slots, so a Voice pointer must not be held across CreateVoice.
    _voices.push_back(Voice{});
    _voices.back().used = true;
    return uint32_t(_voices.size());
}
void SoftwareAudioDevice::DestroyVoice(uint32_t voice) {
    if (Voice* v = Get(voice)) *v = Voice{};
}
void SoftwareAudioDevice::Start(uint32_t voice, const Clip& clip, double offset, bool loop, float pitch, float gain) {
    Voice* v = Get(voice);
    if (!v) return;
    v->clip = &clip;
    v->length = clip.LengthExact();
    v->time = offset < 0 ? 0 : (offset > v->length ? v->length : offset);
    v->loop = loop;
    v->pitch = pitch;
    v->gain = gain;
    v->paused = false;
    // A clip of zero length never plays, which also keeps a zero divisor out of the fmod in
    // Advance.
    v->playing = v->length > 0;
    v->fresh = true;
}
void SoftwareAudioDevice::Pause(uint32_t voice) {
    // Only the flag changes: `playing` stays true, so State still reports a paused voice as
    // playing.
    if (Voice* v = Get(voice); v && v->playing) v->paused = true;
}
void SoftwareAudioDevice::Resume(uint32_t voice) {
    if (Voice* v = Get(voice)) v->paused = false;
}
void SoftwareAudioDevice::Stop(uint32_t voice) {
    if (Voice* v = Get(voice)) { v->playing = false; v->paused = false; v->time = 0; }
}
void SoftwareAudioDevice::Seek(uint32_t voice, double seconds) {
    if (Voice* v = Get(voice)) v->time = seconds < 0 ? 0 : (seconds > v->length ? v->length : seconds);
}
void SoftwareAudioDevice::SetGain(uint32_t voice, float gain) {
    if (Voice* v = Get(voice)) v->gain = gain;
}
void SoftwareAudioDevice::SetPitch(uint32_t voice, float pitch) {
    if (Voice* v = Get(voice)) v->pitch = pitch;
}
void SoftwareAudioDevice::SetLoop(uint32_t voice, bool loop) {
    if (Voice* v = Get(voice)) v->loop = loop;
}

VoiceState SoftwareAudioDevice::State(uint32_t voice) const {
    const Voice* v = Get(voice);
    if (!v) return {};
    return {v->playing, v->time};
}
float SoftwareAudioDevice::Gain(uint32_t voice) const {
    const Voice* v = Get(voice);
    return v ? v->gain : 0.0f;
}
size_t SoftwareAudioDevice::LiveVoices() const {
    size_t n = 0;
    for (const Voice& v : _voices) n += v.used;
    return n;
}

}  // namespace Engine
