#include "Commons/Sounds/Sound.h"

#include "Commons/Sounds/SoundManager.h"
#include "audio/Clip.h"
#include "random/Random.h"
#include "time/Time.h"

namespace Commons::Sounds {

float Sound::Length() const { return source.GetClip() ? source.GetClip()->Length() : 0.0f; }

SoundHandle Sound::Handle() { return SoundHandle(this); }

void Sound::SetCounted(const Engine::Clip* clip) {
    _counted = true;
    _countedClip = clip;
}

void Sound::StartOwnRoutine(Engine::Routine r) {
    StopOwnRoutine();
    _activeRoutine = Engine::StartRoutine(*this, std::move(r));
}
void Sound::StopOwnRoutine() {
    Engine::StopRoutine(_activeRoutine);
    _activeRoutine = {};
    Engine::StopRoutine(_pauseFade);
    _pauseFade = {};
}

void Sound::Play(const Audio& audioPlay, const SoundGroup& group, SoundParms parms) {
    if (!audioPlay.clip) {
        soundGroup = group;
        _inPlay = true;
        Finish();
        return;
    }
    StopOwnRoutine();
    isPlaying = true;
    isPaused = false;
    _audio = audioPlay;
    soundParms = parms;
    originVolume = audioPlay.volume;
    source.SetClip(audioPlay.clip);
    soundGroup = group;
    dontInterrupt = false;
    float scene = IsSceneSound(group.soundType) ? SoundManager::SceneVolume : 1.0f;
    source.SetVolume(originVolume * scene * parms.volumeFactor);
    source.SetLoop(parms.loop);
    source.SetPitch(parms.randomPitch ? Engine::Random::Float(Engine::Random::Stream::Presentation, 0.95f, 1.05f) : 1.0f);
    source.SetBus(parms.mixer);
    source.Play();
    if (!_inPlay) _playId = source.PlayCount();
    _inPlay = true;
    if (parms.autoRecycle && !parms.loop) StartOwnRoutine(AutoRecycle(source.GetClip()->Length()));
}

void Sound::RePlay() {
    source.SetTime(0);
    StopOwnRoutine();
    // The same play restarted: the handle stays valid and the counters are not touched.
    Audio a = _audio;
    SoundGroup g = soundGroup;
    Play(a, g, soundParms);
}

Engine::Routine Sound::AutoRecycle(float duration) {
    // Real time, and it keeps running while paused (as authored).
    co_await Engine::RealSeconds(duration / source.Pitch());
    Finish();
}

// Real time, so fades finish while the game is paused.
Engine::Routine Sound::FadeVolumeOut(float duration) {
    float v = source.Volume();
    double t = 0;
    for (;;) {
        source.SetVolume(float(v * (1.0 - std::min(1.0, t / duration))));
        if (t >= duration) break;
        co_await Engine::NextFrame();
        t += Engine::Time::RealDt();
    }
}

Engine::Routine Sound::StopFadeOut(float duration) {
    co_await FadeVolumeOut(duration);
    Finish();
}

Engine::Routine Sound::PauseFadeOut(float duration) {
    co_await FadeVolumeOut(duration);
    source.Pause();
}

void Sound::Pause(float fadeDuration) {
    if (!GetNode().IsActive() || dontInterrupt || !isPlaying || isPaused) return;
    isPaused = true;
    isPlaying = false;
    if (fadeDuration > 0) {
        // Beside the auto-recycle wait, which keeps running during a pause.
        _volumeBeforePause = source.Volume();
        Engine::StopRoutine(_pauseFade);
        _pauseFade = Engine::StartRoutine(*this, PauseFadeOut(fadeDuration));
    } else {
        source.Pause();
    }
}

void Sound::UnPause() {
    if (!GetNode().IsActive() || !isPaused || isPlaying) return;
    isPlaying = true;
    isPaused = false;
    // After a faded pause the sound comes back at the volume it had before the fade, not silent.
    if (_volumeBeforePause >= 0) {
        Engine::StopRoutine(_pauseFade);
        _pauseFade = {};
        source.SetVolume(_volumeBeforePause);
        _volumeBeforePause = -1;
    }
    source.Resume();
}

void Sound::Stop(float fadeDuration) {
    if (!GetNode().IsActive() || dontInterrupt) return;
    StopOwnRoutine();
    if (fadeDuration > 0) StartOwnRoutine(StopFadeOut(fadeDuration));
    else Finish();
}

void Sound::Finish() { FinishPlay(true); }

void Sound::FinishPlay(bool recycle) {
    // Once per play: a second Finish (a stop after the end) must not recycle or release twice.
    if (!_inPlay) return;
    _volumeBeforePause = -1;
    _inPlay = false;
    dontInterrupt = false;
    StopOwnRoutine();
    source.Stop();
    OnFinished.Raise(this);
    isPlaying = false;
    isPaused = false;
    const Engine::Clip* counted = _counted ? _countedClip : nullptr;
    bool wasCounted = _counted;
    _counted = false;
    _countedClip = nullptr;
    SoundManager* mgr = SoundManager::Instance();
    if (mgr) {
        if (recycle) mgr->soundPool.Recycle(this);
        else mgr->soundPool.Release(this);
    }
    if (wasCounted) SoundManager::UpdateActiveClipCount(counted, soundGroup);
}

void Sound::OnDeactivate() {
    // Deactivated from outside (a parent switched off, a scene teardown) while playing: finish the
    // play so its counts are given back.
    if (_inPlay) FinishPlay(false);
}

}  // namespace Commons::Sounds
