#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Characters/Common/Character.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "Showcase/CardShowcase.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "ui/Rectangle.h"

using Items::Cards::Card;
using Items::Cards::CardState;
using UI::Counter::BreadCounterPopup;
using UI::Popups::CardDeckPopup;
using UI::Popups::CardHandPopup;

namespace {

// The cards and counters on the real board, driven through injected mouse input, as a player's
// clicks and drags reach them.
struct Battle {
    Engine::TestApp app;
    CardDeckPopup* deck = nullptr;
    CardHandPopup* hand = nullptr;

    Battle() {
        Showcase::CardShowcase::Register();
        EXPECT_TRUE(Engine::Scenes::LoadNow(Showcase::CardShowcase::kSceneName));
        app.RunFor(1.0);  // popups shown, deck filled
        deck = CardDeckPopup::Instance();
        hand = CardHandPopup::Instance();
    }

    static Engine::Vec2 Centre(const Engine::Node& node) {
        const auto* r = node.Find<Engine::Ui::Rectangle>();
        Engine::Vec3 c[4];
        r->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    static Engine::Vec2 CellPoint(int row, int col) {
        return Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(UI::CellManager::GetCell(row, col)->pointPos);
    }
    // Press, move in steps, and optionally release.
    void DragTo(Engine::Vec2 from, Engine::Vec2 to, bool release = true, int steps = 12) {
        Engine::Input::InjectMouseMove(from);
        app.Step();
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        for (int i = 1; i <= steps; ++i) {
            Engine::Input::InjectMouseMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            app.Step();
        }
        if (release) Release();
    }
    void Release() {
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
    }
    Card* HandCard(int i) const { return hand->SelectedCard()[static_cast<size_t>(i)].Get(); }
    void ChooseAndStart(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            app.Click(Centre(deck->GetCard(id)->GetNode()));
            app.RunFor(0.4);
        }
        Showcase::CardShowcase::StartBattle();
        app.RunFor(2.5);  // hand filled, camera panned, deck hidden
    }
    std::vector<std::string> HandIds() const {
        std::vector<std::string> ids;
        for (const auto& h : hand->SelectedCard())
            if (h) ids.push_back(h->cardId());
        return ids;
    }
};

}  // namespace

// Deck clicks go through the pointer: a second click on the same deck card finds it dark and adds
// nothing. Before the battle a hand card flies back, and its deck card is clickable again after
// the flight. The hand keeps its order while a placeholder closes the gap.
TEST(CardHandDeck, ClicksMoveCardsBetweenDeckAndHandInOrder) {
    Battle b;
    ASSERT_NE(b.deck, nullptr);
    ASSERT_EQ(b.deck->CardCount(), 5u);
    Card* baker = b.deck->GetCard("Baker_A1");
    b.app.Click(Battle::Centre(baker->GetNode()));
    b.app.Click(Battle::Centre(baker->GetNode()));
    b.app.RunFor(0.4);
    EXPECT_EQ(b.HandIds(), std::vector<std::string>{"Baker_A1"});
    EXPECT_FALSE(baker->IsEnable());

    for (const char* id : {"Bard_A1", "Raptor_A1"}) {
        b.app.Click(Battle::Centre(b.deck->GetCard(id)->GetNode()));
        b.app.RunFor(0.4);
    }
    EXPECT_EQ(b.HandIds(), (std::vector<std::string>{"Baker_A1", "Bard_A1", "Raptor_A1"}));
    // The list holds them in that order.
    Engine::Node* list = b.hand->content.Get();
    ASSERT_EQ(list->ChildCount(), 3u);
    EXPECT_EQ(list->ChildAt(1)->Find<Card>()->cardId(), "Bard_A1");

    Card* bard = b.HandCard(1);
    b.app.Click(Battle::Centre(bard->GetNode()));
    EXPECT_EQ(b.HandIds(), (std::vector<std::string>{"Baker_A1", "Raptor_A1"}));
    b.app.Step();
    // Mid-flight: a placeholder holds the gap, the deck card is still dark.
    EXPECT_EQ(list->ChildCount(), 3u);
    EXPECT_EQ(list->ChildAt(1)->Find<Card>(), nullptr);
    EXPECT_FALSE(b.deck->GetCard("Bard_A1")->IsEnable());
    b.app.RunFor(0.4);
    EXPECT_EQ(list->ChildCount(), 2u);
    EXPECT_EQ(list->ChildAt(0)->Find<Card>()->cardId(), "Baker_A1");
    EXPECT_EQ(list->ChildAt(1)->Find<Card>()->cardId(), "Raptor_A1");
    EXPECT_TRUE(b.deck->GetCard("Bard_A1")->IsEnable());

    // Before the battle a card dragged to the right only scrolls the hand: no preview, no ally.
    b.DragTo(Battle::Centre(b.HandCard(0)->GetNode()), Battle::CellPoint(2, 5), false);
    EXPECT_EQ(Card::MarkerCard(), nullptr);
    b.Release();
    EXPECT_FALSE(UI::CellManager::GetCell(2, 5)->isActive);
    EXPECT_EQ(b.hand->HandCount(), 2);
}

