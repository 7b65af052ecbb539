#include "Characters/Controller/BuffController.h"

#include "Characters/Common/Character.h"
#include "Characters/Controller/StatsController.h"
#include "time/Time.h"

namespace Characters::Controller {

BuffTime::BuffTime(float duration) : originalTime(duration), time(Engine::Time::Now() + duration) {}

BuffController::BuffController(Common::Character& character, StatsController& stats)
    : _character(&character), _stats(&stats) {}

void BuffController::Return() {
    _buffModifiersMaps.clear();
    _buffRemoveTimes.clear();
}

void BuffController::AddBuff(const std::string& buffId, const std::vector<Common::StatsModifierPtr>& modifiers,
                             float duration) {
    RemoveBuff(buffId);
    _buffModifiersMaps[buffId] = modifiers;
    _stats->MergeModifiers(modifiers);
    if (duration > 0) _buffRemoveTimes[buffId] = BuffTime(duration);
}

void BuffController::RemoveBuff(const std::string& buffId) {
    auto it = _buffModifiersMaps.find(buffId);
    if (it != _buffModifiersMaps.end()) {
        _stats->SplitModifiers(it->second);
        _buffModifiersMaps.erase(it);
    }
    _buffRemoveTimes.erase(buffId);
}

void BuffController::CheckAndRemoveExpiredBuffs() {
    if (_buffRemoveTimes.empty()) return;
    const double now = Engine::Time::Now();
    for (auto it = _buffRemoveTimes.begin(); it != _buffRemoveTimes.end();) {
        if (it->second.time > now) {
            ++it;
            continue;
        }
        std::string id = it->first;
        it = _buffRemoveTimes.erase(it);
        auto mods = _buffModifiersMaps.find(id);
        if (mods != _buffModifiersMaps.end()) {
            _stats->SplitModifiers(mods->second);
            _buffModifiersMaps.erase(mods);
        }
    }
}

void BuffController::AddAllBuffCardEffects() {
    // The side's buff-card modifiers and skill effects live in the global buff store; with no store
    // in the scene there is nothing to add.
}

void BuffController::RemoveAllBuffCardEffects() {}

}  // namespace Characters::Controller
