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
    if (IsMobilePlatform()) {
        for (const Engine::Touch& t : Engine::Input::TouchList()) {
            if (t.phase == Engine::TouchPhase::Ended) {
                mousePosition = t.position;
                return true;
            }
        }
    } else if (Engine::Input::ButtonReleased(0)) {
        mousePosition = Engine::Input::MousePos();
        return true;
    }
    mousePosition = {0, 0};
    return false;
}

}  // namespace Core
