#pragma once
// One active spawn entry of the current wave: which enemy, at what level, how often, and how long
// since it last spawned.
#include <string>

namespace Manager::Scenes {

class SpawnWave {
public:
    std::string enemyId;
    int level = 1;
    // Seconds between two spawns of this entry.
    double interval = 0;
    // Seconds since the entry's last spawn. A wave starts its entries at different values so they
    // do not all fire together. Kept in double, as is the wave clock: summed frame by frame in
    // float, rounding decided which of two things due in the same frame came first (a wave-1
    // enemy due at 50 s slipped out before wave 2 could replace its entry).
    double timer = 0;
};

}  // namespace Manager::Scenes
