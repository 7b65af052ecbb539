#include "audio/NullAudioDevice.h"

#include <cmath>

#include "audio/Clip.h"

namespace Engine {

NullAudioDevice::Voice* NullAudioDevice::Get(uint32_t voice) {
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used) return nullptr;
    return &_voices[voice - 1];
}
const NullAudioDevice::Voice* NullAudioDevice::Get(uint32_t voice) const {
    return const_cast<NullAudioDevice*>(this)->Get(voice);
}

uint32_t NullAudioDevice::CreateVoice() {
    if (_maxVoices && LiveVoices() >= _maxVoices) return 0;
    for (size_t i = 0; i < _voices.size(); ++i)
        if (!_voices[i].used) {
            _voices[i] = Voice{};
            _voices[i].used = true;
            return uint32_t(i + 1);
        }
    _voices.push_back(Voice{});
    _voices.back().used = true;
    return uint32_t(_voices.size());
}
void NullAudioDevice::DestroyVoice(uint32_t voice) {
    if (Voice* v = Get(voice)) *v = Voice{};
}
void NullAudioDevice::Start(uint32_t voice, const Clip& clip, double offset, bool loop, float pitch, float gain) {
    Voice* v = Get(voice);
    if (!v) return;
    v->length = clip.LengthExact();
    v->time = offset < 0 ? 0 : (offset > v->length ? v->length : offset);
    v->loop = loop;
    v->pitch = pitch;
    v->gain = gain;
    v->paused = false;
    v->playing = v->length > 0;
    v->fresh = true;
}
void NullAudioDevice::Pause(uint32_t voice) {
    if (Voice* v = Get(voice); v && v->playing) v->paused = true;
}
void NullAudioDevice::Resume(uint32_t voice) {
    if (Voice* v = Get(voice)) v->paused = false;
}
void NullAudioDevice::Stop(uint32_t voice) {
    if (Voice* v = Get(voice)) { v->playing = false; v->paused = false; v->time = 0; }
}
void NullAudioDevice::Seek(uint32_t voice, double seconds) {
    if (Voice* v = Get(voice)) v->time = seconds < 0 ? 0 : (seconds > v->length ? v->length : seconds);
}
void NullAudioDevice::SetGain(uint32_t voice, float gain) {
    if (Voice* v = Get(voice)) v->gain = gain;
}
void NullAudioDevice::SetPitch(uint32_t voice, float pitch) {
    if (Voice* v = Get(voice)) v->pitch = pitch;
}
void NullAudioDevice::SetLoop(uint32_t voice, bool loop) {
    if (Voice* v = Get(voice)) v->loop = loop;
}

void NullAudioDevice::Update(double realDt) {
    for (Voice& v : _voices) {
        if (!v.used || !v.playing) continue;
        if (v.fresh) { v.fresh = false; continue; }
        if (v.paused) continue;
        v.time += realDt * double(v.pitch);
        if (v.time < v.length) continue;
        if (v.loop) {
            v.time = std::fmod(v.time, v.length);
        } else {
            v.playing = false;
            v.time = 0;
        }
    }
}

VoiceState NullAudioDevice::State(uint32_t voice) const {
    const Voice* v = Get(voice);
    if (!v) return {};
    return {v->playing, v->time};
}
float NullAudioDevice::Gain(uint32_t voice) const {
    const Voice* v = Get(voice);
    return v ? v->gain : 0.0f;
}
size_t NullAudioDevice::LiveVoices() const {
    size_t n = 0;
    for (const Voice& v : _voices) n += v.used;
    return n;
}

}  // namespace Engine
