#pragma once
// The physics layer masks and contact filters used by hit tests and pointer picking. Both sides'
// hit masks include "Neutral"; "Clickable" holds the pointer targets of characters and "Cell" the
// board cells. Every contact filter includes trigger (sensor) colliders.
#include <cstdint>

#include "physics/Physics.h"

namespace Commons::Tools {

class LayerFilter {
public:
    static uint32_t AllyHitMask();         // "Enemy", "Neutral": what an ally's attack may hit
    static uint32_t EnemyHitMask();        // "Ally", "Neutral": what an enemy's attack may hit
    static uint32_t AllDamageOwnerMask();  // "Ally", "Neutral", "Enemy": a side-less attack

    static Engine::HitFilter CharacterClickableFilter();  // "Clickable"
    static Engine::HitFilter EnemyFilter();               // "Enemy"
    static Engine::HitFilter AllyFilter();                // "Ally"
    static Engine::HitFilter CellFilter();                // "Cell"

    // Makes sure the game's physics layers exist: "Ally", "Enemy", "Neutral", "Clickable", "Cell"
    // and "UI". Safe to call any number of times; the masks above call it themselves.
    static void RegisterLayers();
};

}  // namespace Commons::Tools
