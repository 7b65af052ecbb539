#include "UI/Menu/BuffCardDetailPopup.h"

#include "Core/ToolKits/Log.h"
#include "ui/Text.h"

namespace UI::Menu {

void BuffCardDetailPopup::OnCreate() {
    DynamicUI::OnCreate();
    if (Instance() && Instance() != this) {
        Core::ToolKits::Log::Warning("BuffCardDetailPopup: 场景中已有一个增益卡详情面板，忽略 {}", GetNode().Name());
        return;
    }
    Engine::Instance<BuffCardDetailPopup>::Set(this);
    _isInstance = true;
}

void BuffCardDetailPopup::Start() { HideAtOnce(); }

void BuffCardDetailPopup::OnDestroying() {
    if (_isInstance) Engine::Instance<BuffCardDetailPopup>::ClearIf(this);
}

void BuffCardDetailPopup::PopupShow(const std::string& eName, const std::string& eDescription) {
    DynamicUI::PopupShow(0);
    if (Engine::Ui::Text* t = effectName.Get()) t->SetText(eName);
    if (Engine::Ui::Text* t = effectDescription.Get()) t->SetText(eDescription);
}

}  // namespace UI::Menu
