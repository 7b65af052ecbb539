#pragma once
// A menu panel whose content is all scene data; it only makes sure it starts hidden.
#include "Core/UI/DynamicUI.h"

namespace UI::Menu {

class MissionPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(MissionPopup)
public:
    void Start() override { HideAtOnce(); }
};

}  // namespace UI::Menu
