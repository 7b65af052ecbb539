#pragma once
// One kind of equipment: its name, picture, description, the stat changes it makes on its wearer
// and the skill effects it adds. Stored as assets/SO/Equipments/<id>.json and only read; every
// piece of a kind shares the same modifier objects (merged into and split out of each wearer by
// identity) but gets its own copies of the effects, so two pieces never share trigger state.
//
//   {"equipId": "equip_sword", "equipName": "铁剑", "sprite": "equip_sword", "isUnique": true,
//    "equipDesc": "攻击力提升20%", "modifiers": [{"statsName": "攻击力", "value": 0.2}],
//    "effects": ["SO/SkillEffects/equip_thorns"]}
//
// An effect is either a record written in place or the path of a skill effect asset. Modifiers
// default to BaseMultIncrease at priority 1; "operation" may name another ("Add", ...).
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/EquipmentModifier.h"

namespace Engine {
class JsonField;
}
namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Items::Equipments {

class EquipmentData {
public:
    static constexpr const char* Folder = "SO/Equipments";
    // The stats a piece may change, in the order of a fresh asset's default list.
    static const std::vector<std::string>& EquipableStats();

    EquipmentData();

    std::string equipId;
    std::string equipName;
    std::string sprite;  // sprite name of the picture
    bool isUnique = true;
    std::string equipDesc;
    std::vector<std::shared_ptr<const Characters::Common::EquipmentModifier>> modifiers;
    // Authored templates: never applied themselves, only their clones.
    std::vector<std::shared_ptr<const SkillEffects::ProjectileEffect>> effects;

    // A fresh copy of every effect, in order.
    std::vector<std::shared_ptr<SkillEffects::ProjectileEffect>> GetEffectsClone() const;
    // One line per modifier, each ending in "\n": "攻击力 +20%", "防御力 +3"; a zero value gives
    // the label alone. A stat outside EquipableStats is std::out_of_range("statsName") (the loader
    // never lets one in).
    std::string GetStatsDesc() const;
    // The text of one value as GetStatsDesc writes it ("" for 0).
    static std::string FormatValue(float value);

    static void FromJson(const Engine::JsonField& j, EquipmentData& out);
    void Validate(const Engine::JsonField& j) const;
};

}  // namespace Items::Equipments
