#pragma once
// One of the three equipment places of the character detail popup: a frame that can light up
// and a content holder where a worn piece is shown.
#include "core/Core.h"

namespace Engine::Ui {
class Group;
}
namespace Characters::Common {
class Equipment;
}

namespace UI::Components {

class EquipSlot : public Engine::Component {
    BF_COMPONENT(EquipSlot)
public:
    Engine::Ref<Engine::Ui::Group> highlightGroup;  // the highlight frame
    Engine::Ref<Engine::Node> content;              // holds the shown piece

    bool IsEmpty() const;
    Characters::Common::Equipment* CurrentEquipment() const { return _currentEquipment.Get(); }
    // The piece moves into the content holder as worn, and the holder shows.
    void ShowEquip(Characters::Common::Equipment& equipment);
    void HideEquip();
    void SetHighlight(bool isHighlight);

private:
    Engine::Handle<Characters::Common::Equipment> _currentEquipment;
};

}  // namespace UI::Components
