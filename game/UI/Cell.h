#pragma once
// One square of the board. It knows its row and column, whether an ally stands on it and which,
// the point where characters stand on it, and how a card picture must be drawn on it to look as if
// it lay on the slanted board. A tap on a free cell while a hand card is selected places that card.
#include <functional>
#include <vector>

#include "core/Core.h"
#include "render/SpriteDrawable.h"
#include "tween/Tween.h"
#include "ui/Pointer.h"

namespace Items::Cards {
class Card;
}
namespace Characters::Common {
class Character;
}
namespace UI::Components {
class ShapeImage;
}

namespace UI {

class Cell : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(Cell)
public:
    using Card = Items::Cards::Card;
    using ShapeImage = Components::ShapeImage;

    static constexpr Engine::Vec2 CardScaleOnCell{0.7f, 0.7f};
    static constexpr Engine::Color TranslucenceColor{1, 1, 1, 0.8f};
    static constexpr float MarkerFadeDuration = 0.2f;

    // What a tap needs from the hand, the map camera and the spawn factory. The battle scene fills
    // these in; left empty, nothing is selected and a tap places nothing.
    struct PlacementServices {
        std::function<Card*()> glowCard;       // the hand card glowing as selected, or none
        std::function<Card*()> selectedCard;   // the card being placed
        // The card may be played now (a running battle, ready, paid for); left empty, any card.
        std::function<bool(Card*)> canPlay;
        std::function<bool()> isMapMoved;      // the gesture dragged the map
        std::function<ShapeImage*(Card*)> spawnNoMaskCard;  // a plain copy of the card's picture
        // Takes an ally from the pool onto the cell, puts the card into cooling and records the
        // ally as the cell's owner.
        std::function<void(Card*, Cell*)> spawnAlly;
        std::function<void(ShapeImage*)> recycle;  // gives a card picture back to its pool
    };
    static PlacementServices& Services();

    Engine::Ref<Engine::SpriteDrawable> lightMarker;  // shown while the cell is occupied
    int row = 0;
    int col = 0;
    bool isActive = false;
    Engine::Handle<Characters::Common::Character> allyOwner;
    Engine::Vec2 pointPos{};
    float cardOnCellOffsetPositionX = 0;
    float cardOnCellBevelOffset = 0;
    float cardOnCellScale = 1;
    Engine::Handle<ShapeImage> shapeCard;

    void SetActive(bool b);
    void SetLightMarker();
    void SetShapeCard(ShapeImage*& noMaskCard);
    std::vector<Cell*> GetAdjacentCells(int range) const;
    // The same cells written into out (cleared first), for a caller that asks often and keeps
    // the list's room from one call to the next.
    void GetAdjacentCells(int range, std::vector<Cell*>& out) const;
    void RemoveCardOnCell();
    // The standing point and card-drawing values follow from row and column; run before the
    // cell's first frame, and by the board builder once the cell is placed.
    void ComputeGeometry();

    // The geometry rules, for any row and column.
    static float StandingLineY(int row) { return 2.1f - 1.1f * static_cast<float>(row); }
    static float CardScaleFor(int row);
    static float CardOffsetXFor(int row, int col);
    static float BevelOffsetFor(int col);

    void Start() override;
    uint32_t PointerKinds() const override;
    void OnPointer(const Engine::PointerEvent& e) override;
    // Pointer up: the tap-to-place sequence.
    void OnPointerUp();

private:
    void FadeMarker(float alpha);
    Engine::TweenHandle _markerTween;
};

}  // namespace UI
