#pragma once
// The notifications about one character: its controllers, its concrete class and outside
// observers (popups, skill effects) subscribe here. The character empties it on every spawn, so a
// pooled character never carries a listener of its previous life.
#include <vector>

#include "Characters/Controller/AnimState.h"
#include "events/Event.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

class EventManager {
public:
    using Character = Common::Character;
    using Targets = const std::vector<Character*>&;

    // Subscribe with Add(obj, &T::Method) or Add(fn); Remove drops the most recent matching
    // subscription. Subscribers run in subscription order.
    Engine::Event<Targets, float> OnAttackStart;        // targets, damage before defence
    Engine::Event<Targets, float> OnAttackEnd;          // targets, damage
    Engine::Event<Character*, float> OnReceiveDamage;   // attacker (may be null), damage before defence
    Engine::Event<> OnMoveComplete;
    Engine::Event<> OnStatsChanged;
    Engine::Event<> OnHealthChanged;
    Engine::Event<int> OnProduceBread;                  // bread produced
    Engine::Event<bool> OnDeath;                        // isNaturalDeath
    Engine::Event<AnimState> OnAnimationChanged;

    void NotifyOnAttackStart(Targets targets, float damage) { OnAttackStart.Raise(targets, damage); }
    void NotifyOnAttackEnd(Targets targets, float damage) { OnAttackEnd.Raise(targets, damage); }
    void NotifyOnReceiveDamage(Character* attacker, float damage) { OnReceiveDamage.Raise(attacker, damage); }
    void NotifyOnMoveComplete() { OnMoveComplete.Raise(); }
    void NotifyOnStatsChanged() { OnStatsChanged.Raise(); }
    void NotifyOnHealthChanged() { OnHealthChanged.Raise(); }
    void NotifyOnProduceBread(int produceCount) { OnProduceBread.Raise(produceCount); }
    void NotifyOnDeath(bool isNaturalDeath) { OnDeath.Raise(isNaturalDeath); }
    void NotifyOnAnimationChanged(AnimState state) { OnAnimationChanged.Raise(state); }

    void RemoveAllEvents();
};

}  // namespace Characters::Controller
