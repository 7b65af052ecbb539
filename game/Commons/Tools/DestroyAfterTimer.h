#pragma once
// For pooled objects that retire themselves: gives the object back to its pool after a time.
#include "core/Core.h"
#include "routines/Routine.h"

namespace Commons::Tools {

class DestroyAfterTimer : public Engine::Component {
    BF_COMPONENT(DestroyAfterTimer)
public:
    float timeToDeSpawn = 10;  // scaled seconds after each activation

    // Every activation starts the count from 0; deactivation stops it.
    void OnActivate() override;

private:
    Engine::Routine CountDown();
};

}  // namespace Commons::Tools
