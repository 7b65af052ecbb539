#pragma once
// Binds a menu button to the popup it opens and closes. Grouped items share one list of popups,
// and at most one of them is open: opening one hides the others first. The button beside it is
// lit while its popup is open.
#include <vector>

#include "core/Core.h"
#include "events/Event.h"

namespace Core::UI {
class DynamicUI;
}

namespace UI::Buttons {

class HighlightButton;

class MenuItemButton : public Engine::Component {
    BF_COMPONENT(MenuItemButton)
public:
    // The most recently created menu item.
    static MenuItemButton* Instance() { return Engine::Instance<MenuItemButton>::Get(); }
    // The popups of every grouped item, in the order their items started.
    static const std::vector<Engine::Handle<Core::UI::DynamicUI>>& PopupManager() { return PopupList(); }

    Engine::Ref<Core::UI::DynamicUI> popup;
    bool isItemGroup = true;

    HighlightButton* GetHighlightButton() const;
    void OnButtonClick();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    static std::vector<Engine::Handle<Core::UI::DynamicUI>>& PopupList();
    void SetHighlight(bool on);
    void OnPopupHidden() { SetHighlight(false); }
    Engine::Ref<HighlightButton> _highlightButton;
    Engine::Ref<Core::UI::DynamicUI> _listenedPopup;
    bool _registered = false;
};

}  // namespace UI::Buttons
