#pragma once
// Every one-shot particle effect of the battle, by name. The numbering leaves gaps on purpose:
// 100s for effects shared by skills, 10000s and 11000s per character, 50000s for the interface.
// Data files store either the member's name or its number; both stay stable.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Commons::Particles {

enum class EffectName : int32_t {
    Skill_CheemsSakura = 100,
    Skill_CheemsSwordFlash = 101,
    Skill_MelonExplosion = 102,
    Skill_LevelUp = 103,
    Skill_SwordHItBlood = 104,
    Skill_LevelDown = 105,
    Skill_BardBasketballExplosion = 10000,
    Skill_BardOveralls = 10001,
    Skill_BardHair = 10002,
    Skill_BardGuitarDiffuse = 10003,
    Skill_BardGuitarBuff = 10004,
    Skill_GamblerJokerCard = 11000,
    Skill_GamblerBlackJokerCard = 11001,
    Skill_GamblerDoubleJokerCard = 11002,
    Skill_GamblerCardHit = 11003,
    UI_CharacterDeath = 50000,
    UI_CellClick = 50001,
};

struct EffectNameEntry {
    EffectName value;
    std::string_view name;
};

// Every member in declaration order (the showcase and the content check walk it).
inline constexpr std::array<EffectNameEntry, 17> AllEffectNames{{
    {EffectName::Skill_CheemsSakura, "Skill_CheemsSakura"},
    {EffectName::Skill_CheemsSwordFlash, "Skill_CheemsSwordFlash"},
    {EffectName::Skill_MelonExplosion, "Skill_MelonExplosion"},
    {EffectName::Skill_LevelUp, "Skill_LevelUp"},
    {EffectName::Skill_SwordHItBlood, "Skill_SwordHItBlood"},
    {EffectName::Skill_LevelDown, "Skill_LevelDown"},
    {EffectName::Skill_BardBasketballExplosion, "Skill_BardBasketballExplosion"},
    {EffectName::Skill_BardOveralls, "Skill_BardOveralls"},
    {EffectName::Skill_BardHair, "Skill_BardHair"},
    {EffectName::Skill_BardGuitarDiffuse, "Skill_BardGuitarDiffuse"},
    {EffectName::Skill_BardGuitarBuff, "Skill_BardGuitarBuff"},
    {EffectName::Skill_GamblerJokerCard, "Skill_GamblerJokerCard"},
    {EffectName::Skill_GamblerBlackJokerCard, "Skill_GamblerBlackJokerCard"},
    {EffectName::Skill_GamblerDoubleJokerCard, "Skill_GamblerDoubleJokerCard"},
    {EffectName::Skill_GamblerCardHit, "Skill_GamblerCardHit"},
    {EffectName::UI_CharacterDeath, "UI_CharacterDeath"},
    {EffectName::UI_CellClick, "UI_CellClick"},
}};

constexpr bool IsEffectName(int32_t v) {
    for (const EffectNameEntry& e : AllEffectNames)
        if (int32_t(e.value) == v) return true;
    return false;
}

// The member's name; a value outside the members reads as its number's absence ("").
constexpr std::string_view EffectNameText(EffectName n) {
    for (const EffectNameEntry& e : AllEffectNames)
        if (e.value == n) return e.name;
    return {};
}

constexpr std::optional<EffectName> EffectNameFromText(std::string_view text) {
    for (const EffectNameEntry& e : AllEffectNames)
        if (e.name == text) return e.value;
    return std::nullopt;
}

}  // namespace Commons::Particles
