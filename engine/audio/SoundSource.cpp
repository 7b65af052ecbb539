/*
 * Turns a source's settings and play calls into operations on one device voice, created at the
 * first Play that has a clip and kept through stops for later plays. Setters for pitch and loop
 * reach the voice at once, while volume and bus changes mark the gain dirty until Play or Refresh
 * recomputes it. Refresh copies the device's position back and notices when a clip has ended.
 * Sources register themselves on construction and unregister on destruction.
 */
#include "audio/SoundSource.h"

#include <cmath>

#include "audio/Audio.h"
#include "audio/AudioDevice.h"
#include "audio/AudioSystem.h"
#include "audio/Clip.h"
#include "log/Log.h"

namespace Engine {

SoundSource::SoundSource() { AudioSystemAccess::Register(this); }

SoundSource::SoundSource(const SoundSource& o)
    : _clip(o._clip), _volume(o._volume), _pitch(o._pitch), _loop(o._loop), _bus(o._bus) {
    AudioSystemAccess::Register(this);
}

SoundSource& SoundSource::operator=(const SoundSource& o) {
    if (this == &o) return *this;
    // The old play ends before the settings change, but the voice, the play count and the
    // registration stay with this object.
    Stop();
    _clip = o._clip;
    _volume = o._volume;
    _pitch = o._pitch;
    _loop = o._loop;
    _bus = o._bus;
    _gainDirty = true;
    return *this;
}

SoundSource::~SoundSource() {
    ReleaseVoice();
    AudioSystemAccess::Unregister(this);
}

void SoundSource::ReleaseVoice() {
    if (_voice) Audio::Device().DestroyVoice(_voice);
    _voice = 0;
}

float SoundSource::ComputeGain() const { return _volume * Mixer::ChainGain(_bus); }

void SoundSource::SetClip(const Clip* clip) {
    if (clip == _clip) return;
    Stop();
    _clip = clip;
}
void SoundSource::SetVolume(float volume) {
    // NaN fails both comparisons of the clamp below and would pass through it, so it becomes
    // silence here.
    if (std::isnan(volume)) volume = 0;
    volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (volume != _volume) { _volume = volume; _gainDirty = true; }
}
void SoundSource::SetPitch(float pitch) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(pitch > 0) || std::isinf(pitch)) {
        Log::Warning("音源音高 {} 无效，保持 {}", pitch, _pitch);
        return;
    }
    _pitch = pitch;
    if (_voice) Audio::Device().SetPitch(_voice, pitch);
}
void SoundSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice) Audio::Device().SetLoop(_voice, loop);
}
void SoundSource::SetBus(AudioBus bus) {
    if (bus != _bus) { _bus = bus; _gainDirty = true; }
}

void SoundSource::Play() {
    ++_playCount;
    // The offset is taken and cleared before the early returns, so it serves one Play call even if
    // that call starts nothing.
    double offset = _startOffset;
    _startOffset = 0;
    if (_voice && _state != State::Stopped) Audio::Device().Stop(_voice);
    _state = State::Stopped;
    _time = 0;
    if (!_clip) return;  // silence: a missing clip was already reported where it was looked up
    AudioDevice& dev = Audio::Device();
    if (!_voice) _voice = dev.CreateVoice();
    if (!_voice) {
        Log::Warning("音频设备拒绝了新的音源，{} 未播放", _clip->Name());
        return;
    }
    // Computed here so the voice starts at its current gain instead of waiting for the next
    // Refresh.
    _effectiveGain = ComputeGain();
    _gainDirty = false;
    dev.Start(_voice, *_clip, offset, _loop, _pitch, _effectiveGain);
    _state = State::Playing;
    // The same clamp as in SoftwareAudioDevice::Start, so Time() is right before the first
    // Refresh.
    _time = offset < 0 ? 0 : (offset > _clip->LengthExact() ? _clip->LengthExact() : offset);
}

void SoundSource::Pause() {
    if (_state != State::Playing) return;
    Audio::Device().Pause(_voice);
    _state = State::Paused;
}
void SoundSource::Resume() {
    if (_state != State::Paused) return;
    Audio::Device().Resume(_voice);
    _state = State::Playing;
}
void SoundSource::Stop() {
    if (_state != State::Stopped && _voice) Audio::Device().Stop(_voice);
    _state = State::Stopped;
    _time = 0;
    _startOffset = 0;
}
void SoundSource::SetTime(double seconds) {
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    if (_state == State::Stopped) {
        // Time() stays 0 while stopped. The upper bound is left to Play, since the clip may change
        // before then.
        _startOffset = seconds;
        return;
    }
    if (_clip && seconds > _clip->LengthExact()) seconds = _clip->LengthExact();
    Audio::Device().Seek(_voice, seconds);
    _time = seconds;
}

void AudioSystemAccess::Refresh(SoundSource& s, AudioDevice& device, bool mixerMoved) {
    if (mixerMoved || s._gainDirty) {
        s._effectiveGain = s.ComputeGain();
        s._gainDirty = false;
        if (s._voice) device.SetGain(s._voice, s._effectiveGain);
    }
    if (s._state == SoundSource::State::Stopped || !s._voice) return;
    VoiceState st = device.State(s._voice);
    s._time = st.time;
    // A paused voice still counts as playing in the device's state, so a paused source is not
    // taken for a finished one.
    if (!st.playing) {
        s._state = SoundSource::State::Stopped;
        s._time = 0;
    }
}

void AudioSystemAccess::DropVoice(SoundSource& s) {
    // The handle becomes 0 while clip and settings stay, so the next Play asks for a new voice.
    s.ReleaseVoice();
    s._state = SoundSource::State::Stopped;
    s._time = 0;
}

}  // namespace Engine
