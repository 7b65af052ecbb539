#pragma once
// The deck: one card for every ally definition, in a grid of slots (rows of five). Clicking a
// deck card copies it into the hand; while its copy is there the deck card is grey and dark.
#include <string>
#include <utility>
#include <vector>

#include "Core/UI/DynamicUI.h"
#include "routines/Routine.h"

namespace Items::Cards {
class Card;
}

namespace UI::Popups {

class CardDeckPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(CardDeckPopup)
public:
    static CardDeckPopup* Instance() { return Engine::Instance<CardDeckPopup>::Get(); }
    static constexpr int SlotsPerRow = 5;

    Engine::Ref<Engine::Node> content;                  // the grid whose children are the slots
    Engine::Ref<Engine::Node> slotTemplate;             // copied when more slots are needed
    Engine::Ref<Items::Cards::Card> baseCardTemplate;   // copied for every deck card

    // The deck card of a character; none (logged) for an id that is not in the deck.
    Items::Cards::Card* GetCard(const std::string& id) const;
    // A new list of every deck card, in deck order.
    std::vector<Items::Cards::Card*> GetAllCard() const;
    size_t CardCount() const { return _cardDictionary.size(); }
    void InitSlotList();
    // Runs the filling again (for definitions added since); nothing in the game calls it.
    void AddCard();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    Engine::Routine AddCardRoutine();
    std::vector<Engine::Handle<Engine::Node>> _slotList;
    // In the order the cards were added.
    std::vector<std::pair<std::string, Engine::Handle<Items::Cards::Card>>> _cardDictionary;
};

}  // namespace UI::Popups
