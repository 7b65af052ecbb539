#pragma once
// Until the hand of cards exists, the board places the deck's first ally itself: one on a starting
// cell, and one more on every free cell the player taps. It goes the way a dropped card does:
// the cell's marker lit, and an ally from the spawn factory onto the cell.
#include "Characters/Common/AllyData.h"
#include "core/Core.h"

namespace UI {
class Cell;
}

namespace Manager::Scenes {

class BoardPreview : public Engine::Component {
    BF_COMPONENT(BoardPreview)
public:
    // The definition the placed allies are spawned from.
    Characters::Common::AllyData record;
    bool hasRecord = false;
    int startRow = 2;
    int startCol = 3;

    // False when the cell is taken or nothing can be spawned.
    bool Place(UI::Cell* cell);

    void Start() override;
    void Update() override;
};

}  // namespace Manager::Scenes
