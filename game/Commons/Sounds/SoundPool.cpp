/*
 * Hands out sound objects by reusing idle ones in the order they came back and cloning the
 * template when none is left. Spawn puts a sound in activeSounds, and Recycle or Release moves it
 * to the idle queue; both ignore a sound that is not active, so none is queued twice.
 */
#include "Commons/Sounds/SoundPool.h"

#include <algorithm>

#include "Commons/Sounds/Sound.h"

namespace Commons::Sounds {

SoundPool::SoundPool(Sound* soundTemplate, Engine::Node* parent) : _parent(parent), _soundTemplate(soundTemplate) {}

Sound* SoundPool::Spawn() {
    Sound* s = nullptr;
    while (_idleHead < _idle.size() && !s) s = _idle[_idleHead++].Get();
    if (_idleHead == _idle.size()) {
        _idle.clear();
        _idleHead = 0;
    } else if (_idleHead * 2 >= _idle.size()) {
        // Closing up only at half keeps the moves rare: with four entries and the head at 2, the
        // two used ones are erased and the head returns to 0.
        _idle.erase(_idle.begin(), _idle.begin() + std::ptrdiff_t(_idleHead));
        _idleHead = 0;
    }
    if (s) {
        s->GetNode().Activate(true);
    } else {
        Sound* tmpl = _soundTemplate.Get();
        if (!tmpl) return nullptr;
        Engine::Handle<Engine::Node> copy = Engine::Clone(tmpl->GetNode(), _parent.Get(), tmpl->GetNode().Name());
        if (!copy) return nullptr;
        copy->Activate(true);
        s = copy->Find<Sound>();
        if (!s) return nullptr;
    }
    activeSounds.emplace_back(s);
    return s;
}

void SoundPool::Recycle(Sound* sound) {
    if (!sound) return;
    auto it = std::find_if(activeSounds.begin(), activeSounds.end(),
                           [&](const Engine::Handle<Sound>& h) { return h.Get() == sound; });
    if (it == activeSounds.end()) return;  // not ours, or already idle
    activeSounds.erase(it);
    _idle.emplace_back(sound);
    // Comes last: a Release set off by the deactivation finds the sound already out of
    // activeSounds and does nothing.
    sound->GetNode().Activate(false);
}

void SoundPool::Release(Sound* sound) {
    auto it = std::find_if(activeSounds.begin(), activeSounds.end(),
                           [&](const Engine::Handle<Sound>& h) { return h.Get() == sound; });
    if (it == activeSounds.end()) return;
    activeSounds.erase(it);
    _idle.emplace_back(sound);
}

std::vector<Sound*> SoundPool::Active() const {
    std::vector<Sound*> out;
    out.reserve(activeSounds.size());
    for (const auto& h : activeSounds)
        if (Sound* s = h.Get()) out.push_back(s);
    return out;
}

size_t SoundPool::ActiveCount() const {
    size_t n = 0;
    for (const auto& h : activeSounds)
        if (h.Get()) ++n;
    return n;
}

}  // namespace Commons::Sounds
