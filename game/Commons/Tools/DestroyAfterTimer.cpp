/*
 * Counts frame time from each activation, then gives its object back to the pools.
 */
#include "Commons/Tools/DestroyAfterTimer.h"

#include "Commons/Tools/PoolManager.h"
#include "time/Time.h"

namespace Commons::Tools {

void DestroyAfterTimer::OnActivate() { StartRoutine(CountDown()); }

Engine::Routine DestroyAfterTimer::CountDown() {
    float elapsed = 0;
    while (elapsed < timeToDeSpawn) {
        elapsed += Engine::Time::Dt();
        co_await Engine::NextFrame();
    }
    // Without a pool manager the routine just ends and the object stays active.
    if (PoolManager* pools = PoolManager::Instance()) pools->Recycle(this);
}

}  // namespace Commons::Tools
