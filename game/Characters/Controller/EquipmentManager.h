#pragma once
// The pieces of equipment one character wears, in the order they were put on. Pooled characters
// keep their manager and are emptied when they return to the pool.
#include <string>
#include <vector>

#include "core/Core.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

class EquipmentManager {
public:
    explicit EquipmentManager(Common::Character& character) : _character(&character) {}

    // Worn pieces by their equipment id, oldest first. The pieces themselves live in the
    // inventory's pool; the manager only keeps what it was given.
    const std::vector<std::string>& EquipList() const { return _equipList; }
    void AddEquipId(std::string equipId) { _equipList.push_back(std::move(equipId)); }
    bool RemoveEquip(const std::string& equipId);
    // Takes off every piece, last first.
    void RemoveAllEquip();

private:
    Common::Character* _character;
    std::vector<std::string> _equipList;
};

}  // namespace Characters::Controller
