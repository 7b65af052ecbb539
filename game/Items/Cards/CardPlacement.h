#pragma once
// Playing a card onto a cell, shared by the two ways a card is placed (a drop at the end of a
// placing drag, and a tap on a cell while the card is selected): the card starts its cooldown and
// the ally of its definition walks out to the cell.
namespace Characters::Common {
class Ally;
}
namespace UI {
class Cell;
}

namespace Items::Cards {

class Card;

class CardPlacement {
public:
    // None (logged "card.data is not AllyData") for a card that is not an ally card; nothing is
    // spawned and the card keeps its state.
    static Characters::Common::Ally* SpawnAlly(Card& card, UI::Cell& cell);
    // Connects the board's tap-to-place to the cards: the glowing card, its marker picture and the
    // placement above. The battle scene calls it once when it builds its interface.
    static void InstallCellServices();
};

}  // namespace Items::Cards
