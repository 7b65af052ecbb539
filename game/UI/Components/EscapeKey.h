#pragma once
// The desktop habit for Esc: it closes the popup opened last, and with none open it opens the
// settings (which pause a battle). Nothing happens while the scene changes.
#include "core/Core.h"

namespace UI::Buttons {
class MenuItemButton;
}
namespace UI::Popups {
class SettingPopup;
}

namespace UI::Components {

class EscapeKey : public Engine::Component {
    BF_COMPONENT(EscapeKey)
public:
    Engine::Ref<Popups::SettingPopup> settingPopup;
    // The menu button of the settings, when there is one: Esc opens them through it, so the
    // button lights as if it had been clicked.
    Engine::Ref<Buttons::MenuItemButton> settingButton;
    // Off while something that must be answered first (the statement) is on screen.
    bool opensSettings = true;

    // One press of Esc, as Update sees it.
    void Press();
    void Update() override;
};

}  // namespace UI::Components
