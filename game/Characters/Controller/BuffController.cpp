/*
 * Files a character's stat modifiers in groups by buff id and keeps the stats controller in step:
 * what is filed here is merged there, and removal by id, by value or by expiry splits it out
 * again. Expiry times sit in a second map under the same ids, which Update checks. Buff-card
 * modifiers bypass both maps and go straight from the shared card source to the stats.
 */
#include "Characters/Controller/BuffController.h"

#include <algorithm>

#include "Characters/Common/Character.h"
#include "Characters/Controller/IBuffCardSource.h"
#include "Characters/Controller/StatsController.h"
#include "Core/ToolKits/Log.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "UI/Cell.h"
#include "time/Time.h"

namespace Characters::Controller {

using Common::StatsModifierPtr;
using Core::ToolKits::Log;

namespace {
// Shared by all controllers and not owned here, so it must outlive its use or be set back to null.
const IBuffCardSource* gBuffCardSource = nullptr;
constexpr size_t kKeysCapacity = 32;
}  // namespace

BuffTime::BuffTime(float duration) : originalTime(duration), time(Engine::Time::Now() + duration) {}

BuffController::BuffController(Common::Character& character, StatsController& stats)
    : _character(&character), _stats(&stats) {
    _keysToRemove.reserve(kKeysCapacity);
}

BuffController::~BuffController() = default;

void BuffController::SetBuffCardSource(const IBuffCardSource* source) { gBuffCardSource = source; }
const IBuffCardSource* BuffController::BuffCardSource() { return gBuffCardSource; }

void BuffController::Return() {
    // Skill effects are left alone here, because RemoveAllBuffCardEffects must call RemoveEffect
    // on them before dropping them.
    _buffModifiersMaps.clear();
    _buffRemoveTimes.clear();
}

const BuffTime* BuffController::ExpiryOf(const std::string& buffId) const {
    auto it = _buffRemoveTimes.find(buffId);
    return it == _buffRemoveTimes.end() ? nullptr : &it->second;
}

bool BuffController::TryRefreshBuffTime(const std::string& buffName, float durationTime) {
    if (durationTime < 0) return false;
    auto it = _buffRemoveTimes.find(buffName);
    if (it == _buffRemoveTimes.end()) return false;
    // For a buff of 5 s refreshed at time 20, a durationTime of 0 gives expiry 25 and 8 gives 28.
    // originalTime stays 5, so a later refresh with 0 uses 5 s again.
    const float duration = durationTime > 0 ? durationTime : it->second.originalTime;
    it->second.time = Engine::Time::Now() + duration;
    return true;
}

void BuffController::AddBuff(const std::string& buffId, const StatsModifierPtr& modifier, float duration) {
    if (!modifier) {
        Log::Warning("{}: 添加了空的buff修改器 {}", _character->charName, buffId);
        return;
    }
    std::string id = buffId;
    if (id == Buff::DefaultID) {
        // Each modifier object is a buff of its own; the same object again lands in its buff.
        id.clear();
        for (const auto& [key, mods] : _buffModifiersMaps)
            if (std::find(mods.begin(), mods.end(), modifier) != mods.end()) {
                id = key;
                break;
            }
        if (id.empty()) id = "buff#" + std::to_string(++_defaultIdSerial);
    }
    // One entry is filed per merge, even for an object added twice, so the group lists as many
    // entries as were merged.
    _buffModifiersMaps[id].push_back(modifier);
    _stats->MergeModifiers(modifier);
    if (duration > 0) _buffRemoveTimes[id] = BuffTime(duration);
}

void BuffController::AddBuff(const std::string& buffId,
                             const std::vector<std::shared_ptr<const Common::BuffModifier>>& buffModifiers) {
    // A group has one expiry, so the last positive duration wins: 5, 3 and 0 leave now + 3. Under
    // DefaultID, different modifiers get separate groups and keep their own times.
    for (const auto& m : buffModifiers)
        if (m) AddBuff(buffId, StatsModifierPtr(m), m->duration);
}

void BuffController::AddBuff(const std::string& buffId, const std::string& statsName, float change, float duration,
                             Common::ModifierOperation operation) {
    auto modifier = std::make_shared<Common::StatsModifier>();
    modifier->statsName = statsName;
    modifier->value = change;
    modifier->operation = operation;
    modifier->sourceType = Common::ModifierSourceType::Buff;
    // RemoveBuff looks for exactly this source and priority, so a change here must be made there
    // too.
    modifier->priority = 3;
    AddBuff(buffId, StatsModifierPtr(std::move(modifier)), duration);
}

bool BuffController::RefreshOrAddBuff(const std::string& buffId,
                                      const std::vector<std::shared_ptr<const Common::BuffModifier>>& buffModifiers,
                                      float duration) {
    if (ContainsBuff(buffId) && TryRefreshBuffTime(buffId, duration)) return true;
    // The given duration is used for the whole group in place of each modifier's own.
    for (const auto& m : buffModifiers)
        if (m) AddBuff(buffId, StatsModifierPtr(m), duration);
    return false;
}

void BuffController::RemoveBuffById(const std::string& id) {
    auto it = _buffModifiersMaps.find(id);
    if (it == _buffModifiersMaps.end()) return;
    // Moved out before the erase, so the modifiers are still there to be split from the stats.
    std::vector<StatsModifierPtr> mods = std::move(it->second);
    _buffModifiersMaps.erase(it);
    _stats->SplitModifiers(mods);
}

bool BuffController::RemoveBuff(const std::string& statsName, float change, Common::ModifierOperation operation) {
    for (auto it = _buffModifiersMaps.begin(); it != _buffModifiersMaps.end(); ++it) {
        auto& mods = it->second;
        // The value is compared exactly, so callers must pass the same float they added. The first
        // match in id order is taken, whichever group it is in.
        auto m = std::find_if(mods.begin(), mods.end(), [&](const StatsModifierPtr& p) {
            return p->statsName == statsName && p->value == change && p->operation == operation &&
                   p->sourceType == Common::ModifierSourceType::Buff && p->priority == 3;
        });
        if (m == mods.end()) continue;
        StatsModifierPtr found = *m;
        mods.erase(m);
        if (mods.empty()) {
            // The expiry is erased first, while it->first still exists. A group with modifiers
            // left keeps its expiry.
            _buffRemoveTimes.erase(it->first);
            _buffModifiersMaps.erase(it);
        }
        _stats->SplitModifiers(found);
        const UI::Cell* cell = _character->currentCell.Get();
        Log::Info("{0}行{1}列{2}失去了buff: {3}", cell ? cell->row : -1, cell ? cell->col : -1, _character->charName,
                  statsName);
        return true;
    }
    return false;
}

void BuffController::CheckAndRemoveExpiredBuffs() {
    _keysToRemove.clear();
    if (_buffRemoveTimes.empty()) return;
    const double now = Engine::Time::Now();
    // The ids are copied out because erasing inside this loop would invalidate its iterator. An
    // expiry equal to now already counts as over.
    for (const auto& [id, expiry] : _buffRemoveTimes)
        if (expiry.time <= now) _keysToRemove.push_back(id);
    for (const std::string& id : _keysToRemove) {
        _buffRemoveTimes.erase(id);
        RemoveBuffById(id);
    }
}

void BuffController::AddSkillEffect(const SkillEffectPtr& skillEffect, bool cloneEffect) {
    if (!skillEffect) return;
    SkillEffectPtr effect = cloneEffect ? skillEffect->Clone() : skillEffect;
    _skillEffects.push_back(effect);
    effect->ApplyEffect(_character);
}

void BuffController::AddAllBuffCardEffects() {
    const IBuffCardSource* source = gBuffCardSource;
    if (!source) return;
    const Common::CharacterType side = _character->characterType();
    if (const auto* modifiers = source->GlobalModifiersOf(side)) _stats->MergeModifiers(*modifiers);
    if (const auto* effects = source->GlobalSkillEffectsOf(side))
        for (const SkillEffectPtr& e : *effects) AddSkillEffect(e, false);
}

void BuffController::RemoveAllBuffCardEffects() {
    // Modifiers are split by identity, so the source must still list the same objects that were
    // merged at the spawn.
    if (const IBuffCardSource* source = gBuffCardSource)
        if (const auto* modifiers = source->GlobalModifiersOf(_character->characterType())) _stats->SplitModifiers(*modifiers);
    if (_skillEffects.empty()) return;
    // This also takes off effects added singly through AddSkillEffect, with or without a card
    // source.
    for (const SkillEffectPtr& e : _skillEffects) e->RemoveEffect(_character);
    _skillEffects.clear();
}

}  // namespace Characters::Controller
