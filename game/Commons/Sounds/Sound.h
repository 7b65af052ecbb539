#pragma once
// One playing sound: a pooled component with its own audio source. It plays one entry of a group,
// fades out, pauses, stops, recycles itself when done and then gives its concurrency counts back
// to the sound manager.
#include <cstdint>

#include "Commons/Sounds/Audio.h"
#include "Commons/Sounds/SoundGroup.h"
#include "Commons/Sounds/SoundHandle.h"
#include "Commons/Sounds/SoundParms.h"
#include "audio/SoundSource.h"
#include "core/Core.h"
#include "events/Event.h"
#include "routines/Routine.h"

namespace Engine {
class Clip;
}

namespace Commons::Sounds {

class Sound : public Engine::Component {
    BF_COMPONENT(Sound)
public:
    Sound() = default;
    // A clone copies the authored source settings only; plays, listeners and routines stay behind.
    Sound(const Sound& o) : Engine::Component(o), source(o.source) {}

    Engine::Event<Sound*> OnFinished;
    bool isPlaying = false;
    bool isPaused = false;
    SoundParms soundParms;
    Engine::SoundSource source;
    float originVolume = 1;
    SoundGroup soundGroup;  // a copy: the group's owner may go away while this plays
    bool dontInterrupt = false;

    const Engine::Clip* clip() const { return source.GetClip(); }
    float Length() const;

    void Play(const Audio& audioPlay, const SoundGroup& group, SoundParms parms);
    void RePlay();
    void Pause(float fadeDuration);
    void UnPause();
    void Stop(float fadeDuration);
    void Finish();

    Engine::Routine AutoRecycle(float duration);
    Engine::Routine FadeVolumeOut(float duration);
    Engine::Routine StopFadeOut(float duration);
    Engine::Routine PauseFadeOut(float duration);

    // The play this object is on: changes with every Play (not with RePlay, which restarts the same
    // play), taken from the source's play count.
    uint32_t PlayId() const { return _playId; }
    // On between Play and Finish.
    bool InPlay() const { return _inPlay; }
    SoundHandle Handle();

    // Set by the sound manager when it admits the play: the clip and group it counted, released
    // exactly once when the sound finishes.
    void SetCounted(const Engine::Clip* clip);
    const Engine::Clip* CountedClip() const { return _counted ? _countedClip : nullptr; }

    void OnDeactivate() override;

private:
    void FinishPlay(bool recycle);
    void StartOwnRoutine(Engine::Routine r);
    void StopOwnRoutine();

    Engine::RoutineHandle _activeRoutine;
    Engine::RoutineHandle _pauseFade;
    float _volumeBeforePause = -1;
    Audio _audio;
    uint32_t _playId = 0;
    bool _inPlay = false;
    bool _counted = false;
    const Engine::Clip* _countedClip = nullptr;
};

}  // namespace Commons::Sounds
