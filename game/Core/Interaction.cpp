#include "Core/Interaction.h"

#include "input/Input.h"
#include "input/Platform.h"

namespace Core {

bool Interaction::IsMobilePlatform() {
    Engine::PlatformFamily f = Engine::Platform::Family();
    return f == Engine::PlatformFamily::Android || f == Engine::PlatformFamily::iOS;
}

bool Interaction::IsDesktopPlatform() {
    Engine::PlatformFamily f = Engine::Platform::Family();
    return f == Engine::PlatformFamily::Windows || f == Engine::PlatformFamily::macOS ||
           f == Engine::PlatformFamily::Linux;
}

bool Interaction::IsClick(Engine::Vec2& mousePosition) {
    // A finger that lifted is a tap wherever it happens: a phone's browser reports the desktop
    // family it runs on, and a desktop may have a touch screen.
    for (const Engine::Touch& t : Engine::Input::TouchList()) {
        if (t.phase == Engine::TouchPhase::Ended) {
            mousePosition = t.position;
            return true;
        }
    }
    // Phones have no mouse (a synthesised one would click twice).
    if (!IsMobilePlatform() && Engine::Input::ButtonReleased(0)) {
        mousePosition = Engine::Input::MousePos();
        return true;
    }
    mousePosition = {0, 0};
    return false;
}

}  // namespace Core
