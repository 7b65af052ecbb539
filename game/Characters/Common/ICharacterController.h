#pragma once
#include "Commons/Tools/IPoolable.h"

namespace Characters::Common {

// A per-character controller. The character drives it: Start once per scene object, Spawn and
// Return once per pool life, StatsInitialized after the definition record is applied, Update each
// frame while the character lives.
class ICharacterController : public Commons::Tools::IPoolable {
public:
    virtual void Start() = 0;
    virtual void Update() = 0;
    virtual void StatsInitialized() = 0;
};

}  // namespace Characters::Common
