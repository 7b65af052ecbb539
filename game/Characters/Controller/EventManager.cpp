/*
 * Drops the subscribers of all nine events together; an event added to the class needs its own
 * line here, or its listeners survive the reset.
 */
#include "Characters/Controller/EventManager.h"

namespace Characters::Controller {

void EventManager::RemoveAllEvents() {
    OnAttackStart.RemoveAll();
    OnAttackEnd.RemoveAll();
    OnReceiveDamage.RemoveAll();
    OnMoveComplete.RemoveAll();
    OnStatsChanged.RemoveAll();
    OnHealthChanged.RemoveAll();
    OnProduceBread.RemoveAll();
    OnDeath.RemoveAll();
    OnAnimationChanged.RemoveAll();
}

}  // namespace Characters::Controller
