#pragma once
#include <string>

#include "Commons/Particles/EffectName.h"

namespace Commons::Particles {

// One authored pair of the effects table: a name and the particle template that plays for it
// (the path of its particle file, "particles/Skill_LevelUp"; the template is named after the
// file, and that name is also its pool key).
struct EffectMapping {
    EffectName name = EffectName::Skill_CheemsSakura;
    std::string particleTemplate;
};

}  // namespace Commons::Particles
