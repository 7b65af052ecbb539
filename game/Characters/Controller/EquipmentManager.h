#pragma once
// The pieces of equipment one character wears, in the order they were put on, and the rules for
// putting them on and taking them off: at most three pieces, at most one of a unique kind, and
// nothing on a character that has fallen or gone back to its pool. A worn piece's modifiers are
// merged into the wearer's stats and its skill effects listen to the wearer's events; taking it
// off undoes both (effects first, modifiers after) and flies the piece back to the inventory.
// Pooled characters keep their manager and are emptied when they return to the pool.
#include <string>
#include <vector>

#include "core/Core.h"
#include "events/Event.h"

namespace Characters::Common {
class Character;
class Equipment;
}  // namespace Characters::Common

namespace Characters::Controller {

class EquipmentManager {
public:
    static constexpr int MaxEquipCount = 3;
    static constexpr float ReturnFlightDuration = 0.5f;

    // A piece was refused: the wearer and the reason in the player's words. The interface shows
    // the reason wherever the player tried to put the piece on.
    static inline Engine::Event<Common::Character*, const std::string&> OnEquipRefused;

    explicit EquipmentManager(Common::Character& character) : _character(&character) {}

    // Worn pieces, oldest first. The pieces themselves belong to the equipment pool.
    std::vector<Common::Equipment*> EquipList() const;
    int EquipCount() const { return static_cast<int>(_equipList.size()); }

    // Whether the piece may go on; `reason` (when given) receives why not.
    bool CheckEquip(const Common::Equipment& equipment, std::string* reason = nullptr) const;
    // True when the piece was put on. A refusal changes nothing, is logged and raises
    // OnEquipRefused with the reason.
    bool AddEquip(Common::Equipment& equipment);
    // Takes off the first worn piece of this kind and flies it back to the inventory; a kind not
    // worn only logs a warning.
    void RemoveEquip(const std::string& equipId);
    // Takes off every piece, last first.
    void RemoveAllEquip();

private:
    void RefreshHealthBar();
    void FlyToInventory(Common::Equipment& equipment);

    Common::Character* _character;
    std::vector<Engine::Handle<Common::Equipment>> _equipList;
};

}  // namespace Characters::Controller
