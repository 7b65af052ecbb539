/*
 * Checks the board of the battle scene: its measured geometry, lookups by row and column, taps
 * that place a card, and the freeing of a cell. The fixture builds the board and runs one frame,
 * after which the tests read cells through the static CellManager. Where a tap needs a hand, a
 * fake one is installed into the services shared by the cells and records what they ask of it.
 * Selections and drops travel through GlobalEvents, which also opens and closes the guides. The
 * services and the battle flag are static, so the fixture resets them after a test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "CharacterFixture.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Components/ShapeImage.h"
#include "physics/Physics.h"
#include "ui/Rectangle.h"

using Commons::Tools::GlobalEvents;
using Manager::GameManager;
using Manager::Scenes::BoardBuilder;
using UI::Cell;
using UI::CellManager;
using RowCol = std::pair<int, int>;

namespace {

// The board of the battle scene without its art, measured by its manager's first frame.
struct Board : CharacterTest::Battle {
    BoardBuilder::Board board;
    void SetUp() override {
        Battle::SetUp();
        board = BoardBuilder::Build(false);
        // Must come after Build and before any test body, since cell positions, widths and row
        // edges are not measured until this frame has run.
        app.Step();
    }
    void TearDown() override {
        // The installed services capture a FakeHand that lived in the test body and is gone by
        // now. They are emptied before the base TearDown so that nothing running there can call
        // into it.
        Cell::Services() = {};
        GameManager::IsStartGame = false;
        Battle::TearDown();
    }
    // Keeps the order of the input, so comparing the result checks the sequence of the cells as
    // well as their set.
    static std::vector<RowCol> Coordinates(const std::vector<Cell*>& cells) {
        std::vector<RowCol> out;
        for (const Cell* c : cells) out.emplace_back(c->row, c->col);
        return out;
    }
};

// What a tap needs from the hand, recorded.
struct FakeHand {
    // Two separate ints supply two distinct addresses that pass as card pointers. They serve for
    // comparison and must not be dereferenced, as no Card exists behind them.
    int glowToken = 0, selectedToken = 0;
    Items::Cards::Card* glow = reinterpret_cast<Items::Cards::Card*>(&glowToken);
    Items::Cards::Card* selected = reinterpret_cast<Items::Cards::Card*>(&selectedToken);
    bool mapMoved = false;
    bool deselectOnDrop = true;
    std::vector<std::pair<Items::Cards::Card*, Cell*>> spawned;
    std::vector<UI::Components::ShapeImage*> recycled;
    Engine::Node* pictures = Engine::Node::CreateRoot("Pictures");

    // The lambdas capture this and read the fields at the moment of the call. A test can therefore
    // change glow or mapMoved after Install, but the hand must stay in place, neither moved nor
    // destroyed, while cells may use it.
    void Install() {
        auto& s = Cell::Services();
        s.glowCard = [this] { return glow; };
        s.selectedCard = [this] { return selected; };
        s.isMapMoved = [this] { return mapMoved; };
        s.spawnNoMaskCard = [this](Items::Cards::Card*) {
            Engine::Node* n = pictures->CreateChild("Marker_Card");
            n->Add<Engine::Ui::Rectangle>();
            return n->Add<UI::Components::ShapeImage>();
        };
        s.spawnAlly = [this](Items::Cards::Card* card, Cell* cell) { spawned.emplace_back(card, cell); };
        // The image is noted and left alive, so its pointer can still be compared after the cell
        // has let go of it.
        s.recycle = [this](UI::Components::ShapeImage* image) { recycled.push_back(image); };
    }
};

}  // namespace

// Rows widen by 0.06 going down, from 1.70 in row 0 to 2.00 in row 5. Row centres lie 1.1 apart
// from y = 2.1, and a lower edge is half a row below its centre: 1.55 for row 0, -3.95 for row 5.
TEST_F(Board, TheMeasuredBoardMatchesTheLayoutRules) {
    for (int r = 0; r < CellManager::Rows; ++r) {
        SCOPED_TRACE(r);
        const float w = 1.70f + 0.06f * static_cast<float>(r);
        EXPECT_NEAR(CellManager::GetCellWidth(r), w, 1e-4f);
        EXPECT_NEAR(CellManager::GetCellWidthInverse(r), 1 / w, 1e-4f);
        EXPECT_NEAR(CellManager::RowBottomPosY[static_cast<size_t>(r)], 2.1f - 1.1f * static_cast<float>(r) - 0.55f, 1e-4f);
        for (int c = 0; c < CellManager::Cols; ++c) {
            Cell* cell = CellManager::GetCell(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->row, r);
            EXPECT_EQ(cell->col, c);
            EXPECT_EQ(cell->GetNode().Layer(), Engine::Layers::Index("Cell"));
            EXPECT_FLOAT_EQ(CellManager::GetCellPosition(r, c).y, 2.1f - 1.1f * static_cast<float>(r));
            // A point on the standing line hits this cell's collider and no other.
            Engine::Collider* hits[4];
            // The buffer has room for four hits so that overlapping colliders show up as a count
            // above 1 instead of being cut off.
            size_t n = Engine::Physics::AtPoint(cell->pointPos, Commons::Tools::LayerFilter::CellFilter(), hits);
            ASSERT_EQ(n, 1u);
            EXPECT_EQ(hits[0]->GetNode().Find<Cell>(), cell);
        }
        // The last column stands about a cell short of the row's defence line.
        const float gap = GameManager::GetDefenseLinePositionX(r) - CellManager::GetCellPosition(r, 11).x;
        // For row 0 the gap must lie between 0.85 and 2.55, for row 5 between 1.0 and 3.0.
        EXPECT_GT(gap, 0.5f * w);
        EXPECT_LT(gap, 1.5f * w);
        // The lane point left of column 0 is right of the house door.
        EXPECT_GT(CellManager::GetCellPosition(r, 0).x - 0.4f - 0.5f * w, GameManager::HouseDoorPosition.x);
    }
}

TEST_F(Board, DefenceLinesByRowAndOutsideTheBoard) {
    // The step is 0.6 except between rows 2 and 3, where it is 0.9, so one straight-line formula
    // cannot give all six values.
    const float expected[] = {10.0f, 10.6f, 11.2f, 12.1f, 12.7f, 13.3f};
    for (int r = 0; r < 6; ++r) EXPECT_FLOAT_EQ(GameManager::GetDefenseLinePositionX(r), expected[r]);
    // The nearest rows outside on both sides. The exception is caught by hand because its text is
    // compared too.
    for (int bad : {-1, 6}) {
        try {
            GameManager::GetDefenseLinePositionX(bad);
            ADD_FAILURE() << bad << " did not throw";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "row");
        }
    }
}

// A lower edge belongs to the row above it, and a y beyond the board is clamped to row 0 or row 5.
// The edges come from the measured table, so the equality cases use the very floats that the
// lookup is based on.
TEST_F(Board, PositionToRowOnTheBandEdges) {
    const auto& b = CellManager::RowBottomPosY;
    struct Case {
        const char* what;
        float y;
        int row;
    };
    const Case cases[] = {
        {"far above the board", 50, 0},
        {"exactly on row 0's lower edge", b[0], 0},
        {"just below row 0's lower edge", b[0] - 1e-3f, 1},
        {"exactly on row 2's lower edge", b[2], 2},
        {"row 3's standing line", 2.1f - 3.3f, 3},
        {"exactly on row 5's lower edge", b[5], 5},
        {"below row 5", b[5] - 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CellManager::PositionToRow({3, c.y, 0}), c.row);
    }
    // Row 3 spans y from -0.65 down to -1.75, so -1.0 falls in it and is moved to that row's
    // standing line at -1.2.
    EXPECT_FLOAT_EQ(CellManager::CorrectPosition({4, -1.0f, 2}).y, 2.1f - 3.3f);
}

// Neighbours come row by row from the top, left to right within a row, without the cell itself.
// Callers get fewer cells near an edge, not null entries.
TEST_F(Board, AdjacentCellsFormASquareClippedAtTheEdges) {
    EXPECT_EQ(Coordinates(CellManager::GetCell(0, 0)->GetAdjacentCells(1)),
              (std::vector<RowCol>{{0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(Coordinates(CellManager::GetCell(2, 5)->GetAdjacentCells(1)),
              (std::vector<RowCol>{{1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 6}, {3, 4}, {3, 5}, {3, 6}}));
    EXPECT_EQ(Coordinates(CellManager::GetCell(5, 11)->GetAdjacentCells(1)),
              (std::vector<RowCol>{{4, 10}, {4, 11}, {5, 10}}));
    // In the corner, radius 2 leaves a 3 x 3 block, less the cell itself: 8. Around (3, 6) the
    // full 5 x 5 block fits in rows 1 to 5 and columns 4 to 8, giving 24.
    EXPECT_EQ(CellManager::GetCell(0, 0)->GetAdjacentCells(2).size(), 8u);
    EXPECT_EQ(CellManager::GetCell(3, 6)->GetAdjacentCells(2).size(), 24u);
    EXPECT_TRUE(CellManager::GetCell(3, 6)->GetAdjacentCells(0).empty());
}

// Scale grows by 0.02 a row. The sideways offset is multiplied by a factor running from 0.78 in
// row 0 to 1 in row 5, so row 1 has 0.824. The bevel falls evenly from 37 in column 0 to -26 in
// column 11: column 7 gives 37 - 7 * 63 / 11 = -3.0909.
TEST_F(Board, CardPicturesFollowTheSlantOfTheBoard) {
    struct Case {
        int row, col;
        float scale, offsetX, bevel;
    };
    const Case cases[] = {
        {0, 0, 0.80f, -13 * 0.78f, 37},
        {5, 0, 0.90f, -13.0f, 37},
        {0, 7, 0.80f, 0, -3.0909f},
        {0, 8, 0.80f, 7 * 0.78f, -8.8182f},
        {5, 11, 0.90f, 7.0f, -26},
        {1, 11, 0.82f, 7 * (0.78f + 0.22f * 0.2f), -26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        const Cell* cell = CellManager::GetCell(c.row, c.col);
        EXPECT_NEAR(cell->cardOnCellScale, c.scale, 1e-4f);
        EXPECT_NEAR(cell->cardOnCellOffsetPositionX, c.offsetX, 1e-3f);
        EXPECT_NEAR(cell->cardOnCellBevelOffset, c.bevel, 1e-3f);
    }
}

TEST_F(Board, TapPlacesNothingOnATakenCellWithoutACardOrAfterAMapDrag) {
    FakeHand hand;
    hand.Install();
    Cell* cell = CellManager::GetCell(2, 3);
    int dropped = 0;
    auto listener = GlobalEvents::OnCardDropped.Add([&](Items::Cards::Card*) { ++dropped; });

    // Three refusals follow, with one obstacle at a time: the earlier one is lifted before the
    // next tap, so a pass cannot be owed to a leftover condition.
    cell->SetActive(true);
    cell->OnPointerUp();
    cell->SetActive(false);
    hand.mapMoved = true;
    cell->OnPointerUp();
    hand.mapMoved = false;
    hand.glow = nullptr;
    cell->OnPointerUp();

    GlobalEvents::OnCardDropped.Remove(listener);
    EXPECT_TRUE(hand.spawned.empty());
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(cell->isActive);
    EXPECT_FALSE(cell->shapeCard);
}

TEST_F(Board, TapOnAFreeCellPlacesTheSelectedCardAndHidesTheGuides) {
    FakeHand hand;
    hand.Install();
    // Has to precede the selection event, because the guides ignore selections until the battle
    // has started.
    GameManager::IsStartGame = true;
    GlobalEvents::NotifyOnClickHandCard(hand.glow, true);
    ASSERT_TRUE(board.manager->GuidesShown());
    // The table is shifted to z = -5 while the guides are up and returns to 0 once the card is
    // dropped.
    EXPECT_EQ(board.cellTable->LocalPosition().z, -5);

    std::vector<Items::Cards::Card*> dropped;
    std::vector<std::pair<Items::Cards::Card*, bool>> clicked;
    auto onDrop = GlobalEvents::OnCardDropped.Add([&](Items::Cards::Card* c) { dropped.push_back(c); });
    auto onClick = GlobalEvents::OnClickHandCard.Add([&](Items::Cards::Card* c, bool s) { clicked.emplace_back(c, s); });
    Cell* cell = CellManager::GetCell(4, 11);
    cell->OnPointerUp();
    // Both listeners capture locals by reference, so they are taken off before the first ASSERT,
    // which could leave the test early with them still registered.
    GlobalEvents::OnCardDropped.Remove(onDrop);
    GlobalEvents::OnClickHandCard.Remove(onClick);

    ASSERT_EQ(hand.spawned.size(), 1u);
    // The card placed is the selected one, whereas the deselection checked further down names the
    // glowing one. The distinct tokens reveal a mix-up.
    EXPECT_EQ(hand.spawned[0].first, hand.selected);
    EXPECT_EQ(hand.spawned[0].second, cell);
    EXPECT_TRUE(cell->isActive);
    EXPECT_TRUE(cell->lightMarker->GetNode().ActiveFlag());
    UI::Components::ShapeImage* picture = cell->shapeCard.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->offset, -26);
    EXPECT_FLOAT_EQ(picture->GetColor().a, 0.8f);
    // Row 4 has a card scale of 0.88, so the picture is expected at 0.7 * 0.88 = 0.616.
    EXPECT_NEAR(picture->GetNode().LocalScale().x, 0.7f * cell->cardOnCellScale, 1e-5f);
    EXPECT_EQ(dropped, std::vector<Items::Cards::Card*>{hand.selected});
    EXPECT_FALSE(board.manager->GuidesShown());
    EXPECT_EQ(board.cellTable->LocalPosition().z, 0);
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), std::make_pair(hand.glow, false)) << "the card is deselected in the hand";

    // Lit to full over 0.2 s.
    app.RunFor(0.25);
    EXPECT_FLOAT_EQ(cell->lightMarker->color.a, 1);
}

TEST_F(Board, FreeingACellRecyclesItsPictureOnce) {
    FakeHand hand;
    hand.Install();
    Cell* cell = CellManager::GetCell(1, 1);
    cell->OnPointerUp();
    UI::Components::ShapeImage* picture = cell->shapeCard.Get();
    ASSERT_NE(picture, nullptr);
    // Lets the marker finish lighting up, so the later check for 0 tests a real fade from full.
    app.RunFor(0.25);

    cell->RemoveCardOnCell();
    cell->RemoveCardOnCell();  // a second freeing: the picture may belong to another cell by now
    // Comparing with a one-element list proves both that the right picture was handed back and
    // that the second call handed back nothing.
    EXPECT_EQ(hand.recycled, std::vector<UI::Components::ShapeImage*>{picture});
    EXPECT_FALSE(cell->isActive);
    EXPECT_FALSE(cell->allyOwner);
    EXPECT_FALSE(cell->shapeCard);
    EXPECT_FALSE(cell->lightMarker->GetNode().ActiveFlag());
    // The marker fades back to 0, so the next placement fades in from nothing.
    app.RunFor(0.25);
    EXPECT_FLOAT_EQ(cell->lightMarker->color.a, 0);
    cell->OnPointerUp();
    EXPECT_TRUE(cell->isActive) << "a freed cell takes the next card";
}

TEST_F(Board, AnAllyLeavingWithoutDeathFreesItsCell) {
    Cell* cell = CellManager::GetCell(3, 2);
    CharacterTest::AllyProbe* ally = SpawnAlly(cell->pointPos, cell);
    // No tap happened here, so the owner and the marker are set by hand to bring the cell into its
    // occupied state.
    cell->allyOwner = ally;
    cell->SetLightMarker();
    app.Step();
    ally->DestroyCharacter(0);
    // The link must be cut on both sides: a pooled ally that kept its cell, or a cell that kept
    // its ally, would carry over into the next use.
    EXPECT_FALSE(cell->isActive);
    EXPECT_FALSE(cell->allyOwner);
    EXPECT_TRUE(ally->IsInPool());
    EXPECT_FALSE(ally->currentCell);
}

// The card may be null in these events because the flag alone decides. A drop closes the guides
// even when the remove button opened them.
TEST_F(Board, GuidesFollowCardSelectionOnlyDuringTheBattle) {
    GlobalEvents::NotifyOnClickHandCard(nullptr, true);
    EXPECT_FALSE(board.manager->GuidesShown()) << "before the battle the guides stay hidden";
    GameManager::IsStartGame = true;
    GlobalEvents::NotifyOnClickHandCard(nullptr, true);
    EXPECT_TRUE(board.gridGuide->ActiveFlag());
    GlobalEvents::NotifyOnClickHandCard(nullptr, false);
    EXPECT_FALSE(board.gridGuide->ActiveFlag());
    GlobalEvents::NotifyOnRemoveCharButtonChanged(true);
    EXPECT_TRUE(board.manager->GuidesShown());
    GlobalEvents::NotifyOnCardDropped(nullptr);
    EXPECT_FALSE(board.manager->GuidesShown());
}

TEST_F(Board, LookupsOffTheBoardAreRefusedWithALogInsteadOfReadingPastTheTables) {
    // Created before the lookups so that it counts their errors: three refused cells and two
    // refused widths make five.
    Engine::LogCapture log;
    EXPECT_EQ(CellManager::GetCell(6, 0), nullptr);
    EXPECT_EQ(CellManager::GetCell(0, 12), nullptr);
    EXPECT_EQ(CellManager::GetCell(-1, 3), nullptr);
    EXPECT_EQ(CellManager::GetCellWidth(7), 0);
    EXPECT_EQ(CellManager::GetCellWidthInverse(-1), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 5);
}
