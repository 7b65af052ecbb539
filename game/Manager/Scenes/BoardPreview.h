#pragma once
// Until the hand of cards exists, the board places its stand-in ally itself: one on a starting
// cell, and one more on every free cell the player taps. It goes the way a dropped card does:
// an ally from the pool, initialised on the cell, the cell's marker lit.
#include "core/Core.h"

namespace Items::Cards {
class CardData;
}
namespace UI {
class Cell;
}

namespace Manager::Scenes {

class PreviewAlly;

class BoardPreview : public Engine::Component {
    BF_COMPONENT(BoardPreview)
public:
    Engine::Ref<PreviewAlly> allyTemplate;
    const Items::Cards::CardData* record = nullptr;
    int startRow = 2;
    int startCol = 3;

    // False when the cell is taken or nothing can be spawned.
    bool Place(UI::Cell* cell);

    void Start() override;
    void Update() override;
};

}  // namespace Manager::Scenes
