/*
 * Keeps the detail panel hidden until PopupShow displays it and writes the card's name and
 * description, skipping a text that is not assigned.
 */
#include "UI/Menu/BuffCardDetailPopup.h"

#include "UI/Components/PopupInstance.h"
#include "ui/Text.h"

namespace UI::Menu {

void BuffCardDetailPopup::OnCreate() {
    DynamicUI::OnCreate();
    _isInstance = Components::PopupInstance::Claim(this, "BuffCardDetailPopup", "增益卡详情面板");
}

void BuffCardDetailPopup::Start() { HideAtOnce(); }

void BuffCardDetailPopup::OnDestroying() {
    // Only the popup that won the claim in OnCreate clears the shared instance.
    if (_isInstance) Engine::Instance<BuffCardDetailPopup>::ClearIf(this);
}

void BuffCardDetailPopup::PopupShow(const std::string& eName, const std::string& eDescription) {
    DynamicUI::PopupShow(0);
    if (Engine::Ui::Text* t = effectName.Get()) t->SetText(eName);
    if (Engine::Ui::Text* t = effectDescription.Get()) t->SetText(eDescription);
}

}  // namespace UI::Menu
