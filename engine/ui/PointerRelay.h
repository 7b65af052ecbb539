#pragma once
// Forwards pointer events of its node to plain callbacks, one list per kind.
#include <array>
#include <functional>
#include <vector>

#include "ui/Pointer.h"

namespace Engine::Ui {

class PointerRelay : public Component, public PointerReceiver {
    BF_COMPONENT(PointerRelay)
public:
    using Callback = std::function<void(const PointerEvent&)>;
    void On(PointerKind kind, Callback fn);
    void Clear(PointerKind kind);
    void ClearAll();

    uint32_t PointerKinds() const override;
    void OnPointer(const PointerEvent& e) override;

private:
    std::array<std::vector<Callback>, 9> _callbacks;
};

}  // namespace Engine::Ui
