#pragma once
// The pointer handler of an equipment element. A click on a piece in the inventory selects it (or,
// selected already, lets it go); a click on a piece worn by the character shown in the detail
// popup takes it off. A piece dragged out of the inventory follows the pointer and goes onto the
// ally under it, or into an empty equipment place of the detail popup (the shown character); a
// refused piece, or one let go over an enemy or over nothing, goes back to the slot it came from.
// A piece in flight takes no clicks or drags: it belongs to no slot and to no wearer until it lands.
#include <vector>

#include "core/Core.h"
#include "ui/Pointer.h"

namespace Characters::Common {
class Ally;
class Character;
class Equipment;
}  // namespace Characters::Common
namespace UI::Components {
class EquipSlot;
class InventorySlot;
}  // namespace UI::Components

namespace Items::Equipments {

class EquipDragger : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(EquipDragger)
public:
    uint32_t PointerKinds() const override {
        return Engine::PointerBit(Engine::PointerKind::Click) | Engine::kPointerDragKinds;
    }
    bool AcceptsPointer() const override;
    void OnPointer(const Engine::PointerEvent& e) override;

    void OnClick();
    void OnBeginDrag(const Engine::PointerEvent& e);
    void OnDrag(const Engine::PointerEvent& e);
    void OnEndDrag(const Engine::PointerEvent& e);
    // Back into the slot the drag started from, in the inventory.
    void ResetState();
    static void UnhighlightEquipmentCell(Engine::Handle<UI::Components::EquipSlot>& slot);

    Characters::Common::Equipment* GetEquipment() const;
    Characters::Common::Character* HitCharacter() const;
    UI::Components::EquipSlot* HitEquipSlot() const;
    bool IsDragging() const;

    // The slots that pieces under the pointer came from count as occupied.
    static bool IsDragOrigin(const UI::Components::InventorySlot* slot);
    static const UI::Components::InventorySlot* DragOriginOf(const Characters::Common::Equipment& equipment);
    // The inventory packed itself during a drag: the piece will come back to `slot`.
    static void MoveDragOrigin(const Characters::Common::Equipment& equipment, UI::Components::InventorySlot& slot);

    void OnCreate() override;
    void OnDeactivate() override;
    void OnDestroying() override;

private:
    static EquipDragger* DraggerOf(const Characters::Common::Equipment& equipment);
    void SetHitCharacter(Characters::Common::Character* character);
    void ClearTargets();
    void EndDragging();

    Engine::Handle<Characters::Common::Equipment> _equipment;
    Engine::Handle<Characters::Common::Character> _hitCharacter;
    Engine::Handle<UI::Components::EquipSlot> _hitEquipSlot;
    Engine::Handle<UI::Components::InventorySlot> _originalParent;
    static inline std::vector<Engine::Handle<EquipDragger>> _dragging;
};

}  // namespace Items::Equipments
