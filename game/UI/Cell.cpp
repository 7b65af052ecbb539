/*
 * Turns a square's row and column into the values used to stand an ally and draw a card on it, and
 * runs the tap that occupies the square. A pointer release goes through OnPointerUp, which checks
 * the shared services, marks the cell as taken, lays the card picture, spawns the ally and then
 * tells the event listeners. RemoveCardOnCell undoes this: it frees the flag, the owner, the
 * marker and the picture. The services are one static set shared by all cells, so they must be
 * filled before a tap can place anything.
 */
#include "UI/Cell.h"

#include <algorithm>

#include "Characters/Common/Character.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/GameManager.h"
#include "UI/CellManager.h"
#include "UI/Components/ShapeImage.h"
#include "ui/Rectangle.h"

namespace UI {

using Commons::Tools::Const;
using Commons::Tools::GlobalEvents;

Cell::PlacementServices& Cell::Services() {
    static PlacementServices services;
    return services;
}

// ---- geometry -----------------------------------------------------------------------------------

float Cell::CardScaleFor(int row) {
    // Rows 0 to 5 map to 0 to 1 and rows beyond are clamped, so the scale runs from 0.8 in row 0
    // to 0.9 in row 5; row 2 gives 0.84.
    const float a = std::clamp(static_cast<float>(row) / 5.0f, 0.0f, 1.0f);
    return 0.8f + 0.1f * a;
}

float Cell::CardOffsetXFor(int row, int col) {
    const float a = std::clamp(static_cast<float>(row) / 5.0f, 0.0f, 1.0f);
    const float c = static_cast<float>(col);
    // Columns 0 to 7 run from -13 to 0. From column 8 on the clamp has already reached 1, so h is
    // 7. The row factor then shrinks it: column 0 gives -10.14 in row 0 and the full -13 in row 5.
    const float h = col < 8 ? -13.0f + 13.0f * std::clamp(c / 7.0f, 0.0f, 1.0f) : 7.0f * std::clamp(c / 4.0f, 0.0f, 1.0f);
    return (0.78f + 0.22f * a) * h;
}

float Cell::BevelOffsetFor(int col) {
    // The slant falls from 37 in column 0 to -26 in column 11, passing about 8.4 in column 5.
    return 37.0f - 63.0f * std::clamp(static_cast<float>(col) / 11.0f, 0.0f, 1.0f);
}

void Cell::ComputeGeometry() {
    // Only x is read from the node, so this must run again after the cell moves or gets another
    // row or column. The height comes from the row alone: 2.1 for row 0, -3.4 for row 5.
    pointPos = {GetNode().Position().x, StandingLineY(row)};
    cardOnCellScale = CardScaleFor(row);
    cardOnCellOffsetPositionX = CardOffsetXFor(row, col);
    cardOnCellBevelOffset = BevelOffsetFor(col);
}

void Cell::Start() { ComputeGeometry(); }

// ---- occupation ---------------------------------------------------------------------------------

void Cell::SetActive(bool b) {
    // The flag is what a tap checks for a free cell, so it is set even when there is no marker to
    // show.
    isActive = b;
    if (Engine::SpriteDrawable* marker = lightMarker.Get()) marker->GetNode().Activate(b);
}

void Cell::FadeMarker(float alpha) {
    Engine::SpriteDrawable* marker = lightMarker.Get();
    if (!marker) return;
    // A fade still running would go on writing alpha against the new one. The new fade starts from
    // the current alpha, so reversing midway does not jump.
    _markerTween.Kill();
    // The tween can outlive the marker, so its functions hold a handle and test it at each use.
    Engine::Handle<Engine::SpriteDrawable> m(marker);
    _markerTween = Engine::Tweens::To(
        [m] { return m ? m->color.a : 0.0f; }, [m](float a) { if (m) m->color.a = a; }, alpha, MarkerFadeDuration,
        NodePtr());
}

void Cell::SetLightMarker() {
    SetActive(true);
    FadeMarker(1);
}

void Cell::SetShapeCard(ShapeImage*& noMaskCard) {
    ShapeImage* image = noMaskCard;
    if (!image) return;
    Manager::GameManager* game = Manager::GameManager::Instance();
    Engine::Node& node = image->GetNode();
    // The parent is set before the position, because the anchored position counts from the parent.
    if (game && game->markCardsParent) node.SetParent(&game->markCardsParent->GetNode(), false);
    const Engine::Vec3 world = GetNode().Position();
    const Engine::Vec2 ui =
        Core::ToolKits::PositionConvert2D::WorldPointToUIPoint(world.xy(), Core::ToolKits::CanvasType::SceneCanvas);
    if (Engine::Ui::Rectangle* rect = node.Find<Engine::Ui::Rectangle>())
        rect->SetAnchoredPosition({ui.x + cardOnCellOffsetPositionX, ui.y});
    image->offset = cardOnCellBevelOffset;
    image->SetColor(TranslucenceColor);
    // Both factors multiply: 0.7 * 0.8 = 0.56 in row 0, 0.63 in row 5.
    const float s = CardScaleOnCell.x * cardOnCellScale;
    node.SetLocalScale({s, CardScaleOnCell.y * cardOnCellScale, 1});
    // The offset is a plain field, so the mesh has to be told to rebuild with the new slant.
    image->SetVerticesDirty();
    shapeCard = image;
}

std::vector<Cell*> Cell::GetAdjacentCells(int range) const {
    std::vector<Cell*> cells;
    GetAdjacentCells(range, cells);
    return cells;
}

void Cell::GetAdjacentCells(int range, std::vector<Cell*>& cells) const {
    cells.clear();
    // Walks the square around the cell in row order, without the cell itself: range 1 gives 8
    // cells inside the board and 3 in a corner, range 0 or less gives none.
    for (int i = -range; i <= range; ++i) {
        for (int j = -range; j <= range; ++j) {
            if (i == 0 && j == 0) continue;
            const int r = row + i, c = col + j;
            // Tested here because GetCell logs an error for a place off the board, and near the
            // edge such places are normal.
            if (r < 0 || r >= Const::MaxRows || c < 0 || c >= Const::MaxCols) continue;
            if (Cell* cell = CellManager::GetCell(r, c)) cells.push_back(cell);
        }
    }
}

void Cell::RemoveCardOnCell() {
    SetActive(false);
    // Only the link is dropped; the ally itself is left to the caller.
    allyOwner.Reset();
    if (Engine::SpriteDrawable* marker = lightMarker.Get())
        if (marker->color.a > 0) FadeMarker(0);
    if (ShapeImage* image = shapeCard.Get()) {
        auto& services = Services();
        if (services.recycle) services.recycle(image);
        else if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(image);
    }
    // The picture now belongs to its pool (and soon to another cell or the drag preview); a second
    // freeing of this cell must not recycle it again.
    shapeCard.Reset();
}

// ---- tap to place -------------------------------------------------------------------------------

uint32_t Cell::PointerKinds() const {
    return Engine::PointerBit(Engine::PointerKind::Down) | Engine::PointerBit(Engine::PointerKind::Up);
}

void Cell::OnPointer(const Engine::PointerEvent& e) {
    if (e.kind == Engine::PointerKind::Up) OnPointerUp();
}

void Cell::OnPointerUp() {
    auto& services = Services();
    Card* glow = services.glowCard ? services.glowCard() : nullptr;
    const bool mapMoved = services.isMapMoved && services.isMapMoved();
    // An occupied cell, no glowing card or a gesture that moved the map each end the tap with
    // nothing changed.
    if (isActive || !glow || mapMoved) return;
    Card* selected = services.selectedCard ? services.selectedCard() : nullptr;
    // Only a running battle takes a card, and only one the bread still pays for: a selection can
    // outlive the battle's stop, and a card once placed this way was placed again by the next tap
    // on another cell, taking the bread below zero (found by the monkey).
    if (services.canPlay && !services.canPlay(selected ? selected : glow)) return;

    ShapeImage* picture = services.spawnNoMaskCard ? services.spawnNoMaskCard(selected) : nullptr;
    shapeCard = picture;
    Manager::GameManager* game = Manager::GameManager::Instance();
    if (picture && game && game->markCardsParent) picture->GetNode().SetParent(&game->markCardsParent->GetNode(), false);
    // The cell counts as taken before the ally is spawned and the listeners run, and it does so
    // even when no picture was supplied.
    SetActive(true);
    FadeMarker(1);
    SetShapeCard(picture);
    if (services.spawnAlly) services.spawnAlly(selected, this);
    GlobalEvents::NotifyOnCardDropped(selected);
    // The glow is asked for again because the drop listeners may have cleared it; a card still
    // glowing is reported as deselected.
    if (Card* still = services.glowCard ? services.glowCard() : nullptr) GlobalEvents::NotifyOnClickHandCard(still, false);
}

}  // namespace UI