// With three cards chosen and five allies in the deck, the start adds the other two, one every
// 0.1 s, in deck order. A card that joins the hand unaffordable waits at once.
TEST(CardHandDeck, TheStartFillsTheHandFromTheDeck) {
    Battle b;
    for (const char* id : {"Baker_A1", "Bard_A1", "Raptor_A1"}) {
        b.app.Click(Battle::Centre(b.deck->GetCard(id)->GetNode()));
        b.app.RunFor(0.35);
    }
    Engine::Node* breadNode = &BreadCounterPopup::Instance()->GetNode();
    BreadCounterPopup::Instance()->AddBread(110 - BreadCounterPopup::Count());  // 110 bread left
    Showcase::CardShowcase::StartBattle();
    b.app.Step();
    EXPECT_EQ(b.hand->HandCount(), 3) << "the first deck cards are already in the hand";
    b.app.RunFor(0.5);
    EXPECT_EQ(b.HandIds(),
              (std::vector<std::string>{"Baker_A1", "Bard_A1", "Raptor_A1", "Lobber_A1", "Gambler_A1"}));
    EXPECT_EQ(b.HandCard(3)->cardState, CardState::Ready);    // 100 <= 110
    EXPECT_EQ(b.HandCard(4)->cardState, CardState::Waiting);  // 150 > 110, from the moment it joined
    EXPECT_EQ(b.HandCard(2)->cardState, CardState::Waiting);
    EXPECT_EQ(b.HandCard(0)->cardState, CardState::Ready);
    (void)breadNode;

    // A full hand is not filled again.
    b.hand->FillEmptySlot();
    b.app.RunFor(1);
    EXPECT_EQ(b.hand->HandCount(), 5);
}

// A card joining the hand is judged against the bread at once, also a card taken back from the
// pool (whose first-frame step ran in an earlier life): it used to stay Ready until the next bread
// change, about 20 s into the battle, and could be played on credit. Before the battle such a
// card can still be clicked back to the deck.
TEST(CardHandDeck, ACardJoiningTheHandUnaffordableWaitsAtOnce) {
    Battle b;
    Card* raptor = b.deck->GetCard("Raptor_A1");
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        BreadCounterPopup::Instance()->AddBread(100 - BreadCounterPopup::Count());
        Card* copy = b.hand->AddCard(raptor);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->cardState, CardState::Waiting);
        EXPECT_FALSE(copy->IsEnable());
        b.app.RunFor(0.4);
        EXPECT_EQ(copy->cardState, CardState::Waiting);
        // Back to the deck (and to the pool) before the battle.
        b.app.Click(Battle::Centre(copy->GetNode()));
        b.app.RunFor(0.4);
        EXPECT_EQ(b.hand->HandCount(), 0);
        EXPECT_TRUE(raptor->IsEnable());
        BreadCounterPopup::Instance()->AddBread(500);
    }
}

