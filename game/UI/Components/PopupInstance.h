#pragma once
// The popups a scene holds one of (the inventory, the detail panels, the buff-card popup): the
// first one created is the one the game reaches through its kind's instance; a second one (a
// stray copy in a scene) is named in the log and stays out of it, so no event is handled twice.
#include <string_view>

#include "Core/ToolKits/Log.h"
#include "core/Core.h"

namespace UI::Components {

class PopupInstance {
public:
    // Makes `popup` the instance of its kind unless another one already is; true when it is.
    // `kind` is the class's name in the log, `what` the panel as the player calls it.
    template <class T>
    static bool Claim(T* popup, std::string_view kind, std::string_view what) {
        if (T* held = Engine::Instance<T>::Get(); held && held != popup) {
            Core::ToolKits::Log::Warning("{}: 场景中已有一个{}，忽略 {}", kind, what, popup->GetNode().Name());
            return false;
        }
        Engine::Instance<T>::Set(popup);
        return true;
    }
};

}  // namespace UI::Components
