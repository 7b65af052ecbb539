#include "Core/UI/UIRaycastDetector.h"

#include "input/Input.h"

namespace Core::UI {

void UIRaycastDetector::InitialEventData() {
    // A device that supports touch may still be driven by its mouse: the touch position is used
    // only while a touch is down, so mouse presses and wheel turns are tested where the mouse is.
    const std::vector<Engine::Touch>& touches = Engine::Input::TouchList();
    if (!touches.empty()) _position = touches.back().position;
    else _position = Engine::Input::MousePos();
}

bool UIRaycastDetector::IsPointerOverUI(bool ignoreTagCheck) {
    InitialEventData();
    Engine::Ui::Pointer::HitAll(_position, RaycastResults);
    for (const Engine::Ui::Hit& hit : RaycastResults) {
        if (hit.fromInterface) return true;
        if (!ignoreTagCheck && hit.node && hit.node->Tag() == "UI") return true;
    }
    return false;
}

}  // namespace Core::UI
