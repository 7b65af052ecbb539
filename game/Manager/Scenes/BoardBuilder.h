#pragma once
// Lays out the battle board of the scene: six rows of twelve cells seen side-on, each cell a
// trapezoid whose edges fan out towards the front, with its polygon collider on the "Cell" layer,
// its marker, its lawn tile and its placement guide. Rows stand on y = 2.1 - 1.1 x row; the cells
// of row r are 1.70 + 0.06 r wide and column 0 is centred at x -10.5, which keeps column 11 about a
// cell short of the row's defence line and the lane left of column 0 right of the house door.
#include <array>

#include "core/Core.h"

namespace UI {
class CellManager;
}

namespace Manager::Scenes {

class BoardBuilder {
public:
    static constexpr float Column0X = -10.5f;
    static constexpr float RowHeight = 1.1f;

    // Cell width at a fractional row (row edges lie half a row above and below).
    static float WidthAt(float row) { return 1.70f + 0.06f * row; }
    static Engine::Vec2 CellCenter(int row, int col);
    // Corners of a cell in world space: bottom-left, bottom-right, top-right, top-left.
    static std::array<Engine::Vec2, 4> CellCorners(int row, int col);

    struct Board {
        UI::CellManager* manager = nullptr;
        Engine::Node* cellTable = nullptr;
        Engine::Node* gridGuide = nullptr;
        Engine::Node* lawn = nullptr;
    };
    // Builds the cell table (rows and cells with colliders and markers) and the manager. With
    // art, also the lawn tiles and the guides, which need the sprite index.
    static Board Build(bool withArt);
};

}  // namespace Manager::Scenes
