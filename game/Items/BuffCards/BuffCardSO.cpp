#include "Items/BuffCards/BuffCardSO.h"

#include <cmath>

#include "Characters/Common/StatsType.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "assets/Assets.h"
#include "assets/JsonField.h"

namespace Items::BuffCards {

using Characters::Common::CharacterType;
using Characters::Common::ModifierOperation;
using Characters::Common::ModifierSourceType;
using Characters::Common::StatsModifier;
using Characters::Common::StatsType;

namespace {

// A name or a number of an int32 enumeration; false (with the field named) for anything else.
template <class E, size_t N>
bool ParseEnum(const Engine::JsonField& f, const char* const (&names)[N], E& out) {
    if (!f.Exists()) return true;
    if (f.Raw()->is_number()) {
        const int v = f.Int(-1);
        if (v < 0 || v >= static_cast<int>(N)) {
            f.Error("value " + std::to_string(v) + " is not one of 0.." + std::to_string(N - 1));
            return false;
        }
        out = static_cast<E>(v);
        return true;
    }
    const std::string s = f.String();
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    std::string known;
    for (size_t i = 0; i < N; ++i) known += (i ? ", " : "") + std::string(names[i]);
    f.Error("'" + s + "' is not one of " + known);
    return false;
}

const char* const kOperations[] = {"Add", "BaseMultIncrease", "CurrentMultIncrease", "Override"};
const char* const kSides[] = {"Ally", "Enemy", "Neutral"};
const char* const kSources[] = {"Talent", "Equipment", "Skill", "Buff", "Global"};

std::string FileStem(const Engine::JsonField& j) {
    std::string file = j.File();
    if (auto slash = file.find_last_of('/'); slash != std::string::npos) file = file.substr(slash + 1);
    if (auto dot = file.rfind(".json"); dot != std::string::npos) file = file.substr(0, dot);
    return file;
}

// One modifier entry, or none when it is broken (logged with its field): a card that changes a
// stat nobody has, or by a value that is not a number, would otherwise act on every character
// of its side.
Characters::Common::StatsModifierPtr ReadModifier(const Engine::JsonField& m) {
    if (!m.IsObject()) {
        m.Error("expected a modifier object; it is left out");
        return nullptr;
    }
    auto mod = std::make_shared<StatsModifier>();
    mod->sourceType = ModifierSourceType::Global;
    mod->priority = BuffCardSO::DefaultPriority;
    mod->statsName = m["statsName"].String();
    if (!StatsType::IsCommon(mod->statsName)) {
        m["statsName"].Error("'" + mod->statsName +
                             "' is not one of 攻击力, 防御力, 生命值, 攻击速度, 攻击范围, 暴击率, 暴击倍率, 移动速度; "
                             "the modifier is left out");
        return nullptr;
    }
    const Engine::JsonField value = m["value"];
    if (!value.Exists() || !value.Raw()->is_number() || !std::isfinite(value.Float(0))) {
        value.Error("expected a finite number; the modifier is left out");
        return nullptr;
    }
    mod->value = value.Float(0);
    if (!ParseEnum(m["operation"], kOperations, mod->operation)) return nullptr;
    if (!ParseEnum(m["sourceType"], kSources, mod->sourceType)) return nullptr;
    mod->priority = m["priority"].Int(mod->priority);
    return mod;
}

}  // namespace

void BuffCardSO::FromJson(const Engine::JsonField& j, BuffCardSO& out) {
    out.buffCardId = j["buffCardId"].String();
    out.buffCardName = j["buffCardName"].String();
    out.sprite = j["sprite"].String();
    out.buffCardDesc = j["buffCardDesc"].String();
    if (out.buffCardId.empty()) {
        // The popup counts copies by this id and the battle log names cards by it: a card without
        // one gets its file's name, never a value that changes from run to run.
        out.buffCardId = FileStem(j);
        j["buffCardId"].Error("a buff card needs its id; using '" + out.buffCardId + "'");
    }

    // A card for a side that is neither the allies nor the enemies has nobody to act on: it is
    // kept out of the draw instead of failing half-way through its gain.
    if (!ParseEnum(j["buffTarget"], kSides, out.buffTarget)) {
        out._usable = false;
    } else if (out.buffTarget == CharacterType::Neutral) {
        j["buffTarget"].Error("a buff card is for Ally or Enemy, not Neutral; the card is never handed out");
        out._usable = false;
    }

    const Engine::JsonField mods = j["modifiers"];
    for (size_t i = 0; i < mods.Size(); ++i)
        if (auto mod = ReadModifier(mods[i])) out.modifiers.push_back(std::move(mod));

    const Engine::JsonField effects = j["effects"];
    for (size_t i = 0; i < effects.Size(); ++i) {
        const Engine::JsonField e = effects[i];
        if (e.IsObject()) {
            auto effect = SkillEffects::ProjectileEffect::Load(e);
            if (!e["effectId"].Exists()) {
                // A repeated card powers up the effect it gave before, found by this id; a made-up
                // id would differ between runs, so the card's own name stands in.
                effect->effectId = out.buffCardId + "#" + std::to_string(i);
                e["effectId"].Error("a buff card's effect needs its id; using '" + effect->effectId + "'");
            }
            out.effects.push_back(std::move(effect));
            continue;
        }
        const std::string path = e.String();
        auto effect = path.empty() ? nullptr : Engine::Assets::Get<SkillEffects::ProjectileEffect>(path);
        if (!effect) {
            e.Error("no skill effect asset '" + path + "'; the effect is left out");
            continue;
        }
        out.effects.push_back(std::move(effect));
    }
}

void BuffCardSO::Validate(const Engine::JsonField& j) const {
    if (buffCardName.empty()) j["buffCardName"].Error("a buff card needs a name");
    if (sprite.empty()) j["sprite"].Error("a buff card needs a picture");
    if (modifiers.empty() && effects.empty()) j.Warning("the buff card gives nothing: no modifier and no effect");
}

}  // namespace Items::BuffCards
