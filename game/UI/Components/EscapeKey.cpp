/*
 * Turns a press of Esc into one action at most: close the top escapable popup, or else open the
 * settings if that is allowed.
 */
#include "UI/Components/EscapeKey.h"

#include "Core/UI/DynamicUI.h"
#include "Manager/SceneManager.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Popups/SettingPopup.h"
#include "input/Input.h"

namespace UI::Components {

void EscapeKey::Update() {
    if (Engine::Input::KeyPressed(Engine::Key::Escape)) Press();
}

void EscapeKey::Press() {
    if (const Manager::SceneManager* scenes = Manager::SceneManager::Instance(); scenes && scenes->IsChangingScene())
        return;
    if (Core::UI::DynamicUI* top = Core::UI::DynamicUI::TopEscapable()) {
        top->PopupHide(0);
        return;
    }
    if (!opensSettings) return;
    Popups::SettingPopup* settings = settingPopup.Get();
    if (!settings) return;
    Buttons::MenuItemButton* item = settingButton.Get();
    // The button is used only when it opens this very popup; otherwise the popup is shown
    // directly.
    if (item && item->popup.Get() == settings) item->OnButtonClick();
    else settings->PopupShow(0);
}

}  // namespace UI::Components
