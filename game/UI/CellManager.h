#pragma once
// The board manager of the battle scene. Before its first frame it measures the 72 authored cells
// once into static tables, so movement, ranges, rays and spawns can ask for cell widths, row lines
// and cells by row and column without touching the scene. It also shows the cell guides while a
// card is being placed.
#include <array>

#include "Commons/Tools/Const.h"
#include "core/Core.h"

namespace Items::Cards {
class Card;
}
namespace Engine::Ui {
class Group;
}

namespace UI {

class Cell;

class CellManager : public Engine::Component {
    BF_COMPONENT(CellManager)
public:
    static constexpr int Rows = Commons::Tools::Const::MaxRows;
    static constexpr int Cols = Commons::Tools::Const::MaxCols;
    static constexpr Engine::Vec3 Back{0, 0, -5};

    static CellManager* Instance() { return Engine::Instance<CellManager>::Get(); }

    Engine::Ref<Engine::Ui::Group> cellCanvas;  // draws the cell guides
    Engine::Ref<Engine::Node> gridGuide;        // grid lines shown while placing
    Engine::Ref<Engine::Node> cellTable;        // parent of all rows and cells

    static std::array<float, Rows> CellWidths;
    static std::array<float, Rows> CellWidthsInverse;
    static std::array<float, Rows> RowBottomPosY;
    static std::array<Engine::Handle<Cell>, Rows * Cols> CellList;

    // A row or column off the board is a caller's mistake: it is logged and answered with 0, none
    // or the origin instead of reading past the tables.
    static float GetCellWidth(int row);
    static float GetCellWidthInverse(int row);
    static Engine::Vec2 GetCellPosition(int row, int col);
    static Cell* GetCell(int row, int col);
    static int PositionToRow(Engine::Vec3 position);
    static Engine::Vec3 CorrectPosition(Engine::Vec3 position);
    // Measures the board from the scene; false (with a log naming the missing object) when a row
    // or cell is missing, in which case the tables keep what could be read.
    static bool CacheCellPositions();
    void ShowCellGuides(bool b);
    bool GuidesShown() const { return _guidesShown; }

    void OnClickHandCard(Items::Cards::Card* card, bool isSelect);
    void OnCardDropped(Items::Cards::Card* card);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnRemoveCharButtonChanged(bool isActive) { ShowCellGuides(isActive); }
    bool _listening = false;
    bool _guidesShown = false;
};

}  // namespace UI
