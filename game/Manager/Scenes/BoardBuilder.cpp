/*
 * Lays out the grid of cells in perspective and returns its root nodes. CellCenter and CellCorners
 * turn a row and column into world positions, and Build uses them for the colliders, the markers
 * and the art alike, so what is seen and what is tapped share one shape. Sprites are bent onto
 * that shape by MapQuad, which rewrites the vertices of a drawable that already has its sprite.
 */
#include "Manager/Scenes/BoardBuilder.h"

#include <fmt/format.h>

#include <vector>

#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/SortingLayer.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "render/SpriteDrawable.h"

namespace Manager::Scenes {

using Engine::Node;
using Engine::Vec2;

namespace {
// The art's draw orders on the background layer, back to front.
constexpr int kLawnOrder = 3;
// Guide lines and markers draw over the lawn, and the marker over the guide, so a lit cell stays
// visible while the grid is shown.
constexpr int kGuideOrder = 7;
constexpr int kMarkerOrder = 8;

const Engine::Color kRowGreens[2] = {{0.545f, 0.765f, 0.290f, 1}, {0.408f, 0.624f, 0.220f, 1}};  // #8bc34a, #689f38

// Draws a quad sprite onto a world-space quad (corners bottom-left, bottom-right, top-right,
// top-left) around the node's position, shrunk towards its centre by `inset`.
void MapQuad(Engine::SpriteDrawable& d, const std::array<Vec2, 4>& corners, Vec2 origin, float inset = 0) {
    // Set the sprite first: without one, or with one that is not a plain quad, the geometry is
    // left as it is. Only the positions are replaced, so the corners must come in the order of the
    // sprite's own vertices. An inset of 0.02 moves each corner 2% of the way to the centre.
    const Engine::Sprite* s = d.GetSprite();
    if (!s || s->vertices.size() != 4) return;
    Vec2 center{};
    for (const Vec2& c : corners) center = center + c * 0.25f;
    d.Geometry().positions.clear();
    for (const Vec2& c : corners) {
        Vec2 p = c + (center - c) * inset;
        d.Geometry().positions.push_back(p - origin);
    }
}

// Lightens or darkens the row's green and caps each channel at 1: a green of 0.765 becomes about
// 0.826 on light tiles and 0.734 on dark ones.
Engine::Color Checker(Engine::Color base, bool light) {
    const float k = light ? 1.08f : 0.96f;
    return {std::min(base.r * k, 1.0f), std::min(base.g * k, 1.0f), std::min(base.b * k, 1.0f), 1};
}
}  // namespace

// Column 0 has the same x in every row; the others spread out from it by the width of a column in
// that row.
Vec2 BoardBuilder::CellCenter(int row, int col) {
    return {Column0X + static_cast<float>(col) * WidthAt(static_cast<float>(row)), UI::Cell::StandingLineY(row)};
}

std::array<Vec2, 4> BoardBuilder::CellCorners(int row, int col) {
    const float yc = UI::Cell::StandingLineY(row);
    // Rows count downwards, so the bottom edge is the larger half step. Row 2's bottom and row 3's
    // top both use 2.5, and therefore the same width, which makes neighbouring cells meet without
    // a sideways step.
    const float bottom = static_cast<float>(row) + 0.5f, top = static_cast<float>(row) - 0.5f;
    auto x = [](float edgeRow, float boundary) { return Column0X + boundary * WidthAt(edgeRow); };
    const float left = static_cast<float>(col) - 0.5f, right = static_cast<float>(col) + 0.5f;
    return {Vec2{x(bottom, left), yc - RowHeight / 2}, Vec2{x(bottom, right), yc - RowHeight / 2},
            Vec2{x(top, right), yc + RowHeight / 2}, Vec2{x(top, left), yc + RowHeight / 2}};
}

// Without art the cells, colliders and markers are still made, but the markers have no sprite and
// the lawn and guide roots stay empty.
BoardBuilder::Board BoardBuilder::Build(bool withArt) {
    // Layers must be registered before the lookup by name on the next line.
    Commons::Tools::LayerFilter::RegisterLayers();
    const int cellLayer = Engine::Layers::Index("Cell");
    Board board;

    Node* managerNode = Node::CreateRoot("CellManager");
    board.manager = managerNode->Add<UI::CellManager>();
    board.cellTable = Node::CreateRoot("CellTable");
    board.gridGuide = Node::CreateRoot("GridGuide");
    board.lawn = Node::CreateRoot("Lawn");
    board.manager->cellTable = board.cellTable;
    board.manager->gridGuide = board.gridGuide;

    for (int r = 0; r < UI::CellManager::Rows; ++r) {
        Node* rowNode = board.cellTable->CreateChild(fmt::format("Row ({})", r));
        for (int c = 0; c < UI::CellManager::Cols; ++c) {
            const Vec2 center = CellCenter(r, c);
            const auto corners = CellCorners(r, c);
            Node* cellNode = rowNode->CreateChild(fmt::format("Cell ({})", c));
            cellNode->SetLayer(cellLayer);
            cellNode->SetPosition({center, 0});
            // The collider's outline is relative to its node, which sits at the cell's centre. As
            // a sensor it can be hit by queries without pushing bodies.
            std::vector<Vec2> outline;
            for (const Vec2& p : corners) outline.push_back(p - center);
            Engine::Collider* collider = cellNode->Add<Engine::Collider>(Engine::Collider::Polygon{outline, {}});
            collider->SetSensor(true);

            Node* markerNode = cellNode->CreateChild("LightMarker");
            auto* marker = markerNode->Add<Engine::SpriteDrawable>();
            marker->SetLayer(Commons::Tools::SortingLayer::Background);
            marker->order = kMarkerOrder;
            // The marker starts both transparent and inactive, so showing it takes activation as
            // well as a raised alpha.
            marker->color.a = 0;
            markerNode->Activate(false);

            UI::Cell* cell = cellNode->Add<UI::Cell>();
            cell->row = r;
            cell->col = c;
            cell->lightMarker = marker;
            // Comes after row and col are assigned, so the geometry belongs to this cell.
            cell->ComputeGeometry();

            if (!withArt) continue;
            marker->SetSprite("board_cell_marker");
            MapQuad(*marker, corners, center, 0.02f);

            Node* tileNode = board.lawn->CreateChild(fmt::format("Tile ({}, {})", r, c));
            tileNode->SetPosition({center, 0});
            auto* tile = tileNode->Add<Engine::SpriteDrawable>();
            tile->SetSprite("board_tile");
            tile->SetLayer(Commons::Tools::SortingLayer::Background);
            tile->order = kLawnOrder;
            // Cell (0, 0) is light and (0, 1) dark; the base green also changes from row to row.
            tile->color = Checker(kRowGreens[r % 2], (r + c) % 2 == 0);
            MapQuad(*tile, corners, center);

            Node* guideNode = board.gridGuide->CreateChild(fmt::format("Guide ({}, {})", r, c));
            guideNode->SetPosition({center, 0});
            auto* guide = guideNode->Add<Engine::SpriteDrawable>();
            guide->SetSprite("board_cell_guide");
            guide->SetLayer(Commons::Tools::SortingLayer::Background);
            guide->order = kGuideOrder;
            MapQuad(*guide, corners, center, 0.04f);
        }
    }
    // Hides all the guides at once through their root, which the manager also holds.
    board.gridGuide->Activate(false);
    return board;
}

}  // namespace Manager::Scenes
