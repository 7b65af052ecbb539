#pragma once
// The interface element of one piece of equipment, wherever it is shown: an inventory slot, under
// the pointer while dragged, on a character (parked in the detail popup's holder or shown in one
// of its places), in a detail popup. The same element travels between these places; its state
// says where it is. It is pooled (pool Equip) and initialised with its kind by the spawn factory.
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/EquipmentState.h"
#include "core/Core.h"

namespace Engine::Ui {
class Image;
class Rectangle;
}  // namespace Engine::Ui
namespace Items::Equipments {
class EquipmentData;
}
namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Characters::Common {

class Equipment : public Engine::Component {
    BF_COMPONENT(Equipment)
public:
    static constexpr const char* TemplatePath = "Prefabs/Items/Equipment";
    static constexpr float DefaultSize = 96;  // when the sprite is missing
    static constexpr float ReferencePixelsPerUnit = 100;
    // The pooled template: a rectangle with the piece's image.
    static Equipment* Template();

    const std::string& equipId() const { return _equipId; }
    Engine::Ref<Engine::Ui::Image> _iconImage;
    Engine::Ref<Engine::Ui::Rectangle> _rect;
    // This piece's own copies of its kind's effects, made when it is given its kind.
    std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>> effectsClone;
    std::shared_ptr<const Items::Equipments::EquipmentData> data;
    EquipmentState state = EquipmentState::InInventory;
    // True while the piece flies to or from the inventory: it takes no clicks or drags then,
    // because it belongs to no slot and to no wearer until it lands.
    bool isInFlight = false;

    // Takes the kind: id, picture (and its size and name), and fresh effect copies. A pooled
    // element given another kind drops the old kind's copies with it.
    void Initialize(std::shared_ptr<const Items::Equipments::EquipmentData> equipmentData);
    // Becomes a child of `parent` when one is given (keeping local values), then sits at the
    // parent's centre at scale 1 in the new state.
    void SetSate(EquipmentState equipmentState, Engine::Node* parent = nullptr);
    // The image of the inventory slot holding the piece, or none outside the inventory.
    Engine::Ui::Image* GetCurrentSlotImage() const;

    void OnCreate() override;

private:
    void FindParts();
    std::string _equipId;
};

}  // namespace Characters::Common
