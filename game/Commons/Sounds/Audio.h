#pragma once
namespace Engine {
class Clip;
}

namespace Commons::Sounds {

// One entry of a sound group: a clip and its own volume.
struct Audio {
    const Engine::Clip* clip = nullptr;
    float volume = 1;
};

}  // namespace Commons::Sounds
