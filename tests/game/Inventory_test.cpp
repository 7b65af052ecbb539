// The inventory in the real battle scene, driven by injected mouse input as a player's clicks and
// drags reach it: the start's pieces, pages that grow and are given back, selection and the piece's
// card, drags onto allies and the detail popup's places, refusals with their reason, pieces let go
// anywhere else coming back, dropped pieces landing after their flight, and taking pieces off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Equipments/EquipDragger.h"
#include "Items/Equipments/EquipmentData.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Components/EquipSlot.h"
#include "UI/Components/InventorySlot.h"
#include "UI/Menu/EquipDetailPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Characters::Common::Ally;
using Characters::Common::Character;
using Characters::Common::Equipment;
using Characters::Common::EquipmentState;
using Commons::Tools::SpawnFactory;
using Engine::Vec2;
using UI::Menu::EquipDetailPopup;
using UI::Menu::InventoryPopup;
using UI::Popups::CharDetailPopup;

namespace {

struct Battle {
    Engine::TestApp app;
    InventoryPopup* inventory = nullptr;

    Battle() {
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        app.RunFor(3);  // the opening pan and the popups
        auto* scene = Engine::FindNode("GameScene")->Find<Manager::Scenes::GameScene>();
        scene->OnCombatStartButtonClick();
        app.RunFor(2.5);  // the pan to the house
        inventory = InventoryPopup::Instance();
        inventory->PopupShow(0);
        app.RunFor(0.5);
    }

