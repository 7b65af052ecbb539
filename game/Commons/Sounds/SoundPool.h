#pragma once
// The sound manager's pool of sound objects: idle ones wait in a first-in-first-out queue; there is
// no upper bound.
#include <cstddef>
#include <vector>

#include "core/Core.h"

namespace Commons::Sounds {

class Sound;

class SoundPool {
public:
    SoundPool() = default;
    SoundPool(Sound* soundTemplate, Engine::Node* parent);

    Sound* Spawn();
    void Recycle(Sound* sound);
    // Moves a sound that is already being deactivated (from outside) to the idle queue.
    void Release(Sound* sound);

    // Sounds in play, in spawn order (destroyed ones are skipped).
    std::vector<Sound*> Active() const;
    size_t ActiveCount() const;
    size_t IdleCount() const { return _idle.size() - _idleHead; }

    std::vector<Engine::Handle<Sound>> activeSounds;

private:
    // The idle queue: taken from _idleHead, returned at the back, its used front closed up once it
    // is half the list. Unlike a deque's blocks the list's room is kept, so a battle that keeps
    // playing sounds allocates nothing for the queue.
    std::vector<Engine::Handle<Sound>> _idle;
    size_t _idleHead = 0;

    Engine::Handle<Engine::Node> _parent;
    Engine::Handle<Sound> _soundTemplate;
};

}  // namespace Commons::Sounds
