#pragma once
// Carried by every pooled object: which pool it goes back to, under which parent, and which
// template it was made from.
#include <string>

#include "Commons/Tools/PoolType.h"
#include "core/Core.h"

namespace Commons::Tools {

class PoolMember : public Engine::Component {
    BF_COMPONENT(PoolMember)
public:
    std::string poolKey;
    PoolType poolType = PoolType::None;
    // The template node the object was cloned from. A pool hands an object only to spawns of the
    // same template, so two templates sharing a key never get each other's objects.
    Engine::Handle<Engine::Node> sourceTemplate;
};

}  // namespace Commons::Tools
