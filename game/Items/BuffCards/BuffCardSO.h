#pragma once
// One kind of buff card: a bonus for a whole side (the allies or the enemies) for the rest of the
// battle. Stored as assets/SO/BuffCards/<id>.json and only read. Its modifiers are shared by
// reference with every character of the side they are merged into; its effects are templates
// that the buff-card store clones once per side.
//
//   {"buffCardId": "buff_attack", "buffCardName": "全军强攻", "sprite": "buff_attack",
//    "buffTarget": "Ally", "buffCardDesc": "我方全体攻击力提升10%。\n重复获得可叠加。",
//    "modifiers": [{"statsName": "攻击力", "operation": "CurrentMultIncrease", "value": 0.1}],
//    "effects": ["SO/SkillEffects/buff_chain"]}
//
// Modifiers change one of the eight stats every character has, from source Global at priority 2
// unless the record says otherwise. An effect is a record written in place or the path of a skill
// effect asset; a repeated card finds the effect it already gave by its effectId.
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/CharacterType.h"
#include "Characters/Common/StatsModifier.h"

namespace Engine {
class JsonField;
}
namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Items::BuffCards {

class BuffCardSO {
public:
    static constexpr const char* Folder = "SO/BuffCards";
    static constexpr int DefaultPriority = 2;

    std::string buffCardId;
    std::string buffCardName;
    std::string sprite;  // sprite name of the card's picture
    Characters::Common::CharacterType buffTarget = Characters::Common::CharacterType::Ally;
    std::string buffCardDesc;  // several lines
    std::vector<Characters::Common::StatsModifierPtr> modifiers;
    // Authored templates: the store applies clones of them, never these.
    std::vector<std::shared_ptr<const SkillEffects::ProjectileEffect>> effects;

    // False for a card that must never be handed out: its side is neither Ally nor Enemy (the
    // loader has said so, naming the file and the field).
    bool IsUsable() const { return _usable; }

    static void FromJson(const Engine::JsonField& j, BuffCardSO& out);
    void Validate(const Engine::JsonField& j) const;

private:
    bool _usable = true;
};

}  // namespace Items::BuffCards
