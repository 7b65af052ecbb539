/*
 * Toggles a popup on each click and keeps the highlight in step with it. Clicks set the highlight
 * directly, while a popup closed from elsewhere reports through OnHideComplete, which turns it
 * off. The subscription is made in OnCreate, or in Start when the popup came later, and is undone
 * in OnDestroying. Grouped items add their popup to the shared list in Start.
 */
#include "UI/Buttons/MenuItemButton.h"

#include <algorithm>

#include "Core/UI/DynamicUI.h"
#include "UI/Buttons/HighlightButton.h"
#include "core/Frame.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace UI::Buttons {

std::vector<Engine::Handle<Core::UI::DynamicUI>>& MenuItemButton::PopupList() {
    static std::vector<Engine::Handle<Core::UI::DynamicUI>> list;
    static bool hooked = false;
    // The hook is added once, on first use; it empties the static list at a frame reset so old
    // handles do not carry over.
    if (!hooked) {
        hooked = true;
        Engine::Frame::AddResetHook([] { list.clear(); });
    }
    return list;
}

HighlightButton* MenuItemButton::GetHighlightButton() const { return _highlightButton.Get(); }

void MenuItemButton::OnCreate() {
    Engine::Instance<MenuItemButton>::Set(this);
    _highlightButton = GetNode().Find<HighlightButton>();
    if (!_highlightButton) _highlightButton = GetNode().FindBelow<HighlightButton>();
    if (Core::UI::DynamicUI* p = popup.Get()) {
        p->OnHideComplete.Add(this, &MenuItemButton::OnPopupHidden);
        _listenedPopup = p;
    }
}

void MenuItemButton::Start() {
    // A builder may set the popup after adding the component.
    if (!_listenedPopup)
        if (Core::UI::DynamicUI* p = popup.Get()) {
            p->OnHideComplete.Add(this, &MenuItemButton::OnPopupHidden);
            _listenedPopup = p;
        }
    if (isItemGroup && popup) {
        PopupList().emplace_back(popup.Get());
        _registered = true;
    }
}

void MenuItemButton::OnDestroying() {
    // Unsubscribes through the remembered popup, since the public field may have been pointed at
    // another one since.
    if (Core::UI::DynamicUI* p = _listenedPopup.Get()) p->OnHideComplete.Remove(this, &MenuItemButton::OnPopupHidden);
    if (_registered) {
        auto& list = PopupList();
        Core::UI::DynamicUI* mine = popup.Get();
        // Dead entries go too: their popups died with an earlier scene.
        std::erase_if(list, [mine](const Engine::Handle<Core::UI::DynamicUI>& h) { return !h.Get() || h.Get() == mine; });
    }
    Engine::Instance<MenuItemButton>::ClearIf(this);
}

void MenuItemButton::SetHighlight(bool on) {
    if (HighlightButton* b = _highlightButton.Get()) b->EnableHighlight(on);
}

void MenuItemButton::OnButtonClick() {
    Core::UI::DynamicUI* p = popup.Get();
    if (!p) return;
    // A popup that is already on its way out counts as closed, so a click during the hide opens it
    // again.
    if (p->isShowing() && !p->IsHiding()) {
        p->PopupHide(0);
        SetHighlight(false);
        return;
    }
    if (isItemGroup) {
        // Copied: a hide may end a scene object and change the list under the loop.
        const auto others = PopupList();
        for (const auto& h : others) {
            Core::UI::DynamicUI* other = h.Get();
            if (other && other != p && other->isShowing()) other->PopupHide(0);
        }
    }
    p->PopupShow(0);
    SetHighlight(true);
}

}  // namespace UI::Buttons
