/*
 * Ties a handle to a sound object and a play number, and routes the control calls through the
 * check in Get.
 */
#include "Commons/Sounds/SoundHandle.h"

#include "Commons/Sounds/Sound.h"

namespace Commons::Sounds {

SoundHandle::SoundHandle(Sound* sound) {
    if (sound && sound->InPlay()) {
        _sound = Engine::Handle<Sound>(sound);
        _playId = sound->PlayId();
    }
}

Sound* SoundHandle::Get() const {
    Sound* s = _sound.Get();
    // A reused object has a new play number: a handle issued for play 7 reads null during play 8.
    if (!s || !s->InPlay() || s->PlayId() != _playId) return nullptr;
    return s;
}

void SoundHandle::Stop(float fadeDuration) const {
    if (Sound* s = Get()) s->Stop(fadeDuration);
}
void SoundHandle::Pause(float fadeDuration) const {
    if (Sound* s = Get()) s->Pause(fadeDuration);
}
void SoundHandle::UnPause() const {
    if (Sound* s = Get()) s->UnPause();
}

}  // namespace Commons::Sounds