    static Vec2 Centre(const Engine::Node& node) {
        const auto* r = node.Find<Engine::Ui::Rectangle>();
        Engine::Vec3 c[4];
        r->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    static Vec2 ClickArea(const Character& c) {
        return Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(c.buttonCollider->WorldBounds().Center());
    }
    void Click(Vec2 at) {
        Engine::Input::InjectMouseMove(at);
        app.Step();
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
    }
    // Press, move in steps, and optionally release.
    void Drag(Vec2 from, Vec2 to, bool release = true, int steps = 12) {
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

    // An ally walked onto its cell, whose click area the open panels leave uncovered.
    Ally* Place(int row, int col) {
        const auto& data = Manager::GameManager::Instance()->allyDataSO->Item(1);
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        Ally* a = SpawnFactory::SpawnAlly(data, *cell);
        for (int i = 0; i < 1200 && std::abs(a->GetNode().Position().x - cell->pointPos.x) > 0.3f; ++i) app.Step();
        app.RunFor(1);
        EXPECT_FALSE(Engine::Ui::Pointer::IsOverInterface(ClickArea(*a))) << "cell " << row << " " << col;
        return a;
    }
    void MoveTo(Vec2 from, Vec2 to, int steps = 12) {
        for (int i = 1; i <= steps; ++i) {
            Engine::Input::InjectMouseMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            app.Step();
        }
    }
    Equipment* Piece(const std::string& id) const {
        for (Equipment* p : inventory->Pieces())
            if (p->equipId() == id) return p;
        return nullptr;
    }
    // Where the piece sits (page and slot), as "page/slot", or "none".
    std::string Place(const Equipment* p) const {
        int page = -1, slot = -1;
        return inventory->Find(p, page, slot) ? std::to_string(page) + "/" + std::to_string(slot) : "none";
    }
    Equipment* Extra(const std::string& id) {
        for (const auto& data : SpawnFactory::Equipments())
            if (data->equipId == id) return SpawnFactory::SpawnEquip(data);
        return nullptr;
    }
    std::string Tip() const { return inventory->tipText->GetText(); }
};

std::vector<std::string> Ids(const std::vector<Equipment*>& pieces) {
    std::vector<std::string> ids;
    for (const Equipment* p : pieces) ids.push_back(p->equipId());
    return ids;
}

}  // namespace

// The start puts one piece of every kind into the inventory, in the kinds' order, all on the first
// page; the seven kinds leave one slot of the page free.
TEST(Inventory, TheStartGivesOnePieceOfEveryKindOnTheFirstPage) {
    Engine::LogCapture log;
    Battle b;
    std::vector<std::string> kinds;
    for (const auto& data : SpawnFactory::Equipments()) kinds.push_back(data->equipId);
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(Ids(b.inventory->Pieces()), kinds);
    EXPECT_EQ(b.inventory->PageCount(), 1);
    EXPECT_EQ(b.inventory->PageSlotCount(), InventoryPopup::Columns * InventoryPopup::Rows);
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(b.Place(b.inventory->Pieces()[i]), "0/" + std::to_string(i));
        EXPECT_EQ(b.inventory->Pieces()[i]->state, EquipmentState::InInventory);
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

// A full page makes a new one that is shown with the piece in its first slot; a piece leaving packs
// the inventory, and the empty last page is given back one frame later, the first page shown; the
// next overflow takes that page again instead of making another.
TEST(Inventory, PagesGrowWholeAreGivenBackWhenEmptyAndReused) {
    Battle b;
    b.inventory->AddEquip(b.Extra("equip_armor"));  // 8: the first page is full
    EXPECT_EQ(b.inventory->PageCount(), 1);
    Equipment* ninth = b.Extra("equip_armor");
    b.inventory->AddEquip(ninth);
    ASSERT_EQ(b.inventory->PageCount(), 2);
    EXPECT_EQ(b.inventory->CurrentPage(), 1);
    EXPECT_EQ(b.Place(ninth), "1/0");
    EXPECT_FLOAT_EQ(b.inventory->buttonLast->Alpha(), 1);
    EXPECT_FLOAT_EQ(b.inventory->buttonNext->Alpha(), 0);
    Engine::Ui::Group* secondPage = ninth->GetNode().Parent()->Parent()->Find<Engine::Ui::Group>();
    // A selected piece keeps its selection when the packing moves it.
    Equipment* chosen = b.inventory->Pieces()[5];
    chosen->GetNode().Find<Items::Equipments::EquipDragger>()->OnClick();
    b.inventory->RemoveEquip(b.Piece("equip_shield"));
    EXPECT_EQ(b.Place(ninth), "0/7") << "packed without gaps";
    EXPECT_EQ(b.Place(chosen), "0/4");
    ASSERT_NE(UI::Components::InventorySlot::CurrentSelectedSlot(), nullptr);
    EXPECT_EQ(&UI::Components::InventorySlot::CurrentSelectedSlot()->GetNode(), chosen->GetNode().Parent());
    EXPECT_FALSE(b.inventory->SlotAt(0, 5)->IsHighlightSlot());
    EXPECT_EQ(b.inventory->PageCount(), 2) << "given back only a frame later";
    b.app.Step();
    EXPECT_EQ(b.inventory->PageCount(), 1);
    EXPECT_EQ(b.inventory->UnusedPageCount(), 1);
    EXPECT_EQ(b.inventory->CurrentPage(), 0);
    EXPECT_EQ(b.inventory->pageText->GetText(), "1/1");
    Equipment* again = b.Extra("equip_sword");
    b.inventory->AddEquip(again);
    EXPECT_EQ(b.inventory->PageCount(), 2);
    EXPECT_EQ(b.inventory->UnusedPageCount(), 0);
    EXPECT_EQ(again->GetNode().Parent()->Parent()->Find<Engine::Ui::Group>(), secondPage) << "the page is reused";
    // The arrows turn the pages; past either end they do nothing.
    b.Click(Battle::Centre(b.inventory->lastButton->GetNode()));
    EXPECT_EQ(b.inventory->CurrentPage(), 0);
    b.inventory->OnButtonLast();
    EXPECT_EQ(b.inventory->CurrentPage(), 0);
    b.Click(Battle::Centre(b.inventory->nextButton->GetNode()));
    EXPECT_EQ(b.inventory->CurrentPage(), 1);
    b.inventory->OnButtonNext();
    EXPECT_EQ(b.inventory->CurrentPage(), 1);
}

// A piece dragged onto an ally goes on it and leaves the inventory; onto an ally that may not take
// it, it goes back to the slot it came from and the player reads why.
TEST(Inventory, DraggedOntoAnAllyAPieceGoesOnOrComesBackWithTheReason) {
    Battle b;
    Ally* a = b.Place(5, 6);
    const float attack = a->stats->AttackOrigin();
    Equipment* sword = b.Piece("equip_sword");
    b.Drag(Battle::Centre(sword->GetNode()), Battle::ClickArea(*a));
    EXPECT_EQ(a->equipManager->EquipCount(), 1);
    EXPECT_GT(a->stats->AttackOrigin(), attack);
    EXPECT_EQ(sword->state, EquipmentState::InCharacter);
    EXPECT_EQ(b.Piece("equip_sword"), nullptr);
    EXPECT_EQ(b.inventory->Pieces().size(), 6u);

    struct Case {
        const char* what;
        const char* piece;  // dragged; an extra piece of the kind when `extra`
        bool extra;
        const char* reason;
    };
    const Case cases[] = {
        {"a second unique piece", "equip_sword", true, "铁剑每个角色只能装备一件"},
        {"a fourth piece", "equip_shield", false, "最多只能装备3件装备"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.piece) == "equip_shield") {
            // Two more on first, one of them a second armour (not unique).
            ASSERT_TRUE(a->equipManager->AddEquip(*b.Piece("equip_armor")));
            Commons::Tools::GlobalEvents::NotifyOnEquipAddedToCharacter(a->equipManager->EquipList().back());
            Equipment* armour = b.Extra("equip_armor");
            b.inventory->AddEquip(armour);
            b.Drag(Battle::Centre(armour->GetNode()), Battle::ClickArea(*a));
            ASSERT_EQ(a->equipManager->EquipCount(), 3) << "two pieces of a kind that is not unique go together";
        }
        Equipment* p = c.extra ? b.Extra(c.piece) : b.Piece(c.piece);
        if (c.extra) b.inventory->AddEquip(p);
        b.app.Step();
        const std::string home = b.Place(p);
        const size_t held = b.inventory->Pieces().size();
        const int worn = a->equipManager->EquipCount();
        b.Drag(Battle::Centre(p->GetNode()), Battle::ClickArea(*a));
        EXPECT_EQ(a->equipManager->EquipCount(), worn);
        EXPECT_EQ(p->state, EquipmentState::InInventory);
        EXPECT_EQ(b.Place(p), home);
        EXPECT_EQ(b.inventory->Pieces().size(), held);
        EXPECT_NE(b.Tip().find(c.reason), std::string::npos) << b.Tip();
    }
}

// Let go over an enemy, over the sky off the board, or over the inventory panel itself (with an
// ally behind it), a piece goes back into its slot and nothing is lost or worn.
TEST(Inventory, LetGoAnywhereButOnAnAllyAPieceComesBackWithNothingLost) {
    Battle b;
    Characters::Common::Enemy* enemy = SpawnFactory::SpawnEnemyInPosition({-2, -0.1f}, "Cheems_E1");
    ASSERT_NE(enemy, nullptr);
    b.app.RunFor(0.5);
    const Vec2 panel = Battle::Centre(b.inventory->GetNode());
    struct Case {
        const char* what;
        Vec2 at;
    };
    const Case cases[] = {
        {"an enemy", Battle::ClickArea(*enemy)},
        {"the sky", {960, 1070}},
        {"the inventory panel", panel},
        {"beyond the screen", {-50, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Equipment* p = b.Piece("equip_scope");
        const std::string home = b.Place(p);
        const std::vector<std::string> before = Ids(b.inventory->Pieces());
        b.Drag(Battle::Centre(p->GetNode()), c.at);
        EXPECT_EQ(p->state, EquipmentState::InInventory);
        EXPECT_EQ(b.Place(p), home);
        EXPECT_EQ(Ids(b.inventory->Pieces()), before);
        EXPECT_EQ(p->GetNode().Parent()->ChildCount(), 1u);
        EXPECT_EQ(enemy->equipManager->EquipCount(), 0);
    }
}

// An enemy's drop flies to the bag button and enters the inventory only when it lands; in flight it
// takes no click (it belongs to no slot yet). While a piece is dragged, a drop landing meanwhile
// does not take the dragged piece's slot, so the dragged piece always finds its place again.
TEST(Inventory, ADropLandsAfterItsFlightAndNeverTakesTheSlotOfADraggedPiece) {
    Battle b;
    Characters::Common::Enemy* enemy = SpawnFactory::SpawnEnemyInPosition({4, -0.1f}, "Cheems_E1");
    ASSERT_NE(enemy, nullptr);
    b.app.Step();
    Equipment* first = b.inventory->Pieces().front();
    // The first piece is under the pointer when the drop comes in.
    b.Drag(Battle::Centre(first->GetNode()), {960, 1000}, false);
    ASSERT_EQ(first->state, EquipmentState::InHand);
    Characters::Common::Enemy::OnEquipDropped.Raise(enemy);
    std::vector<Equipment*> pieces = b.inventory->Pieces();
    EXPECT_EQ(pieces.size(), 7u) << "nothing before the landing";
    Equipment* dropped = nullptr;
    for (Engine::Node* n = Engine::FindNode("TopUICanvas"); n && !dropped;)
        for (size_t i = 0; i < n->ChildCount() && !dropped; ++i)
            if (auto* e = n->ChildAt(i)->Find<Equipment>(); e && e != first && e->isInFlight) dropped = e;
    ASSERT_NE(dropped, nullptr) << "the piece flies on the top layer";
    auto* dragger = dropped->GetNode().Find<Items::Equipments::EquipDragger>();
    EXPECT_FALSE(dragger->AcceptsPointer());
    dragger->OnClick();  // a click that got through anyway: nothing happens
    EXPECT_EQ(UI::Components::InventorySlot::CurrentSelectedSlot(), nullptr);
    b.app.RunFor(1.0);
    EXPECT_FALSE(dropped->isInFlight);
    EXPECT_EQ(b.inventory->Pieces().size(), 8u);
    EXPECT_EQ(b.Place(dropped), "0/7") << "slot 0 is still the dragged piece's";
    b.Release();  // over the sky: back to its slot
    EXPECT_EQ(b.Place(first), "0/0");
    for (int s = 0; s < 8; ++s) EXPECT_EQ(b.inventory->SlotAt(0, s)->GetNode().ChildCount(), 1u) << s;
}

// A click selects a piece and shows its card; a second click lets it go and hides the card. With a
// character's details open the card's equip button puts the piece on; a click on a worn piece in the
// details takes it off, and it flies back into the inventory. A piece dragged into an empty place of
// the details goes on the shown character, though it crossed another ally on the way.
TEST(Inventory, SelectionTheEquipButtonTakingOffAndThePlacesOfTheDetails) {
    Battle b;
    Ally* shown = b.Place(5, 6);
    Ally* other = b.Place(5, 4);
    EquipDetailPopup* card = EquipDetailPopup::Instance();
    Equipment* gloves = b.Piece("equip_gloves");
    b.Click(Battle::Centre(gloves->GetNode()));
    b.app.RunFor(0.3);
    EXPECT_TRUE(gloves->GetNode().Parent()->Find<UI::Components::InventorySlot>()->IsHighlightSlot());
    EXPECT_TRUE(card->isShowing());
    EXPECT_EQ(card->equipName->GetText(), "疾风手套");
    EXPECT_EQ(card->statsDescription->GetText(), gloves->data->GetStatsDesc());
    EXPECT_FALSE(card->IsEquipButtonShown()) << "no character's details are open";
    std::vector<bool> clicks;
    auto watch = Commons::Tools::GlobalEvents::OnEquipClick.Add([&](Equipment*, bool s) { clicks.push_back(s); });
    b.Click(Battle::Centre(gloves->GetNode()));
    Commons::Tools::GlobalEvents::OnEquipClick.Remove(watch);
    EXPECT_EQ(clicks, std::vector<bool>{false});
    b.app.RunFor(0.3);
    EXPECT_FALSE(card->isShowing());
    EXPECT_EQ(UI::Components::InventorySlot::CurrentSelectedSlot(), nullptr);

    b.Click(Battle::ClickArea(*shown));
    ASSERT_EQ(CharDetailPopup::ShowingCharacter(), shown);
    b.app.RunFor(0.5);
    b.Click(Battle::Centre(gloves->GetNode()));
    b.app.RunFor(0.3);
    ASSERT_TRUE(card->IsEquipButtonShown());
    b.Click(Battle::Centre(card->equipButton->GetNode()));
    EXPECT_EQ(Ids(shown->equipManager->EquipList()), (std::vector<std::string>{"equip_gloves"}));
    EXPECT_EQ(b.Piece("equip_gloves"), nullptr);
    b.app.RunFor(0.3);
    EXPECT_FALSE(card->isShowing());

    // Into the second place, over the other ally on the way.
    CharDetailPopup* details = CharDetailPopup::Instance();
    Equipment* scope = b.Piece("equip_scope");
    b.Drag(Battle::Centre(scope->GetNode()), Battle::ClickArea(*other), false);
    EXPECT_FALSE(card->isShowing()) << "a drag hides the card";
    b.MoveTo(Battle::ClickArea(*other), Battle::Centre(details->equipSlots[1]->GetNode()));
    b.Release();
    EXPECT_EQ(Ids(shown->equipManager->EquipList()), (std::vector<std::string>{"equip_gloves", "equip_scope"}));
    EXPECT_EQ(other->equipManager->EquipCount(), 0);
    EXPECT_EQ(details->equipSlots[1]->CurrentEquipment(), scope);

    // A click on the worn gloves takes them off; they land in the inventory after their flight.
    const float speed = shown->stats->AttSpeed();
    b.Click(Battle::Centre(details->equipSlots[0]->GetNode()));
    EXPECT_EQ(Ids(shown->equipManager->EquipList()), (std::vector<std::string>{"equip_scope"}));
    EXPECT_LT(shown->stats->AttSpeed(), speed);
    EXPECT_EQ(details->equipSlots[0]->CurrentEquipment(), scope) << "the places show what is left";
    EXPECT_EQ(b.Piece("equip_gloves"), nullptr);
    // Flying home the gloves take no pointer; a click that got through anyway changes nothing.
    auto* flying = gloves->GetNode().Find<Items::Equipments::EquipDragger>();
    EXPECT_TRUE(gloves->isInFlight);
    EXPECT_FALSE(flying->AcceptsPointer());
    flying->OnClick();
    EXPECT_EQ(Ids(shown->equipManager->EquipList()), (std::vector<std::string>{"equip_scope"}));
    b.app.RunFor(1.0);
    EXPECT_EQ(b.inventory->Pieces().back(), gloves);
    EXPECT_EQ(gloves->state, EquipmentState::InInventory);

    // Closed, the details fly out still tappable but show nobody: a click on the worn piece in
    // them then takes nothing off (it used to reach for a character that was no longer there).
    b.Click(Battle::Centre(details->closeButton->GetNode()));
    ASSERT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
    ASSERT_TRUE(details->IsHiding());
    const Vec2 place = Battle::Centre(details->equipSlots[0]->GetNode());
    std::vector<Engine::Ui::Hit> hits;
    Engine::Ui::Pointer::HitAll(place, hits);
    ASSERT_FALSE(hits.empty());
    ASSERT_EQ(hits.front().node, &scope->GetNode()) << "the click reaches the worn piece";
    b.Click(place);
    EXPECT_EQ(Ids(shown->equipManager->EquipList()), (std::vector<std::string>{"equip_scope"}));
}
