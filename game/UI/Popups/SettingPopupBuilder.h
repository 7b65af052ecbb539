#pragma once
// Builds the settings panel, the round menu button that opens it and the Esc handler on a canvas
// of their own above the scene's interface, for the battle (with restart and return home) and
// for the title screen (settings only).
#include "core/Core.h"

namespace UI::Buttons {
class MenuItemButton;
}
namespace UI::Components {
class EscapeKey;
}

namespace UI::Popups {

class SettingPopup;

class SettingPopupBuilder {
public:
    static constexpr int CanvasSortOrder = 5000;  // above the scene's interface, below the fade
    static constexpr const char* CanvasName = "SettingCanvas";

    struct Parts {
        SettingPopup* popup = nullptr;
        Buttons::MenuItemButton* menuButton = nullptr;
        Components::EscapeKey* escape = nullptr;
    };
    // The menu button sits at `buttonPos` from the canvas's top-right corner.
    static Parts Build(bool inBattle, Engine::Vec2 buttonPos = {-90, -90});
    static SettingPopup* BuildPopup(Engine::Node* canvas, bool inBattle);
};

}  // namespace UI::Popups
