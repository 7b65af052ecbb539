#pragma once
// The authored table of particle effects: which particle template plays for each effect name
// (assets/SO/EffectsData.json).
#include <map>
#include <string>
#include <vector>

#include "Commons/Particles/EffectMapping.h"
#include "Commons/Particles/EffectName.h"
#include "core/Core.h"

namespace Engine {
class JsonField;
}

namespace Commons::Particles {

class Particle;

class EffectsData {
public:
    // Authoring aid: folders where editing tools look for particle files; not read at run time.
    std::vector<std::string> searchFolders;
    std::vector<EffectMapping> effectMappings;

    // Builds Map from effectMappings in list order (a later pair of a name replaces an earlier
    // one). A pair whose particle file cannot be read is logged and left out. The templates are
    // held by handle: one that has gone (a program reset) reads as unregistered, never as garbage.
    void Initialize();
    const std::map<EffectName, Engine::Handle<Particle>>& Map() const { return _map; }

    static void FromJson(const Engine::JsonField& j, EffectsData& out);

private:
    std::map<EffectName, Engine::Handle<Particle>> _map;
};

}  // namespace Commons::Particles
