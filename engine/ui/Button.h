#pragma once
// A clickable widget: raises OnClick when a press is released over it without a drag.
#include "events/Event.h"
#include "ui/Selectable.h"

namespace Engine::Ui {

class Button : public Selectable {
    BF_COMPONENT(Button)
public:
    Event<> OnClick;

protected:
    uint32_t ExtraPointerKinds() const override { return PointerBit(PointerKind::Click); }
    void OnPointerEvent(const PointerEvent& e) override;
};

}  // namespace Engine::Ui
