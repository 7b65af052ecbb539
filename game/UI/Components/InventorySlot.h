#pragma once
// One cell of the inventory's grid. A piece in the inventory is the single child of its slot. At
// most one slot is selected at a time: its image lights up, and un-highlighting any slot clears the
// selection.
#include "core/Core.h"

namespace Engine::Ui {
class Image;
}

namespace UI::Components {

class InventorySlot : public Engine::Component {
    BF_COMPONENT(InventorySlot)
public:
    static constexpr Engine::Color COLOR_HIGHLIGHT{1, 1, 1, 0.2f};
    static constexpr Engine::Color COLOR_NORMAL{0, 0, 0, 0.2f};

    // The selected slot, or none (also once that slot is gone).
    static InventorySlot* CurrentSelectedSlot() { return _currentSelectedSlot.Get(); }
    static void ClearSelectedSlot();

    void SetHighlight(bool isHighlight);
    // The slot's image shows the highlight colour.
    bool IsHighlightSlot() const;
    // No piece sits in the slot (a piece being dragged still counts as sitting in the slot it
    // came from; the inventory asks it through InventoryPopup).
    bool HasNoChild() const;

    void OnCreate() override;
    void OnDestroying() override;

private:
    Engine::Ref<Engine::Ui::Image> _slotImage;
    static inline Engine::Handle<InventorySlot> _currentSelectedSlot;
};

}  // namespace UI::Components
