#pragma once
// A menu panel whose content is all scene data; it only makes sure it starts hidden.
#include "Core/UI/DynamicUI.h"

namespace UI::Menu {

class RankingPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(RankingPopup)
public:
    void Start() override { HideAtOnce(); }
};

}  // namespace UI::Menu
