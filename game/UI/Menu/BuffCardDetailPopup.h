#pragma once
// The name and description of the buff card the player tapped in the buff-card popup.
#include <string>

#include "Core/UI/DynamicUI.h"
#include "core/Core.h"

namespace Engine::Ui {
class Text;
}

namespace UI::Menu {

class BuffCardDetailPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(BuffCardDetailPopup)
public:
    static BuffCardDetailPopup* Instance() { return Engine::Instance<BuffCardDetailPopup>::Get(); }

    Engine::Ref<Engine::Ui::Text> effectName, effectDescription;

    using DynamicUI::PopupShow;
    // Shows the panel with its own duration and fills in the two texts.
    void PopupShow(const std::string& eName, const std::string& eDescription);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    bool _isInstance = false;
};

}  // namespace UI::Menu
