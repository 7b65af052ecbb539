/*
 * Shows a worn piece by handing it the content holder and switching both on, and lights the frame
 * through its group's alpha.
 */
#include "UI/Components/EquipSlot.h"

#include "Characters/Common/Equipment.h"
#include "ui/Group.h"

namespace UI::Components {

// Counts children, not visibility: a piece hidden by HideEquip still fills the slot.
bool EquipSlot::IsEmpty() const {
    const Engine::Node* c = content.Get();
    return !c || c->ChildCount() == 0;
}

void EquipSlot::ShowEquip(Characters::Common::Equipment& equipment) {
    _currentEquipment = Engine::Handle<Characters::Common::Equipment>(&equipment);
    equipment.SetSate(Characters::Common::EquipmentState::InCharacter, content.Get());
    if (!equipment.GetNode().ActiveFlag()) equipment.GetNode().Activate(true);
    if (Engine::Node* c = content.Get()) c->Activate(true);
}

// Hides the holder only; CurrentEquipment still returns the piece.
void EquipSlot::HideEquip() {
    if (Engine::Node* c = content.Get()) c->Activate(false);
}

void EquipSlot::SetHighlight(bool isHighlight) {
    if (Engine::Ui::Group* g = highlightGroup.Get()) g->SetAlpha(isHighlight ? 1.0f : 0.0f);
}

}  // namespace UI::Components