// A ready card dragged right beyond 2 % of the screen width shows its slanted preview and the
// cell guides; over a free cell the preview snaps onto it; the drop places the ally, pays the
// price once and starts the cooldown.
TEST(CardPlay, DragToAFreeCellPlacesTheAllyAndPaysOnce) {
    Battle b;
    b.ChooseAndStart({"Lobber_A1"});
    Card* lobber = b.HandCard(0);
    ASSERT_NE(lobber, nullptr);
    ASSERT_EQ(lobber->cardState, CardState::Ready);
    const int before = BreadCounterPopup::Count();
    const Engine::Vec2 from = Battle::Centre(lobber->GetNode());
    const Engine::Vec2 to = Battle::CellPoint(2, 5);

    b.DragTo(from, to, false);
    UI::Components::ShapeImage* marker = Card::MarkerCard();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(Card::SelectedCard(), lobber);
    EXPECT_TRUE(UI::CellManager::Instance()->GuidesShown());
    UI::Cell* cell = UI::CellManager::GetCell(2, 5);
    EXPECT_EQ(cell->shapeCard.Get(), marker) << "the preview lies on the free cell";
    EXPECT_NEAR(marker->offset, cell->cardOnCellBevelOffset, 1e-4f) << "slanted like the cell";
    EXPECT_EQ(BreadCounterPopup::Count(), before);

    b.Release();
    EXPECT_TRUE(cell->isActive);
    ASSERT_TRUE(cell->allyOwner);
    EXPECT_EQ(BreadCounterPopup::Count(), before - 100);
    EXPECT_EQ(lobber->cardState, CardState::Cooling);
    EXPECT_EQ(Card::MarkerCard(), nullptr);
    EXPECT_EQ(Card::SelectedCard(), nullptr);
    EXPECT_FALSE(UI::CellManager::Instance()->GuidesShown());
    b.app.RunFor(1);
    EXPECT_EQ(BreadCounterPopup::Count(), before - 100);
    EXPECT_EQ(Commons::Tools::PoolManager::Instance()->ActiveAllies().size(), 1u);
}

// Going back left within the threshold drops the preview and the guides; releasing then places
// nothing. Releasing over an occupied cell places nothing either.
TEST(CardPlay, DragBackOrOntoAnOccupiedCellPlacesNothing) {
    Battle b;
    b.ChooseAndStart({"Baker_A1", "Lobber_A1"});
    Card* baker = b.HandCard(0);
    const Engine::Vec2 from = Battle::Centre(baker->GetNode());
    b.DragTo(from, Battle::CellPoint(1, 4), false);
    ASSERT_NE(Card::MarkerCard(), nullptr);
    for (int i = 1; i <= 6; ++i) {
        Engine::Input::InjectMouseMove(Battle::CellPoint(1, 4) + (from + Engine::Vec2{5, 0} - Battle::CellPoint(1, 4)) *
                                                                     (static_cast<float>(i) / 6.0f));
        b.app.Step();
    }
    EXPECT_EQ(Card::MarkerCard(), nullptr);
    EXPECT_FALSE(UI::CellManager::Instance()->GuidesShown());
    EXPECT_FALSE(UI::CellManager::GetCell(1, 4)->shapeCard) << "a free cell keeps no picture of the preview";
    const int bread = BreadCounterPopup::Count();
    b.Release();
    EXPECT_EQ(BreadCounterPopup::Count(), bread);
    EXPECT_FALSE(UI::CellManager::GetCell(1, 4)->isActive);
    EXPECT_EQ(baker->cardState, CardState::Ready);

    // Occupy a cell, then drop the other card on it.
    b.DragTo(Battle::Centre(baker->GetNode()), Battle::CellPoint(3, 3));
    ASSERT_TRUE(UI::CellManager::GetCell(3, 3)->isActive);
    const int afterBaker = BreadCounterPopup::Count();
    Card* lobber = b.HandCard(1);
    b.DragTo(Battle::Centre(lobber->GetNode()), Battle::CellPoint(3, 3));
    EXPECT_EQ(BreadCounterPopup::Count(), afterBaker);
    EXPECT_EQ(lobber->cardState, CardState::Ready);
    EXPECT_EQ(Card::MarkerCard(), nullptr);
    EXPECT_EQ(Commons::Tools::PoolManager::Instance()->ActiveAllies().size(), 1u);
}

