#pragma once

namespace Commons::Tools {

// The groups of pooled objects whose drawing can be hidden as a whole.
enum class AllowHidePool : int {
    AllyUnits = 0,
    EnemyUnits = 1,
    Projectiles = 2,
};

}  // namespace Commons::Tools
