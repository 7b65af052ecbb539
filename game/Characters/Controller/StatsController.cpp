/*
 * Computes a stat on its first read and serves it from two caches until something marks it dirty.
 * Initialize stores the base stats, level changes rewrite those from their original values,
 * modifiers wait in one list per stat, and GetValue combines them. A change to a base value or a
 * modifier list has to be followed by a dirty mark, or GetValue keeps serving the old number.
 * Health is held as the amount lost, so a change of the maximum also runs ReclampLostHealth, with
 * the alive state taken before the change.
 */
#include "Characters/Controller/StatsController.h"

#include <algorithm>
#include <cmath>

#include "Commons/AnimationCurveData.h"
#include "Core/ToolKits/Log.h"
#include "random/Random.h"

namespace Characters::Controller {

using Common::StatsModifierPtr;
using Common::StatsType;
using Commons::CureName;
using Core::ToolKits::Log;

StatsController::StatsController(Engine::Handle<Common::Character> character, OwnerHooks hooks)
    : _character(std::move(character)), _hooks(std::move(hooks)) {}

void StatsController::Initialize(const Items::Cards::CardData& cardData) {
    for (Common::BaseStats& stat : cardData.GetStats()) {
        // The key is copied out first, because the next statement moves the stat away.
        std::string key = stat.StatsName();
        _baseStats.insert_or_assign(key, std::move(stat));
        // Dirty: a value cached from a replaced stat would no longer match its base value. Entered
        // even when not cached yet, so the first read of each stat in battle finds its slot and
        // allocates nothing.
        MarkDirty(key);
    }
    Resistance = cardData.resistance;
    ResistanceList = cardData.resistanceList;
}

// Changes the fields directly and calls no hook, so neither the health bar nor any listener hears
// of the reset.
void StatsController::Return() {
    for (auto& [key, stat] : _baseStats) stat.ResetValue();
    _lostHealth = 0;
    _level = 1;
    levelUpCost = 0;
    // Emptied in place, not freed: the next life of this pooled object reads and modifies the same
    // stats, and rebuilding the map nodes would allocate on its first attacks.
    for (auto& [key, list] : _statsModifiers) list.clear();
    for (auto& [key, cached] : _finalStatsCache) cached = Common::DirtyFlagStats::dirty();
    _knownStats = {};
}

std::string StatsController::OwnerName() const { return _hooks.name ? _hooks.name() : std::string(); }

// Both caches have to be cleared together: GetValue asks the array first, so a valid entry left
// there would hide the dirty one in the map.
void StatsController::MarkDirty(std::string_view statsName) {
    if (const int k = Common::StatsType::IndexOf(statsName); k >= 0) _knownStats[size_t(k)] = {};
    auto it = _finalStatsCache.find(statsName);
    if (it != _finalStatsCache.end()) it->second = Common::DirtyFlagStats::dirty();
    else _finalStatsCache.emplace(std::string(statsName), Common::DirtyFlagStats::dirty());
}

bool StatsController::ModifierComparison(const StatsModifierPtr& e1, const StatsModifierPtr& e2) {
    if (e1->priority != e2->priority) return e1->priority < e2->priority;
    return static_cast<int>(e1->operation) < static_cast<int>(e2->operation);
}

// Looks in the array, then in the map, and only then computes. A stat without a base value logs an
// error and returns 0 uncached, so each such read logs again; callers unsure of a stat ask HasStat
// first.
float StatsController::GetValue(std::string_view statsName) {
    const int known = Common::StatsType::IndexOf(statsName);
    if (known >= 0 && _knownStats[size_t(known)].valid) return _knownStats[size_t(known)].value;
    auto cached = _finalStatsCache.find(statsName);
    if (cached != _finalStatsCache.end() && !cached->second.IsDirty) {
        if (known >= 0) _knownStats[size_t(known)] = {cached->second.Value, true};
        return cached->second.Value;
    }

    auto base = _baseStats.find(statsName);
    if (base == _baseStats.end()) {
        Log::Error("角色 " + OwnerName() + " 不存在属性 " + std::string(statsName));
        return 0;
    }
    // The base is kept apart from the running value because BaseMultIncrease scales the base
    // alone. With base 100, Add 20, BaseMultIncrease 0.5 and CurrentMultIncrease 0.1 applied in
    // that order, v goes 120, 170, 187. An Override discards what came before it, while modifiers
    // sorted after it still apply.
    const float b = base->second.Value();
    float v = b;
    auto mods = _statsModifiers.find(statsName);
    if (mods != _statsModifiers.end()) {
        std::sort(mods->second.begin(), mods->second.end(), ModifierComparison);
        for (const StatsModifierPtr& m : mods->second) {
            switch (m->operation) {
                case Common::ModifierOperation::Add: v = v + m->value; break;
                case Common::ModifierOperation::BaseMultIncrease: v = v + b * m->value; break;
                case Common::ModifierOperation::CurrentMultIncrease: v = v + v * m->value; break;
                case Common::ModifierOperation::Override: v = m->value; break;
            }
        }
    }
    if (!(v > 0)) v = 0;  // also turns a NaN into the neutral 0
    if (cached != _finalStatsCache.end()) cached->second = Common::DirtyFlagStats(v, false);
    else _finalStatsCache.emplace(std::string(statsName), Common::DirtyFlagStats(v, false));
    if (known >= 0) _knownStats[size_t(known)] = {v, true};
    return v;
}

float StatsController::GetOriginValue(std::string_view statsName) const {
    auto it = _baseStats.find(statsName);
    return it == _baseStats.end() ? 0.0f : it->second.OriginalValue();
}

void StatsController::SetBaseValue(std::string_view statsName, float newValue) {
    auto it = _baseStats.find(statsName);
    if (it != _baseStats.end()) it->second.SetValue(newValue);
}

std::optional<float> StatsController::CurrentMaxHealth() {
    if (!HasStat(StatsType::Health)) return std::nullopt;
    return GetValue(StatsType::Health);
}

// The isAlive hook decides when present. Otherwise the maximum from before the change is compared,
// since a lowered maximum could make a living owner look dead.
bool StatsController::OwnerAlive(float maxHealthBefore) const {
    if (_hooks.isAlive) return _hooks.isAlive();
    return _lostHealth < maxHealthBefore;
}

void StatsController::RefreshHealthBar() {
    if (!_hooks.healthBarFill) return;
    std::optional<float> max = CurrentMaxHealth();
    // A maximum of 0 is skipped to avoid dividing by it. With maximum 200 and 50 lost the bar gets
    // 0.75.
    if (max && *max > 0) _hooks.healthBarFill(Engine::Clamp01((*max - _lostHealth) / *max));
}

void StatsController::ReclampLostHealth(bool wasAlive) {
    std::optional<float> max = CurrentMaxHealth();
    if (!max) return;
    float lost = std::clamp(_lostHealth, 0.0f, *max);
    // If the maximum falls from 100 to 50 with 80 lost, the clamp gives 50 lost and 0 left, so a
    // living owner is set to 49 lost and keeps 1. With a maximum of 1 or less the loss becomes 0
    // instead.
    if (wasAlive && *max - lost < 1) lost = *max > 1 ? *max - 1 : 0;
    _lostHealth = lost;
    RefreshHealthBar();
    if (_hooks.healthChanged) _hooks.healthChanged();
}

void StatsController::MergeModifiers(const StatsModifierPtr& modifier) {
    if (!modifier) {
        Log::Warning("角色 " + OwnerName() + " 合并了空的属性修改器");
        return;
    }
    const bool health = modifier->statsName == StatsType::Health;
    bool alive = false;
    // Has to be read before the list changes. CurrentMaxHealth is used rather than MaxHealth so
    // that an owner without a health stat logs no error.
    if (health) alive = OwnerAlive(CurrentMaxHealth().value_or(0));
    _statsModifiers[modifier->statsName].push_back(modifier);
    MarkDirty(modifier->statsName);
    if (health) ReclampLostHealth(alive);
    if (_hooks.statsChanged) _hooks.statsChanged();
}

void StatsController::SplitModifiers(const StatsModifierPtr& modifier) {
    if (!modifier) {
        Log::Warning("角色 " + OwnerName() + " 移除了空的属性修改器");
        return;
    }
    const bool health = modifier->statsName == StatsType::Health;
    bool alive = false;
    if (health) alive = OwnerAlive(CurrentMaxHealth().value_or(0));
    auto list = _statsModifiers.find(modifier->statsName);
    if (list != _statsModifiers.end()) {
        // Matches by identity, not by content, so an equal modifier from another source stays. One
        // entry goes per call: a modifier merged twice must be split twice. One that is not found
        // still raises statsChanged.
        auto it = std::find_if(list->second.begin(), list->second.end(),
                               [&](const StatsModifierPtr& m) { return m.get() == modifier.get(); });
        if (it != list->second.end()) list->second.erase(it);
    }
    MarkDirty(modifier->statsName);
    if (health) ReclampLostHealth(alive);
    if (_hooks.statsChanged) _hooks.statsChanged();
}

void StatsController::SetLostHealth(float value) {
    // std::clamp would let a NaN through, and it would then spoil later health arithmetic.
    if (std::isnan(value)) {
        Log::Warning("角色 " + OwnerName() + " 的损失生命值不是数字，已忽略");
        return;
    }
    float max = MaxHealth();
    // The bounds are in order because GetValue never returns less than 0. A loss of 0 is full
    // health, a loss equal to the maximum is none left.
    _lostHealth = std::clamp(value, 0.0f, max);
    if (max > 0 && _hooks.healthBarFill) _hooks.healthBarFill(Engine::Clamp01((max - _lostHealth) / max));
    if (_hooks.healthChanged) _hooks.healthChanged();
}

float StatsController::AttackFloating() {
    return GetValue(StatsType::Attack) * (1 + Engine::Random::Float(-0.05f, 0.05f));
}

// Each call makes a roll and may move the crit counter, so take the data once per attack and pass
// it on.
Common::AttackInfo StatsController::AttackData() {
    Common::AttackInfo info;
    info.Attacker = _character;
    info.IsCrit = GetCriticalDamage(info.Damage);
    return info;
}

bool StatsController::GetCriticalDamage(float& criticalDamage) {
    float rate = GetValue(StatsType::CritRate);
    if (rate != 0) {
        float r = Engine::Random::Unit();
        // With a rate of 0.1 the successive chances are 0.1, 0.2, 0.3 and so on until a crit sets
        // the counter back to 1. A rate of 0 skips the roll and leaves the counter as it was.
        if (r < rate * static_cast<float>(_prdCounter)) {
            _prdCounter = 1;
            criticalDamage = AttackFloating() * CritMult();
            return true;
        }
        ++_prdCounter;
    }
    criticalDamage = AttackFloating();
    return false;
}

// The larger value wins and the two are not added: 30 for the type over a general 20 gives 30,
// while 10 for the type gives 20. The first entry of a type counts.
float StatsController::TryGetResistance(Items::Cards::ResistanceType type) const {
    for (const Items::Cards::ResistanceList& r : ResistanceList)
        if (r.type == type) return std::max(r.value, Resistance);
    return Resistance;
}

// The range stat counts in cells, so it is scaled by the cell width; without a width the result is
// 0.
float StatsController::AttRangeWorldUnit() {
    std::optional<float> width = _hooks.cellWidth ? _hooks.cellWidth() : std::nullopt;
    if (!width) return 0;
    return *width * AttRange();
}

// Callers store the new _level first, because the bar is given that field rather than the
// parameter.
void StatsController::UpdateLevelUpStats(int currentLevel) {
    const Commons::AnimationCurveData* curves = _hooks.curves ? _hooks.curves() : nullptr;
    if (!curves) Log::Error("角色 " + OwnerName() + " 没有成长曲线数据，按 0 成长计算");
    const float level = static_cast<float>(currentLevel);
    auto growth = [&](CureName name) { return curves ? curves->Evaluate(name, level) : 0.0f; };
    const float g20 = growth(CureName::Step18Growth20);
    const float g3 = growth(CureName::Step18Growth3);
    const float g2 = growth(CureName::Step18Growth2);
    const float g05 = growth(CureName::Step18Growth05);

    const bool hasHealth = HasStat(StatsType::Health);
    // Taken before the loop below replaces the base health, for the later reclamp.
    const bool alive = hasHealth && OwnerAlive(GetValue(StatsType::Health));

    struct Growth { std::string_view key; float g; float cap; };
    const float none = INFINITY;
    const Growth table[] = {
        {StatsType::Attack, g20, AttackDefenseCap}, {StatsType::Defense, g20, AttackDefenseCap},
        {StatsType::Health, g20, HealthCap},        {StatsType::AttSpeed, g3, none},
        {StatsType::CritRate, g3, none},            {StatsType::CritMult, g2, none},
        {StatsType::BreadYield, g2, none},          {StatsType::ProdTime, g05, none},
    };
    for (const Growth& row : table) {
        if (!HasStat(row.key)) continue;
        // Growth starts from the original value, not the current one, so levels do not compound
        // and going down works too: an original 100 with growth 0.5 gives 150 however often this
        // runs.
        float value = std::min(GetOriginValue(row.key) * (1 + row.g), row.cap);
        SetBaseValue(row.key, value);
        MarkDirty(row.key);
    }
    if (hasHealth) ReclampLostHealth(alive);
    if (_hooks.healthBarLevel) _hooks.healthBarLevel(_level);
    RefreshHealthBar();
    if (_hooks.statsChanged) _hooks.statsChanged();
}

void StatsController::LevelUp() {
    if (_level >= MaxLevel) return;
    _level += 1;
    UpdateLevelUpStats(_level);
    if (_hooks.levelEffect) _hooks.levelEffect(true);
}

void StatsController::SetLevel(int level, bool playEffects) {
    if (level == _level) return;
    // Out-of-range levels are clamped to 1 and MaxLevel, so 25 becomes 18.
    _level = std::clamp(level, 1, MaxLevel);
    UpdateLevelUpStats(_level);
    if (playEffects && _hooks.levelEffect) _hooks.levelEffect(true);
}

void StatsController::ResetLevel() {
    // At level 1 there is nothing to undo, so neither the recalculation nor the effect runs.
    if (_level < 2) return;
    _level = 1;
    UpdateLevelUpStats(1);
    if (_hooks.levelEffect) _hooks.levelEffect(false);
}

}  // namespace Characters::Controller
