#include "Characters/Controller/EquipmentManager.h"

#include <algorithm>

namespace Characters::Controller {

bool EquipmentManager::RemoveEquip(const std::string& equipId) {
    auto it = std::find(_equipList.begin(), _equipList.end(), equipId);
    if (it == _equipList.end()) return false;
    _equipList.erase(it);
    return true;
}

void EquipmentManager::RemoveAllEquip() {
    while (!_equipList.empty()) RemoveEquip(_equipList.back());
}

}  // namespace Characters::Controller
