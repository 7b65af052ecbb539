#pragma once
// Builds the card guide of the battle interface: the book panel (tabs, the grid of card slots, the
// selected character's figure, name, description and statistics, a close button) and the small
// button that opens it, left of the top-right corner's buttons.
namespace Engine {
class Node;
}
namespace Items::Cards {
class Card;
}
namespace UI::Popups {
class CardGuidePopup;
}

namespace Manager::Scenes {

class CardGuideBuilder {
public:
    static constexpr const char* OpenButtonText = "图鉴";
    static constexpr const char* TitleText = "角色图鉴";
    static constexpr const char* AllyTabText = "伙伴";
    static constexpr const char* EnemyTabText = "敌人";

    // `canvas` is the interface canvas's node; `cardTemplate` the battle's card widget,
    // `slotTemplate` an empty grid slot the size of a card.
    static UI::Popups::CardGuidePopup* Build(Engine::Node* canvas, Items::Cards::Card* cardTemplate,
                                             Engine::Node* slotTemplate);
};

}  // namespace Manager::Scenes
