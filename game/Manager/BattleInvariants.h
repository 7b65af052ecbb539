#pragma once
// What must hold on every frame of a battle, whatever the player does: the counters never go
// below zero, a cell holds at most one living ally, and the pools stay within their cap. The
// monkey and the soak check it after every frame; a broken rule comes back as one sentence
// naming what broke, so a long random run stops at the first frame that shows it.
#include <cstddef>
#include <string>

#include "Commons/Tools/Const.h"

namespace Manager {

class BattleInvariants {
public:
    // Living units beyond these counts mean something is spawned and never recycled. A full board
    // holds one ally per cell; dying allies linger for their fade, so twice that is still sound.
    static constexpr size_t MaxListedAllies = 2 * Commons::Tools::Const::MaxRows * Commons::Tools::Const::MaxCols;
    static constexpr size_t MaxListedEnemies = 4096;

    // Empty when everything holds, else the first broken rule.
    static std::string Check();
};

}  // namespace Manager
