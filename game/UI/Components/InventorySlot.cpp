/*
 * Colours a slot's image and keeps the one selected slot in a static handle shared by all slots.
 */
#include "UI/Components/InventorySlot.h"

#include "ui/Image.h"

namespace UI::Components {

void InventorySlot::OnCreate() { _slotImage = GetNode().Find<Engine::Ui::Image>(); }

void InventorySlot::OnDestroying() {
    // Only the selected slot clears the handle; destroying another one leaves the selection alone.
    if (_currentSelectedSlot.Get() == this) _currentSelectedSlot.Reset();
}

void InventorySlot::ClearSelectedSlot() {
    if (InventorySlot* slot = _currentSelectedSlot.Get()) slot->SetHighlight(false);
    _currentSelectedSlot.Reset();
}

void InventorySlot::SetHighlight(bool isHighlight) {
    if (Engine::Ui::Image* image = _slotImage.Get()) image->SetColor(isHighlight ? COLOR_HIGHLIGHT : COLOR_NORMAL);
    // The slot selected before is not darkened here, so call ClearSelectedSlot before lighting
    // another.
    if (isHighlight) _currentSelectedSlot = Engine::Handle<InventorySlot>(this);
    else _currentSelectedSlot.Reset();
}

bool InventorySlot::IsHighlightSlot() const {
    const Engine::Ui::Image* image = _slotImage.Get();
    if (!image) return false;
    const Engine::Color c = image->GetColor();
    const float dr = c.r - COLOR_HIGHLIGHT.r, dg = c.g - COLOR_HIGHLIGHT.g, db = c.b - COLOR_HIGHLIGHT.b,
                da = c.a - COLOR_HIGHLIGHT.a;
    // Compares the squared distance, so a colour within 0.00001 counts as equal; the normal colour
    // is 3 away.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

bool InventorySlot::HasNoChild() const { return GetNode().ChildCount() == 0; }

}  // namespace UI::Components
