#pragma once
// Per-character owner of stats: turns the level-1 values of the definition record, the level and
// the modifiers merged by equipment, buffs and buff cards into final values, caches them, tracks
// the health lost and the level, and rolls critical hits.
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Characters/Common/AttackInfo.h"
#include "Characters/Common/BaseStats.h"
#include "Characters/Common/DirtyFlagStats.h"
#include "Characters/Common/StatsModifier.h"
#include "Items/Cards/CardData.h"
#include "core/Core.h"

namespace Commons {
class AnimationCurveData;
}

namespace Characters::Controller {

class StatsController {
public:
    static constexpr int MaxLevel = 18;
    static constexpr float AttackDefenseCap = 114514;
    static constexpr float HealthCap = 1919810;

    // What the controller needs from its character. The character fills these when it creates the
    // controller; any hook left empty is skipped, so the controller also works on its own.
    struct OwnerHooks {
        std::function<std::string()> name;                 // the owner's object name, for the log
        std::function<void()> statsChanged;                // the owner's OnStatsChanged
        std::function<void()> healthChanged;               // the owner's OnHealthChanged
        std::function<void(float)> healthBarFill;          // remaining fraction 0..1
        std::function<void(int)> healthBarLevel;           // level shown on the bar
        std::function<std::optional<float>()> cellWidth;   // width of the owner's row, none without a cell
        std::function<void(bool levelUp)> levelEffect;     // the level-up / level-down particle
        std::function<const Commons::AnimationCurveData*()> curves;  // the battle's growth curves
        std::function<bool()> isAlive;                     // absent: alive while health remains
    };

    explicit StatsController(Engine::Handle<Common::Character> character, OwnerHooks hooks = {});

    // Takes the record's stats (fresh copies) and resistances. Level, lost health, modifiers and
    // the cache are left alone: Return resets those.
    void Initialize(const Items::Cards::CardData& cardData);

    // Character controller life cycle.
    void Start() {}
    void Spawn() {}
    void StatsInitialized() {}
    void Update() {}
    void Return();

    float GetValue(std::string_view statsName);
    bool HasStat(std::string_view statsName) const { return _baseStats.find(statsName) != _baseStats.end(); }

    void MergeModifiers(const Common::StatsModifierPtr& modifier);
    template <class Seq>
        requires requires(const Seq& s) { std::begin(s); }
    void MergeModifiers(const Seq& modifiers) {
        for (const auto& m : modifiers) MergeModifiers(Common::StatsModifierPtr(m));
    }
    void SplitModifiers(const Common::StatsModifierPtr& modifier);
    template <class Seq>
        requires requires(const Seq& s) { std::begin(s); }
    void SplitModifiers(const Seq& modifiers) {
        for (const auto& m : modifiers) SplitModifiers(Common::StatsModifierPtr(m));
    }

    // Critical roll: the chance grows by the crit rate with every attack since the last crit.
    bool GetCriticalDamage(float& criticalDamage);
    float TryGetResistance(Items::Cards::ResistanceType type) const;

    void LevelUp();
    void SetLevel(int level, bool playEffects);
    void ResetLevel();

    // Derived values.
    float AttackOrigin() { return GetValue(Common::StatsType::Attack); }
    float AttackFloating();  // attack x (1 + r), r uniform in [-0.05, 0.05], a fresh roll each read
    Common::AttackInfo AttackData();
    float Defense() { return GetValue(Common::StatsType::Defense); }
    float MaxHealth() { return GetValue(Common::StatsType::Health); }
    float AttSpeed() { return GetValue(Common::StatsType::AttSpeed); }
    float AttRange() { return GetValue(Common::StatsType::AttRange); }
    float CritRate() { return GetValue(Common::StatsType::CritRate); }
    float CritMult() { return GetValue(Common::StatsType::CritMult); }
    float MoveSpeed() { return GetValue(Common::StatsType::MoveSpeed); }
    float AttRangeWorldUnit();
    float LostHealth() const { return _lostHealth; }
    void LostHealth(float value) { SetLostHealth(value); }

    int Level() const { return _level; }
    int levelUpCost = 0;  // experience spent on level-ups since placed or reset
    float Resistance = 0;
    std::vector<Items::Cards::ResistanceList> ResistanceList;

    int PrdCounter() const { return _prdCounter; }
    const OwnerHooks& Hooks() const { return _hooks; }
    void SetHooks(OwnerHooks hooks) { _hooks = std::move(hooks); }

    // Sort order of modifiers: ascending priority, then ascending operation.
    static bool ModifierComparison(const Common::StatsModifierPtr& e1, const Common::StatsModifierPtr& e2);

private:
    float GetOriginValue(std::string_view statsName) const;
    void SetBaseValue(std::string_view statsName, float newValue);
    void SetLostHealth(float value);
    void UpdateLevelUpStats(int currentLevel);
    void MarkDirty(std::string_view statsName);
    void RefreshHealthBar();
    std::string OwnerName() const;
    bool OwnerAlive(float maxHealthBefore) const;
    // Maximum health as it is now, without logging when the owner has no health stat.
    std::optional<float> CurrentMaxHealth();
    // After a change of the maximum health the lost health must fit again; a living character
    // keeps at least 1 health instead of standing at 0 until the next hit kills it.
    void ReclampLostHealth(bool wasAlive);

    Engine::Handle<Common::Character> _character;
    OwnerHooks _hooks;
    std::map<std::string, Common::BaseStats, std::less<>> _baseStats;
    std::map<std::string, Common::DirtyFlagStats, std::less<>> _finalStatsCache;
    // The clean entries of the cache above for the twelve known keys, beside each other in the
    // controller: stats are read many times a frame per character, and walking the map's nodes
    // costs cache misses on a full board. Always equal to the map's entry when valid.
    struct KnownStat {
        float value = 0;
        bool valid = false;
    };
    std::array<KnownStat, Common::StatsType::KeyCount> _knownStats{};
    std::map<std::string, std::vector<Common::StatsModifierPtr>, std::less<>> _statsModifiers;
    int _prdCounter = 1;
    float _lostHealth = 0;
    int _level = 1;
};

}  // namespace Characters::Controller
