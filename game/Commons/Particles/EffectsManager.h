#pragma once
// The battle scene's particle-effects service: plays a named effect at a point, optionally
// following a node, scaled, mirrored and sorted as asked, from the object pool; the effect goes
// back to its pool by itself when it has finished. It also keeps copies of one effect from piling
// up on one spot: with three copies already within 0.3 units of the point, the first of them
// restarts instead of a fourth being made.
//
//   EffectsManager::Instance()->PlayEffect(EffectName::Skill_LevelUp, pos,
//       {.followTarget = &character, .sortingLayerName = "Character"});
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Commons/Particles/EffectName.h"
#include "Commons/Particles/EffectParams.h"
#include "Commons/Particles/EffectsData.h"
#include "Core/SpatialHashGrid2D.h"
#include "core/Core.h"

namespace Commons::Particles {

class Particle;

class EffectsManager : public Engine::Component {
    BF_COMPONENT(EffectsManager)
public:
    static constexpr float CheckRadius = 0.3f;  // pile-up query radius, world units
    static constexpr float CellSize = 0.6f;     // cell side of every pile-up grid, world units
    static constexpr int MaxPileUp = 3;         // copies of one effect allowed within CheckRadius
    static constexpr const char* DefaultDataPath = "SO/EffectsData";

    static EffectsManager* Instance() { return Engine::Instance<EffectsManager>::Get(); }

    // The name -> template table; loaded from DefaultDataPath on creation. Replace it with
    // SetData (which initialises it).
    EffectsData effectsDataSO;
    void SetData(EffectsData data);

    // The instance that plays, or null: an unregistered name (logged), or a pile-up (the first
    // copy on that spot restarts instead).
    Particle* PlayEffect(EffectName effectName, Engine::Vec3 position, const EffectParams& effectParams = {});
    Particle* PlayEffect(EffectName effectName, Engine::Vec3 position, std::string_view sortingLayerName,
                         int sortingOrder);
    Particle* Play(EffectName effectName, Engine::Vec3 position, const EffectParams& effectParams);

    // Registered plays of a name (those still running), for tests and diagnostics.
    size_t LiveCount(EffectName effectName) const;

    void OnCreate() override;
    void OnDestroying() override;

private:
    friend class Particle;
    using Grid = Core::SpatialHashGrid2D<Particle>;
    Grid& GridOf(EffectName name);
    void Unregister(Particle& particle, EffectName name, Engine::Vec3 position);

    std::map<EffectName, Grid> _spatialGrids;
    std::vector<Particle*> _existingParticles;
};

}  // namespace Commons::Particles
