#pragma once

namespace Commons::Tools {

// Which scene parent a pooled object lives under.
enum class PoolType : int {
    None = 0,  // the scene root
    Projectile = 1,
    ParticleSystem = 2,
    SceneObject = 3,
    TopUICanvas = 4,
    TopSceneCanvas = 5,
    SceneCanvas = 6,
    UICanvas = 7,
    Ally = 8,
    Enemy = 9,
    Equip = 10,
    Sound = 11,
};

}  // namespace Commons::Tools
