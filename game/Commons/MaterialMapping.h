#pragma once
// One entry of the materials data: a name and the material it stands for.
#include "Commons/MaterialName.h"
#include "render/Material.h"

namespace Commons {

struct MaterialMapping {
    MaterialName name = MaterialName::SpriteFillOutline;
    Engine::MaterialPtr material;
};

}  // namespace Commons
