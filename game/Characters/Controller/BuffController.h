#pragma once
// Timed and permanent stat buffs of one character, filed by buff id: adding one merges its
// modifiers into the stats and, with a duration, records its expiry in scaled game time; the
// per-frame check takes expired groups out again.
#include <map>
#include <string>
#include <vector>

#include "Characters/Common/ICharacterController.h"
#include "Characters/Common/StatsModifier.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

class StatsController;

struct BuffTime {
    float originalTime = 0;  // duration
    double time = 0;         // game time of expiry

    BuffTime() = default;
    explicit BuffTime(float duration);
};

class BuffController : public Common::ICharacterController {
public:
    BuffController(Common::Character& character, StatsController& stats);

    void Start() override {}
    void Spawn() override {}
    void StatsInitialized() override {}
    void Update() override { CheckAndRemoveExpiredBuffs(); }
    // A pooled character starts its next life without the buffs of the last one: the modifiers
    // went with the stats reset, so the bookkeeping must go too.
    void Return() override;

    // Adds the modifiers under buffId; a duration <= 0 keeps them until removed.
    void AddBuff(const std::string& buffId, const std::vector<Common::StatsModifierPtr>& modifiers, float duration);
    void RemoveBuff(const std::string& buffId);
    bool HasBuff(const std::string& buffId) const { return _buffModifiersMaps.count(buffId) != 0; }
    void CheckAndRemoveExpiredBuffs();

    // The modifiers and skill effects buff cards gave the character's side.
    void AddAllBuffCardEffects();
    void RemoveAllBuffCardEffects();

private:
    Common::Character* _character;
    StatsController* _stats;
    std::map<std::string, std::vector<Common::StatsModifierPtr>> _buffModifiersMaps;
    std::map<std::string, BuffTime> _buffRemoveTimes;
};

}  // namespace Characters::Controller