// A card the bread cannot pay for stays waiting: a tap does not select it and a drag shows no
// preview and places nothing.
TEST(CardPlay, AnUnaffordableCardRefusesTapAndDrag) {
    Battle b;
    b.ChooseAndStart({"Raptor_A1"});
    BreadCounterPopup::Instance()->AddBread(100 - BreadCounterPopup::Count());
    Card* raptor = b.HandCard(0);
    ASSERT_EQ(raptor->cardState, CardState::Waiting);
    b.app.Click(Battle::Centre(raptor->GetNode()));
    EXPECT_EQ(Card::GlowCard(), nullptr);
    b.app.Click(Battle::CellPoint(2, 6));
    EXPECT_FALSE(UI::CellManager::GetCell(2, 6)->isActive);

    b.DragTo(Battle::Centre(raptor->GetNode()), Battle::CellPoint(2, 6), false);
    EXPECT_EQ(Card::MarkerCard(), nullptr);
    b.Release();
    EXPECT_FALSE(UI::CellManager::GetCell(2, 6)->isActive);
    EXPECT_EQ(BreadCounterPopup::Count(), 100);
    EXPECT_EQ(raptor->cardState, CardState::Waiting);
}

// The deck flies away when the battle starts, and its last cards join the hand a moment later: a
// deck card dragged onto the board in that moment is no hand card and places nothing. It used to
// place its ally without its price being judged, taking the bread below zero (found by the monkey:
// a drag right after the start).
TEST(CardPlay, ADeckCardDraggedAsTheBattleStartsPlacesNothing) {
    Battle b;
    BreadCounterPopup::Instance()->AddBread(50 - BreadCounterPopup::Count());
    Card* gambler = b.deck->GetCard("Gambler_A1");
    ASSERT_NE(gambler, nullptr);
    const Engine::Vec2 from = Battle::Centre(gambler->GetNode());
    Showcase::CardShowcase::StartBattle();
    b.app.Step();
    // A placing drag goes right, onto a cell on the screen (the camera is still over the field).
    int col = UI::CellManager::Cols - 1;
    while (col > 0 && Battle::CellPoint(2, col).x > 1900) --col;
    ASSERT_GT(Battle::CellPoint(2, col).x, from.x + 200);
    b.DragTo(from, Battle::CellPoint(2, col));
    b.app.RunFor(1);
    EXPECT_FALSE(UI::CellManager::GetCell(2, col)->isActive);
    EXPECT_EQ(Commons::Tools::PoolManager::Instance()->ActiveAllies().size(), 0u);
    EXPECT_EQ(BreadCounterPopup::Count(), 50);
}

// A selected card is judged again when a cell is tapped: once the battle has stopped, or once the
// bread no longer pays for it, the tap places nothing and spends nothing (a selection kept past
// the battle's stop let each tap place the card again, taking the bread below zero).
TEST(CardPlay, ATapPlacesASelectedCardOnlyWhileItCanBePlayed) {
    for (const char* what : {"the battle stopped", "the bread spent"}) {
        SCOPED_TRACE(what);
        Battle b;
        b.ChooseAndStart({"Baker_A1"});
        BreadCounterPopup::Instance()->AddBread(100 - BreadCounterPopup::Count());
        Card* baker = b.HandCard(0);
        b.app.Click(Battle::Centre(baker->GetNode()));
        ASSERT_EQ(Card::GlowCard(), baker);
        if (std::string(what) == "the battle stopped") Manager::GameManager::IsStartGame = false;
        else BreadCounterPopup::Instance()->AddBread(-80);
        const int bread = BreadCounterPopup::Count();
        b.app.Click(Battle::CellPoint(2, 6));
        b.app.Click(Battle::CellPoint(3, 6));
        EXPECT_FALSE(UI::CellManager::GetCell(2, 6)->isActive);
        EXPECT_FALSE(UI::CellManager::GetCell(3, 6)->isActive);
        EXPECT_EQ(BreadCounterPopup::Count(), bread);
        EXPECT_EQ(Commons::Tools::PoolManager::Instance()->ActiveAllies().size(), 0u);
        Manager::GameManager::IsStartGame = false;
    }
}

