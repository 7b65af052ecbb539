/*
 * Reads an equipment kind from JSON into stat modifiers and effect templates, and turns the
 * modifiers into text for display. The constructor gives a new object one default modifier per
 * equipable stat; FromJson drops that list once the record has a "modifiers" field and keeps only
 * the entries that pass its checks. The list of equipable stats guards both ends: the loader
 * leaves out a stat that is not in it, and the describing code throws on one. Validate only logs
 * what is absent and leaves the object as it is.
 */
#include "Items/Equipments/EquipmentData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Characters/Common/StatsType.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "assets/Assets.h"
#include "assets/JsonField.h"

namespace Items::Equipments {

using Characters::Common::EquipmentModifier;
using Characters::Common::ModifierOperation;
using Characters::Common::StatsType;

const std::vector<std::string>& EquipmentData::EquipableStats() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> stats{
        std::string(StatsType::Attack),   std::string(StatsType::Defense),  std::string(StatsType::Health),
        std::string(StatsType::AttSpeed), std::string(StatsType::AttRange), std::string(StatsType::CritRate),
        std::string(StatsType::CritMult)};
    return stats;
}

EquipmentData::EquipmentData() {
    for (const std::string& s : EquipableStats()) {
        auto m = std::make_shared<EquipmentModifier>();
        // Only the stat is set here; value, operation and priority stay at EquipmentModifier's own
        // defaults.
        m->statsName = s;
        modifiers.push_back(std::move(m));
    }
}

// Null entries are skipped, so the result can be shorter than `effects` and the indexes of the two
// need not match.
std::vector<std::shared_ptr<SkillEffects::ProjectileEffect>> EquipmentData::GetEffectsClone() const {
    std::vector<std::shared_ptr<SkillEffects::ProjectileEffect>> out;
    out.reserve(effects.size());
    for (const auto& e : effects)
        if (e) out.push_back(e->Clone());
    return out;
}

