#pragma once
// The desktop habit for Esc: it closes the popup opened last, and with none open it opens the
// settings (which pause a battle). Nothing happens while the scene changes.
#include "core/Core.h"

namespace UI::Popups {
class SettingPopup;
}

namespace UI::Components {

class EscapeKey : public Engine::Component {
    BF_COMPONENT(EscapeKey)
public:
    Engine::Ref<Popups::SettingPopup> settingPopup;
    // Off while something that must be answered first (the statement) is on screen.
    bool opensSettings = true;

    // One press of Esc, as Update sees it.
    void Press();
    void Update() override;
};

}  // namespace UI::Components
