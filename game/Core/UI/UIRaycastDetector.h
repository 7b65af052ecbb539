#pragma once
// Whether the pointer is over the interface, so that board input can ignore presses meant for a
// button or a panel. Runs every frame of board input: one reused result list, no allocation.
#include <vector>

#include "core/Core.h"
#include "ui/Pointer.h"

namespace Core::UI {

class UIRaycastDetector {
public:
    // True when the nearest receivers under the pointer include an interface graphic or, unless
    // ignoreTagCheck, a scene object tagged "UI" before any other world object decides.
    static bool IsPointerOverUI(bool ignoreTagCheck);
    // The first receiver (nearest first) with a T on itself or an ancestor.
    template <class T>
    static bool IsPointerOverUI(T*& component) {
        InitialEventData();
        Engine::Ui::Pointer::HitAll(_position, RaycastResults);
        for (const Engine::Ui::Hit& hit : RaycastResults) {
            if (!hit.node) continue;
            if (T* t = hit.node->FindAbove<T>()) {
                component = t;
                return true;
            }
        }
        component = nullptr;
        return false;
    }
    // Refreshes the pointer position: the last touch while a touch is active, the mouse otherwise.
    static void InitialEventData();
    static Engine::Vec2 PointerPosition() { return _position; }

    static inline std::vector<Engine::Ui::Hit> RaycastResults;

private:
    static inline Engine::Vec2 _position{};
};

}  // namespace Core::UI
