#pragma once
// The hand: a vertical list of the cards the player plays during the battle, each a copy of a deck
// card. Before the battle a click sends a hand card back to the deck; the start of the battle
// fills the empty places from the deck up to 16; during the battle a click selects a card for
// tap-to-place and a second click deselects it. A selected card floats above the list while a
// placeholder keeps its place, so the hand keeps its order.
#include <vector>

#include "Core/UI/DynamicUI.h"
#include "routines/Routine.h"

namespace Engine::Ui {
class Rectangle;
}
namespace Items::Cards {
class Card;
}

namespace UI::Popups {

class CardHandPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(CardHandPopup)
public:
    using Card = Items::Cards::Card;
    static CardHandPopup* Instance() { return Engine::Instance<CardHandPopup>::Get(); }
    static constexpr float MoveDuration = 0.3f;
    static constexpr const char* PlaceholderKey = "CardPlaceholder";
    // Hand cards have a pool of their own per deck card, apart from guide cards and the slots.
    static constexpr const char* HandCardKeyPrefix = "HandCard_";

    Engine::Ref<Engine::Node> content;                    // the vertical list of hand cards
    Engine::Ref<Engine::Ui::Rectangle> cardPlaceholder;   // keeps a card's place in the list

    // The cards in the hand, in order.
    const std::vector<Engine::Handle<Card>>& SelectedCard() const { return _cards; }
    int HandCount() const { return static_cast<int>(_cards.size()); }

    // Copies a deck card into the hand (flies in from the deck card); no hand-size check.
    Card* AddCard(Card* card);
    // Sends a hand card back to its deck card; its place closes smoothly.
    void RemoveCard(Card* card);
    Engine::Ui::Rectangle* Placeholder(Card* card, float scale);
    static void RemovePlaceholder(Engine::Handle<Engine::Ui::Rectangle>& placeholder);
    void SetAllDark(bool isDark, Card* exceptCard);
    // At the start of the battle: fills the hand from the deck up to 16 cards, one every 0.1 s.
    void FillEmptySlot();
    bool IsFilling() const { return _filling.IsRunning(); }

    void OnClickHandCard(Card* card, bool isSelect);
    void OnClickDeckCard(Card* card);
    void OnRemoveCharButtonChanged(bool isActive);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    Engine::Routine FillEmptyRoutine();
    std::vector<Engine::Handle<Card>> _cards;
    Engine::Handle<Engine::Ui::Rectangle> _previousPlaceholder;
    Engine::RoutineHandle _filling;
    bool _listening = false;
};

}  // namespace UI::Popups
