/*
 * Measures the board from the scene into static tables and answers lookups by row, column or
 * height from them. Start fills the tables and then subscribes to the card and removal-button
 * events, which switch the cell guides on and off. The lookups are static and need no manager, but
 * they give zeros and no cells until the measuring has run. Standing points are read from the
 * cells themselves, so those must have computed their geometry first.
 */
#include "UI/CellManager.h"

#include <fmt/format.h>

#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "physics/Collider.h"
#include "ui/Group.h"

namespace UI {

using Commons::Tools::GlobalEvents;
using Core::ToolKits::Log;

std::array<float, CellManager::Rows> CellManager::CellWidths{};
std::array<float, CellManager::Rows> CellManager::CellWidthsInverse{};
std::array<float, CellManager::Rows> CellManager::RowBottomPosY{};
// Cells lie row after row, at row * Cols + col. Handles are kept, so a destroyed cell reads as
// none.
std::array<Engine::Handle<Cell>, CellManager::Rows * CellManager::Cols> CellManager::CellList{};

namespace {
// Shared guard of the row lookups; the name passed in tells the log which lookup was asked.
bool RowOnBoard(int row, const char* what) {
    if (row >= 0 && row < CellManager::Rows) return true;
    Log::Error("CellManager.{}: row {} is off the board", what, row);
    return false;
}
}  // namespace

float CellManager::GetCellWidth(int row) {
    return RowOnBoard(row, "GetCellWidth") ? CellWidths[static_cast<size_t>(row)] : 0.0f;
}

float CellManager::GetCellWidthInverse(int row) {
    return RowOnBoard(row, "GetCellWidthInverse") ? CellWidthsInverse[static_cast<size_t>(row)] : 0.0f;
}

Cell* CellManager::GetCell(int row, int col) {
    if (!RowOnBoard(row, "GetCell")) return nullptr;
    if (col < 0 || col >= Cols) {
        Log::Error("CellManager.GetCell: column {} is off the board", col);
        return nullptr;
    }
    return CellList[static_cast<size_t>(row * Cols + col)].Get();
}

Engine::Vec2 CellManager::GetCellPosition(int row, int col) {
    const Cell* cell = GetCell(row, col);
    // A missing cell gives the origin, which a caller cannot tell from a real point there.
    return cell ? cell->pointPos : Engine::Vec2{};
}

// Bottom lines fall as the row number rises, and a height belongs to the row whose bottom is the
// nearest at or below it. With bottoms 1.5 and 0.4 for rows 0 and 1, y = 1.0 and y = 0.4 both give
// row 1, while 1.5 gives row 0. Heights above the board end in row 0 and heights below it in the
// last row.
int CellManager::PositionToRow(Engine::Vec3 position) {
    const float y = position.y;
    const auto& b = RowBottomPosY;
    if (y >= b[0]) return 0;
    if (y <= b[Rows - 1]) return Rows - 1;
    for (int i = 0; i < Rows - 1; ++i)
        if (b[static_cast<size_t>(i)] > y && y >= b[static_cast<size_t>(i + 1)]) return i + 1;
    // A y that is not a number fails each comparison above and ends here.
    return 0;
}

Engine::Vec3 CellManager::CorrectPosition(Engine::Vec3 position) {
    // Snaps the height to the row's standing line and keeps x and z. Column 0 can speak for the
    // row because the line depends on the row alone.
    return {position.x, GetCellPosition(PositionToRow(position), 0).y, position.z};
}

bool CellManager::CacheCellPositions() {
    bool complete = true;
    for (int r = 0; r < Rows; ++r) {
        const std::string rowName = fmt::format("Row ({})", r);
        // Under the scene's cell table when there is one, so no other object of the same name
        // is mistaken for a row.
        const CellManager* manager = Instance();
        Engine::Node* table = manager ? manager->cellTable.Get() : nullptr;
        Engine::Node* rowNode = table ? table->Child(rowName) : Engine::FindNode(rowName);
        if (!rowNode) {
            Log::Error("CellManager: 场景中缺少 {}", rowName);
            complete = false;
            // The tables keep their earlier values for this row, and the remaining rows are still
            // measured.
            continue;
        }
        Engine::Node* c0 = rowNode->Child("Cell (0)");
        Engine::Node* c1 = rowNode->Child("Cell (1)");
        if (c0 && c1) {
            // The distance between the first two cells' centres stands for the whole row, so the
            // columns must be evenly spaced.
            const float w = c1->Position().x - c0->Position().x;
            CellWidths[static_cast<size_t>(r)] = w;
            // Stored so callers can multiply instead of divide; a width of 0 gives 0 rather than
            // infinity.
            CellWidthsInverse[static_cast<size_t>(r)] = w != 0 ? 1.0f / w : 0.0f;
        }
        for (int c = 0; c < Cols; ++c) {
            const std::string cellName = fmt::format("Cell ({})", c);
            Engine::Node* cellNode = rowNode->Child(cellName);
            const size_t index = static_cast<size_t>(r * Cols + c);
            if (!cellNode) {
                Log::Error("CellManager: {} 中缺少 {}", rowName, cellName);
                // Cleared so that a handle from an earlier measuring does not stay in this place.
                CellList[index].Reset();
                complete = false;
                continue;
            }
            if (c == 0) {
                const Engine::Collider* collider = cellNode->Find<Engine::Collider>();
                const float halfHeight = collider ? collider->WorldBounds().h * 0.5f : 0.0f;
                // Lower edge of the first cell: a centre at 2.0 with a collider 1.1 high gives
                // 1.45. Without a collider the centre itself is the line.
                RowBottomPosY[static_cast<size_t>(r)] = cellNode->Position().y - halfHeight;
            }
            CellList[index] = cellNode->Find<Cell>();
        }
    }
    return complete;
}

// Requests are not counted: the last call decides, whether it came from a card selection, a drop
// or the removal mode.
void CellManager::ShowCellGuides(bool b) {
    _guidesShown = b;
    if (Engine::Node* grid = gridGuide.Get()) grid->Activate(b);
    if (Engine::Ui::Group* canvas = cellCanvas.Get()) {
        canvas->SetAlpha(b ? 1.0f : 0.0f);
        // The canvas is hidden by alpha and stays active, so it must also stop blocking the
        // pointer or it would cover the board unseen.
        canvas->SetBlocksPointer(b);
        canvas->SetInteractive(b);
    }
    // While a card is being placed the cells lie in front of the characters and get the pointer
    // first.
    if (Engine::Node* table = cellTable.Get()) table->SetLocalPosition(b ? Back : Engine::Vec3{0, 0, 0});
}

void CellManager::OnClickHandCard(Items::Cards::Card*, bool isSelect) {
    // Selections outside a started game leave the guides as they are, whereas a drop always hides
    // them.
    if (Manager::GameManager::IsStartGame) ShowCellGuides(isSelect);
}

void CellManager::OnCardDropped(Items::Cards::Card*) { ShowCellGuides(false); }

// Registered before Start, because the measuring finds the cell table through Instance().
void CellManager::OnCreate() { Engine::Instance<CellManager>::Set(this); }

void CellManager::Start() {
    CacheCellPositions();
    GlobalEvents::OnClickHandCard.Add(this, &CellManager::OnClickHandCard);
    GlobalEvents::OnCardDropped.Add(this, &CellManager::OnCardDropped);
    GlobalEvents::OnRemoveCharButtonChanged.Add(this, &CellManager::OnRemoveCharButtonChanged);
    // Remembers that Start ran, so destruction removes only listeners that were really added.
    _listening = true;
}

void CellManager::OnDestroying() {
    if (_listening) {
        GlobalEvents::OnClickHandCard.Remove(this, &CellManager::OnClickHandCard);
        GlobalEvents::OnCardDropped.Remove(this, &CellManager::OnCardDropped);
        GlobalEvents::OnRemoveCharButtonChanged.Remove(this, &CellManager::OnRemoveCharButtonChanged);
        _listening = false;
    }
    Engine::Instance<CellManager>::ClearIf(this);
}

}  // namespace UI
