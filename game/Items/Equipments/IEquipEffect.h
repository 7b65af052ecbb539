#pragma once

namespace Characters::Common {
class Character;
}

namespace Items::Equipments {

// An effect of its own that a piece could carry besides its skill effects. The shipped pieces
// need none: what they do to the wearer goes through ProjectileEffect.
class IEquipEffect {
public:
    virtual ~IEquipEffect() = default;
    virtual Characters::Common::Character* Owner() const = 0;
    virtual void OnEquip(Characters::Common::Character* owner) = 0;
    virtual void OnUnEquip() = 0;
};

}  // namespace Items::Equipments