namespace {

// The general numeric format: no trailing zeros, and float noise (0.15 × 100) rounded away.
std::string General(double v) {
    char buf[32];
    // Six significant digits: 12.5 stays "12.5", while 1234567 becomes "1.23457e+06". Even the
    // longest such text fits the buffer with room to spare.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The trailing space belongs to the label, so a modifier of value 0 still ends its line with it.
std::string Label(const std::string& statsName) {
    const auto& stats = EquipmentData::EquipableStats();
    if (std::find(stats.begin(), stats.end(), statsName) == stats.end()) throw std::out_of_range("statsName");
    return statsName + " ";
}

// False means the entry must be dropped, and the reason is already logged. An absent field is no
// failure: `out` keeps the default it came with.
bool ParseOperation(const Engine::JsonField& f, ModifierOperation& out) {
    // The position in this list is cast straight to ModifierOperation, so the order must match the
    // enum's values 0 to 3.
    static const char* names[] = {"Add", "BaseMultIncrease", "CurrentMultIncrease", "Override"};
    if (!f.Exists()) return true;
    if (f.Raw()->is_number()) {
        const int v = f.Int(-1);
        if (v < 0 || v > 3) {
            f.Error("expected 0..3 or Add, BaseMultIncrease, CurrentMultIncrease, Override");
            return false;
        }
        out = static_cast<ModifierOperation>(v);
        return true;
    }
    const std::string s = f.String();
    for (int i = 0; i < 4; ++i)
        if (s == names[i]) {
            out = static_cast<ModifierOperation>(i);
            return true;
        }
    f.Error("'" + s + "' is not Add, BaseMultIncrease, CurrentMultIncrease or Override");
    return false;
}

}  // namespace

// The size of the value alone picks the form: above 1 in either direction it is a flat amount, up
// to and including 1 a percentage. So 0.2 gives "+20%", 1 gives "+100%", 3 gives "+3", -0.5 gives
// "-50%" and -2 gives "-2".
std::string EquipmentData::FormatValue(float value) {
    const double v = value;
    if (v > 1) return "+" + General(v);
    if (v > 0) return "+" + General(v * 100) + "%";
    // NaN fails every comparison, so without this test it would fall through to the last return.
    if (v == 0 || std::isnan(v)) return "";
    // The sign is written by hand and the number negated, so that General never adds a second
    // minus.
    if (v >= -1) return "-" + General(-v * 100) + "%";
    return "-" + General(-v);
}

std::string EquipmentData::GetStatsDesc() const {
    std::string out;
    for (const auto& m : modifiers) {
        if (!m) continue;
        out += Label(m->statsName);
        out += FormatValue(m->value);
        out += "\n";
    }
    return out;
}

// Expects a freshly constructed `out`: effects are appended to what is already there.
void EquipmentData::FromJson(const Engine::JsonField& j, EquipmentData& out) {
    out.equipId = j["equipId"].String();
    out.equipName = j["equipName"].String();
    out.sprite = j["sprite"].String();
    out.isUnique = j["isUnique"].Bool(true);
    out.equipDesc = j["equipDesc"].String();

    // A broken entry is left out (logged with its field); the rest of the piece still works.
    const Engine::JsonField mods = j["modifiers"];
    // No "modifiers" field keeps the constructor's defaults, but an empty array leaves the piece
    // with no modifiers at all.
    if (mods.Exists()) {
        out.modifiers.clear();
        for (size_t i = 0; i < mods.Size(); ++i) {
            const Engine::JsonField m = mods[i];
            auto mod = std::make_shared<EquipmentModifier>();
            mod->statsName = m["statsName"].String();
            const auto& stats = EquipableStats();
            if (std::find(stats.begin(), stats.end(), mod->statsName) == stats.end()) {
                m["statsName"].Error("'" + mod->statsName + "' is not one of 攻击力, 防御力, 生命值, 攻击速度, "
                                     "攻击范围, 暴击率, 暴击倍率; the modifier is left out");
                continue;
            }
            const float v = m["value"].Float(0);
            if (!std::isfinite(v)) {
                m["value"].Error("expected a finite number; the modifier is left out");
                continue;
            }
            mod->value = v;
            if (!ParseOperation(m["operation"], mod->operation)) continue;
            mod->priority = m["priority"].Int(mod->priority);
            out.modifiers.push_back(std::move(mod));
        }
    }

    const Engine::JsonField effects = j["effects"];
    for (size_t i = 0; i < effects.Size(); ++i) {
        const Engine::JsonField e = effects[i];
        if (e.IsObject()) {
            out.effects.push_back(SkillEffects::ProjectileEffect::Load(e));
        } else {
            // An empty path is never looked up; it ends in the same error as an asset that cannot
            // be found.
            const std::string path = e.String();
            auto effect = path.empty() ? nullptr : Engine::Assets::Get<SkillEffects::ProjectileEffect>(path);
            if (!effect) {
                e.Error("no skill effect asset '" + path + "'; the effect is left out");
                continue;
            }
            out.effects.push_back(std::move(effect));
        }
    }

    if (out.equipId.empty()) {
        // The kind's identity decides the unique rule: a piece without one gets its file's name,
        // never a value that changes from run to run.
        std::string file = j.File();
        // Folders go first, then the extension: "SO/Equipments/equip_sword.json" becomes
        // "equip_sword". A name with neither is used whole.
        if (auto slash = file.find_last_of('/'); slash != std::string::npos) file = file.substr(slash + 1);
        if (auto dot = file.rfind(".json"); dot != std::string::npos) file = file.substr(0, dot);
        j["equipId"].Error("an equipment kind needs its id; using '" + file + "'");
        out.equipId = file;
    }
}

// The id is not checked here, because FromJson has already filled in an empty one.
void EquipmentData::Validate(const Engine::JsonField& j) const {
    if (equipName.empty()) j["equipName"].Error("an equipment kind needs a name");
    if (sprite.empty()) j["sprite"].Error("an equipment kind needs a picture");
}

}  // namespace Items::Equipments
