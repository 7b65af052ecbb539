#pragma once
// Timed and permanent stat buffs of one character, filed by buff id: adding one merges its
// modifiers into the stats and, with a duration, records its expiry in scaled game time (a paused
// game freezes it); the per-frame check takes an expired group out again. A running buff is
// refreshed by id instead of being given twice. The controller also applies, at every spawn, the
// modifiers and skill effects the side's buff cards hold, and takes them off at the return.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/BuffModifier.h"
#include "Characters/Common/ICharacterController.h"
#include "Characters/Common/ModifierOperation.h"
#include "Characters/Common/StatsModifier.h"

namespace Characters::Common {
class Character;
}
namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Characters::Controller {

class IBuffCardSource;
class StatsController;

struct Buff {
    // A buff added under this id gets an id of its own, so such buffs stack.
    static constexpr const char* DefaultID = "default_buff_id";
};

struct BuffTime {
    float originalTime = 0;  // duration, seconds
    double time = 0;         // scaled game time of expiry

    BuffTime() = default;
    explicit BuffTime(float duration);
};

class BuffController : public Common::ICharacterController {
public:
    using SkillEffectPtr = std::shared_ptr<Items::SkillEffects::ProjectileEffect>;

    BuffController(Common::Character& character, StatsController& stats);
    ~BuffController() override;

    void Start() override {}
    void Spawn() override {}
    void StatsInitialized() override {}
    void Update() override { CheckAndRemoveExpiredBuffs(); }
    // A pooled character starts its next life without the buffs of the last one: the stats
    // controller dropped their modifiers, so the ids and expiry times must go too, or a refresh
    // would succeed on a buff that is no longer there.
    void Return() override;

    bool ContainsBuff(const std::string& buffName) const { return _buffModifiersMaps.count(buffName) != 0; }
    // Moves a timed buff's expiry to now + durationTime (0: now + its own duration). False for a
    // negative duration or an id without expiry.
    bool TryRefreshBuffTime(const std::string& buffName, float durationTime);

    // Merges the modifier under buffId. duration > 0 sets the whole buff's expiry to now + duration;
    // otherwise an expiry already set stays, and a new id without one is permanent.
    void AddBuff(const std::string& buffId, const Common::StatsModifierPtr& modifier, float duration);
    void AddBuff(const std::string& buffId, const std::vector<std::shared_ptr<const Common::BuffModifier>>& buffModifiers);
    // A single-stat buff: modifier (statsName, change, operation), source Buff, priority 3.
    void AddBuff(const std::string& buffId, const std::string& statsName, float change, float duration,
                 Common::ModifierOperation operation);
    // Refreshes the buff if it runs (no second copy); otherwise adds its modifiers. True when it
    // was refreshed.
    bool RefreshOrAddBuff(const std::string& buffId, const std::vector<std::shared_ptr<const Common::BuffModifier>>& buffModifiers,
                          float duration);
    void RemoveBuffById(const std::string& id);
    // Takes off one single-stat buff with this stat, value and operation. False when none matches.
    bool RemoveBuff(const std::string& statsName, float change, Common::ModifierOperation operation);
    void CheckAndRemoveExpiredBuffs();

    // Keeps the effect (a copy of it when cloneEffect) and applies it to the character.
    void AddSkillEffect(const SkillEffectPtr& skillEffect, bool cloneEffect);
    const std::vector<SkillEffectPtr>& SkillEffects() const { return _skillEffects; }

    // The side's buff-card modifiers and skill effects (last step of the spawn) and their removal
    // (last step of the return).
    void AddAllBuffCardEffects();
    void RemoveAllBuffCardEffects();

    // The store of buff-card effects; null: none.
    static void SetBuffCardSource(const IBuffCardSource* source);
    static const IBuffCardSource* BuffCardSource();

    size_t ActiveBuffCount() const { return _buffModifiersMaps.size(); }
    const BuffTime* ExpiryOf(const std::string& buffId) const;

private:
    std::map<std::string, std::vector<Common::StatsModifierPtr>> _buffModifiersMaps;
    std::map<std::string, BuffTime> _buffRemoveTimes;
    std::vector<SkillEffectPtr> _skillEffects;
    Common::Character* _character;
    StatsController* _stats;
    std::vector<std::string> _keysToRemove;
    // Numbers the ids of default-id buffs. Counted, not taken from the modifier's address, so a
    // seed replays the same ids and the same expiry order.
    unsigned _defaultIdSerial = 0;
};

}  // namespace Characters::Controller