// Tap-to-place: a tap selects the card (the others darken and a placeholder keeps its place), a tap
// on an occupied cell spends nothing and keeps the selection, a tap on a free cell places the ally,
// pays and deselects, and the card returns to its place in the hand.
TEST(CardPlay, TapToPlaceKeepsOrderAndATapOnAnOccupiedCellSpendsNothing) {
    Battle b;
    b.ChooseAndStart({"Baker_A1", "Lobber_A1", "Bard_A1"});
    BreadCounterPopup::Instance()->AddBread(1000 - BreadCounterPopup::Count());
    b.DragTo(Battle::Centre(b.HandCard(0)->GetNode()), Battle::CellPoint(0, 2));
    ASSERT_TRUE(UI::CellManager::GetCell(0, 2)->isActive);
    const int bread = BreadCounterPopup::Count();

    Card* lobber = b.HandCard(1);
    b.app.Click(Battle::Centre(lobber->GetNode()));
    ASSERT_EQ(Card::GlowCard(), lobber);
    EXPECT_TRUE(b.HandCard(2)->IsDark());
    EXPECT_TRUE(UI::CellManager::Instance()->GuidesShown());
    Engine::Node* list = b.hand->content.Get();
    EXPECT_EQ(list->ChildAt(1)->Find<Card>(), nullptr) << "a placeholder holds the selected card's place";

    b.app.Click(Battle::CellPoint(0, 2));
    EXPECT_EQ(BreadCounterPopup::Count(), bread);
    EXPECT_EQ(Card::GlowCard(), lobber);

    b.app.Click(Battle::CellPoint(4, 7));
    EXPECT_TRUE(UI::CellManager::GetCell(4, 7)->isActive);
    EXPECT_EQ(BreadCounterPopup::Count(), bread - 100);
    EXPECT_EQ(Card::GlowCard(), nullptr);
    EXPECT_EQ(lobber->cardState, CardState::Cooling);
    EXPECT_TRUE(UI::CellManager::GetCell(4, 7)->shapeCard) << "the card's picture lies on the cell";
    b.app.Step();
    EXPECT_EQ(list->ChildAt(1)->Find<Card>(), lobber);
    EXPECT_EQ(b.HandIds(),
              (std::vector<std::string>{"Baker_A1", "Lobber_A1", "Bard_A1", "Gambler_A1", "Raptor_A1"}));
    EXPECT_FALSE(b.HandCard(2)->IsDark()) << "deselecting brightens the ready, affordable cards";
}

// The removal mode darkens the whole hand and keeps it dark, also for a card whose cooldown ends
// meanwhile; its end brightens the ready, affordable cards and leaves the others dark.
TEST(CardPlay, RemovalModeDarkensTheHandUntilItEnds) {
    Battle b;
    b.ChooseAndStart({"Baker_A1", "Lobber_A1"});
    BreadCounterPopup::Instance()->AddBread(200 - BreadCounterPopup::Count());
    b.DragTo(Battle::Centre(b.HandCard(0)->GetNode()), Battle::CellPoint(1, 2));  // the baker cools down 7.5 s
    ASSERT_EQ(b.HandCard(0)->cardState, CardState::Cooling);
    Commons::Tools::GlobalEvents::NotifyOnRemoveCharButtonChanged(true);
    for (int i = 0; i < b.hand->HandCount(); ++i) EXPECT_TRUE(b.HandCard(i)->IsDark()) << i;
    b.app.RunFor(8);
    EXPECT_EQ(b.HandCard(0)->cardState, CardState::Ready);
    EXPECT_TRUE(b.HandCard(0)->IsDark()) << "ready, but the removal mode is still on";
    b.app.Click(Battle::Centre(b.HandCard(0)->GetNode()));
    EXPECT_EQ(Card::GlowCard(), nullptr);

    // The baker has baked meanwhile; the check below is about the price against a known count.
    BreadCounterPopup::Instance()->AddBread(150 - BreadCounterPopup::Count());
    Commons::Tools::GlobalEvents::NotifyOnRemoveCharButtonChanged(false);
    EXPECT_TRUE(b.HandCard(0)->IsEnable());   // 50 <= 150
    EXPECT_TRUE(b.HandCard(1)->IsEnable());   // 100
    EXPECT_FALSE(b.HandCard(4)->IsEnable());  // the raptor's 175 is more than the bread
}
