#pragma once
// Hover behaviour of a poster-like image: while the pointer is over it the image is outlined and
// a little larger; otherwise it lies flat with its drop shadow.
#include "core/Core.h"
#include "ui/DropShadow.h"
#include "ui/Pointer.h"

namespace Commons::UIEffect {

class OutlineEx;

class PosterStroke : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(PosterStroke)
public:
    static constexpr int HoverOutlineWidth = 4;
    static constexpr float HoverScale = 1.1f;

    Engine::Ref<OutlineEx> outlineEx;
    Engine::Ref<Engine::Ui::DropShadow> shadow;

    void OnCreate() override;
    uint32_t PointerKinds() const override {
        return Engine::PointerBit(Engine::PointerKind::Enter) | Engine::PointerBit(Engine::PointerKind::Exit);
    }
    void OnPointer(const Engine::PointerEvent& e) override;
    void OnPointerEnter();
    void OnPointerExit();
    // Rebuilds every interface canvas now, so the new outline shows in this frame.
    static void UpdateCanvas();
};

}  // namespace Commons::UIEffect
