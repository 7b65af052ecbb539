#pragma once
// One active spawn entry of the current wave: which enemy, at what level, how often, and how long
// since it last spawned.
#include <string>

namespace Manager::Scenes {

class SpawnWave {
public:
    std::string enemyId;
    int level = 1;
    float interval = 0;  // seconds between two spawns of this entry
    // Seconds since the entry's last spawn. A wave starts its entries at different values so they
    // do not all fire together.
    float timer = 0;
};

}  // namespace Manager::Scenes
