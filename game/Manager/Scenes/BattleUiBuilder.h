#pragma once
// Builds the battle's interface: the interface, top and scene canvases, the card templates (deck
// and hand card, placeholder, deck slot, the plain card picture of previews and cells), the bread,
// experience and coin counters, the deck and the hand, the card guide and its button, the defeat
// screen, and connects the board's tap-to-place to the cards. The battle scene calls Build once, after its battle manager, pools and board exist.
namespace Engine::Ui {
class Canvas;
}
namespace Commons {
class Wasted;
}
namespace Commons::Tools {
class PoolManager;
}
namespace Items::Cards {
class Card;
}
namespace UI::Counter {
class BreadCounterPopup;
class CoinCounterPopup;
class ExpCounterPopup;
}  // namespace UI::Counter
namespace UI::Popups {
class CardDeckPopup;
class CardGuidePopup;
class CardHandPopup;
}  // namespace UI::Popups

namespace Manager {
class GameManager;
}

namespace Manager::Scenes {

class BattleUiBuilder {
public:
    // Sort orders of the overlay canvases: the interface, then the top layer (flights, previews).
    static constexpr int UiCanvasOrder = 10;
    static constexpr int TopUiCanvasOrder = 20;
    // World units per canvas unit of the scene canvas.
    static constexpr float SceneCanvasScale = 0.016f;
    // Card size in interface units (reference 1920 x 1080).
    static constexpr float CardWidth = 140;
    static constexpr float CardHeight = 176;

    struct BattleUi {
        Engine::Ui::Canvas* uiCanvas = nullptr;
        Engine::Ui::Canvas* topUICanvas = nullptr;
        Engine::Ui::Canvas* sceneCanvas = nullptr;
        UI::Counter::BreadCounterPopup* bread = nullptr;
        UI::Counter::ExpCounterPopup* exp = nullptr;
        UI::Counter::CoinCounterPopup* coin = nullptr;
        UI::Popups::CardDeckPopup* deck = nullptr;
        UI::Popups::CardHandPopup* hand = nullptr;
        UI::Popups::CardGuidePopup* guide = nullptr;
        Commons::Wasted* wasted = nullptr;  // the defeat sequence and its screen
    };
    static BattleUi Build(GameManager& game, Commons::Tools::PoolManager& pools);

    // The card widget template (kept for the run).
    static Items::Cards::Card* CardTemplate();
};

}  // namespace Manager::Scenes
