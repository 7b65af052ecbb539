#pragma once
// The card of the piece selected in the inventory: its picture, name, stat changes and
// description, and, while a character's details are open, the button that puts the piece on that
// character. Selecting the piece again, starting a drag or closing the inventory hides it.
#include "Core/UI/DynamicUI.h"
#include "core/Core.h"

namespace Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Engine::Ui
namespace Characters::Common {
class Equipment;
}

namespace UI::Menu {

class EquipDetailPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(EquipDetailPopup)
public:
    using Equipment = Characters::Common::Equipment;

    static EquipDetailPopup* Instance() { return Engine::Instance<EquipDetailPopup>::Get(); }
    static EquipDetailPopup* Build(Engine::Node& canvas);

    // ---- set by the builder ----
    Engine::Ref<Engine::Ui::Image> equipIcon;
    Engine::Ref<Engine::Ui::Text> equipName, statsDescription, equipDescription;
    Engine::Ref<Engine::Ui::Button> equipButton;

    using DynamicUI::PopupShow;
    void PopupShow(Equipment* equipment);
    void PopupHide(float duration = 0) override;
    void ShowEquipButton();
    void HideEquipButton();
    bool IsEquipButtonShown() const;
    Equipment* ReferencedEquipment() const;

    void OnEquipBeginDrag(Equipment* equipment);
    void OnEquipClick(Equipment* equipment, bool isSelect);
    void OnCharDetailPopupShowChanged(bool isShow);
    void OnEquipButtonClicked();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    Engine::Handle<Equipment> _referencedEquipment;
    bool _isInstance = false;
    bool _listening = false;
};

}  // namespace UI::Menu
