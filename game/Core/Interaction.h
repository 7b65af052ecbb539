#pragma once
// A completed click or tap, and the platform family.
#include "core/Math.h"

namespace Core {

class Interaction {
public:
    // The first touch that ended this frame, on any platform; else, off phones, the primary button
    // released this frame. The pointer position comes out in mousePosition ((0, 0) when there was no click).
    static bool IsClick(Engine::Vec2& mousePosition);
    static bool IsMobilePlatform();
    static bool IsDesktopPlatform();
};

}  // namespace Core
