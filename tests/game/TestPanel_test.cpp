// The developer test panel on the real battle scene: its actions reach the game through the paths
// the game uses (the spawn factory and its pools, the counters, each character's own stats and
// death), its switches, its timers, its tap-to-spawn rules, and the panel's collapse and drag.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Test/TestPanel.h"
#include "Test/TestPanelButton.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/MapDragger.h"
#include "UI/Menu/BuffCardPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "Characters/Common/Equipment.h"
#include "UI/Popups/CardDeckPopup.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/ClipRect.h"
#include "ui/Dropdown.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Characters::Common::Character;
using Test::TestPanel;
using Test::TestPanelButton;

namespace {

struct Panel {
    Engine::TestApp app;
    TestPanel* panel = nullptr;
    TestPanelButton* actions = nullptr;

    explicit Panel(bool touchScreen = false) : app({.hasTouch = touchScreen}) {
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        Engine::Node* root = Engine::FindNode("TestPanel");
        panel = root ? root->FindBelow<TestPanel>() : nullptr;
        actions = root ? root->Find<TestPanelButton>() : nullptr;
        app.Step();
    }
    ~Panel() { Items::Cards::Card::NoRecharge = false; }

    static std::vector<Character*> Enemies() {
        std::vector<Character*> out;
        for (const auto& h : Commons::Tools::PoolManager::Instance()->ActiveEnemies())
            if (auto* c = static_cast<Character*>(h.Get())) out.push_back(c);
        return out;
    }
    static Engine::Vec2 Centre(const Engine::Node& node) {
        Engine::Vec3 c[4];
        node.Find<Engine::Ui::Rectangle>()->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    static Engine::Vec2 CellPoint(int row, int col) {
        return Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(UI::CellManager::GetCell(row, col)->pointPos);
    }
    static std::string Label(const Engine::Ui::Button* b) {
        return b->GetNode().FindBelow<Engine::Ui::Text>(true)->GetText();
    }
};

}  // namespace

// A hundred enemies, one a frame, every one from the factory: each is a living pooled enemy of a
// kind in the battle's list, standing on its row's line, sixteen in each row at least.
TEST(TestPanelActions, AHundredEnemiesComeThroughTheFactoryOneAFrame) {
    Engine::LogCapture log;
    Panel p;
    ASSERT_NE(p.actions, nullptr);
    ASSERT_TRUE(Panel::Enemies().empty());
    p.actions->Spawn100Enemy();
    EXPECT_EQ(Panel::Enemies().size(), 1u) << "the first spawn is made at once";
    p.app.Run(98);
    EXPECT_EQ(Panel::Enemies().size(), 99u);
    p.app.Run(1);
    EXPECT_EQ(Panel::Enemies().size(), 100u);
    p.app.Run(30);
    const std::vector<Character*> enemies = Panel::Enemies();
    ASSERT_EQ(enemies.size(), 100u) << "and no more";
    std::map<int, int> perRow;
    const auto* list = Manager::GameManager::Instance()->enemyDataSO.get();
    for (Character* e : enemies) {
        ASSERT_NE(e->characterData(), nullptr) << "initialised from its definition";
        bool known = false;
        for (const auto& d : list->List()) known = known || d.charId == e->charId;
        EXPECT_TRUE(known) << e->charId;
        EXPECT_FALSE(e->isDeath());
        EXPECT_NEAR(e->position2D().y, UI::Cell::StandingLineY(e->Row()), 0.3f) << e->charId;
        ++perRow[e->Row()];
    }
    for (int row = 0; row < 6; ++row) EXPECT_GE(perRow[row], TestPanelButton::BurstRounds) << "row " << row;
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

// Bread flies to the counter and is credited on arrival, through the counter's own event;
// experience goes through the experience counter at once.
TEST(TestPanelActions, AssetsGoThroughTheCounters) {
    Panel p;
    const int bread = UI::Counter::BreadCounterPopup::Count();
    const int exp = UI::Counter::ExpCounterPopup::Count();
    std::vector<int> announced;
    Engine::Connection sub =
        Commons::Tools::GlobalEvents::OnBreadCountChanged.Add([&](int count) { announced.push_back(count); });
    p.actions->AddAsset();
    EXPECT_EQ(UI::Counter::BreadCounterPopup::Count(), bread) << "not before the bread has flown";
    EXPECT_EQ(UI::Counter::ExpCounterPopup::Count(), exp + TestPanelButton::AssetAmount);
    p.app.RunFor(2);
    EXPECT_EQ(UI::Counter::BreadCounterPopup::Count(), bread + TestPanelButton::AssetAmount);
    Commons::Tools::GlobalEvents::OnBreadCountChanged.Remove(sub);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), TestPanelButton::AssetAmount) << "the change, announced by the counter";
}

// Level-ups and deaths reach every living character of one side through its own stats and
// KillSelf, and leave the other side alone.
TEST(TestPanelActions, LevelUpAndKillReachEveryLivingCharacterOfOneSide) {
    Panel p;
    using Commons::Tools::SpawnFactory;
    const auto* allies = Manager::GameManager::Instance()->allyDataSO.get();
    ASSERT_NE(allies, nullptr);
    Character* ally = SpawnFactory::SpawnAlly(allies->Item(0), *UI::CellManager::GetCell(1, 2));
    Character* e1 = SpawnFactory::SpawnEnemyInRow(1, "Swordsman_E1");
    Character* e2 = SpawnFactory::SpawnEnemyInRow(4, "Cheems_E1");
    ASSERT_TRUE(ally && e1 && e2);
    p.app.Run(2);
    p.actions->LevelUpAllEnemy();
    p.actions->LevelUpAllEnemy();
    EXPECT_EQ(e1->stats->Level(), 3);
    EXPECT_EQ(e2->stats->Level(), 3);
    EXPECT_EQ(ally->stats->Level(), 1);
    p.actions->LevelUpAllAlly();
    EXPECT_EQ(ally->stats->Level(), 2);

    p.actions->KillAllEnemy();
    EXPECT_TRUE(e1->isDeath());
    EXPECT_TRUE(e2->isDeath());
    EXPECT_FALSE(ally->isDeath());
    p.app.RunFor(4);
    EXPECT_TRUE(Panel::Enemies().empty()) << "natural deaths end back in the pool";
    p.actions->KillAllEnemy();  // nobody left: nothing to do
    p.actions->KillAllAlly();
    EXPECT_TRUE(ally->isDeath());
}

// A random buff card goes into the battle's buff-card popup, which the cards the game gives go into.
TEST(TestPanelActions, ARandomBuffCardJoinsTheBuffCardPopup) {
    Panel p;
    UI::Menu::BuffCardPopup* popup = UI::Menu::BuffCardPopup::Instance();
    ASSERT_NE(popup, nullptr);
    auto held = [popup] {
        int n = 0;
        for (const auto& [id, info] : popup->BuffCards()) n += info.Count;
        return n;
    };
    const int before = held();
    p.actions->AddEffectCardRandom();
    p.actions->AddEffectCardRandom();
    p.app.Step();
    EXPECT_EQ(held(), before + 2);
}

// A random piece flies into the inventory on the drop's flight, and is held there only on arrival.
TEST(TestPanelActions, ARandomPieceFliesIntoTheInventory) {
    Panel p;
    UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Instance();
    ASSERT_NE(inventory, nullptr);
    const size_t before = inventory->EquipList().size();
    p.actions->AddEquipRandom();
    EXPECT_EQ(inventory->EquipList().size(), before) << "still in flight";
    p.app.RunFor(1.5);
    ASSERT_EQ(inventory->EquipList().size(), before + 1);
    const Characters::Common::Equipment* piece = inventory->EquipList().back().Get();
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(piece->isInFlight);
    EXPECT_FALSE(piece->equipId().empty());
}

// Every switch flips its state and its label, and a second press restores both.
TEST(TestPanelActions, SwitchesTwiceRestoreTheirLabelsAndStates) {
    Panel p;
    TestPanelButton* a = p.actions;
    struct Case {
        void (TestPanelButton::*press)();
        const Engine::Ui::Button* button;
        const char* on;
        const char* off;
        std::function<bool()> state;
    };
    const Case cases[] = {
        {&TestPanelButton::SpawnEnemy, a->spawnEnemyButton.Get(), TestPanelButton::SpawnEnemyOnText,
         TestPanelButton::SpawnEnemyOffText, [a] { return a->IsSpawnEachClicked(); }},
        {&TestPanelButton::SpawnEnemyAuto, a->autoSpawnEnemyButton.Get(), TestPanelButton::SpawnEnemyAutoOnText,
         TestPanelButton::SpawnEnemyAutoOffText, [a] { return a->IsSpawnEnemyAuto(); }},
        {&TestPanelButton::NoRecharge, a->noRechargeButton.Get(), TestPanelButton::NoRechargeOnText,
         TestPanelButton::NoRechargeOffText, [] { return Items::Cards::Card::NoRecharge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        EXPECT_EQ(Panel::Label(c.button), c.off);
        EXPECT_FALSE(c.state());
        (a->*c.press)();
        EXPECT_EQ(Panel::Label(c.button), c.on);
        EXPECT_TRUE(c.state());
        (a->*c.press)();
        EXPECT_EQ(Panel::Label(c.button), c.off);
        EXPECT_FALSE(c.state());
    }
}

// Automatic spawning: one enemy in each row a little over every five seconds, and none once off.
TEST(TestPanelActions, AutomaticSpawningBringsSixEnemiesEveryPeriod) {
    Panel p;
    ASSERT_EQ(p.actions->autoSpawnEnemyTime, 5);
    p.actions->SpawnEnemyAuto();
    p.app.RunFor(4.9);
    EXPECT_TRUE(Panel::Enemies().empty());
    p.app.RunFor(0.3);
    std::vector<Character*> first = Panel::Enemies();
    ASSERT_EQ(first.size(), 6u);
    std::map<int, int> rows;
    for (Character* e : first) ++rows[e->Row()];
    EXPECT_EQ(rows.size(), 6u) << "one in each row";
    p.app.RunFor(5.1);
    EXPECT_EQ(Panel::Enemies().size(), 12u);
    p.actions->SpawnEnemyAuto();
    p.app.RunFor(6);
    EXPECT_EQ(Panel::Enemies().size(), 12u);
}

// Tap-to-spawn: a tap on a cell spawns the chosen kind at the tap's x on that row's line; a tap on
// the interface, or the release that ends a map drag, spawns nothing; off again, taps do nothing.
TEST(TestPanelActions, TapToSpawnOnlyForPlainTapsOnCells) {
    Panel p;
    p.app.RunFor(3.5);  // the opening pan is over
    UI::Popups::CardDeckPopup::Instance()->PopupHide();  // the board in the middle, free to tap
    p.app.RunFor(1);
    p.panel->SetShown(true);
    p.app.Step();
    Engine::Ui::Dropdown* kinds = p.actions->enemyNameDropdown.Get();
    ASSERT_NE(kinds, nullptr);
    const std::vector<std::string> ids = kinds->Options();
    ASSERT_EQ(ids, (std::vector<std::string>{"Swordsman_E1", "Cheems_E1", "BuffDoge_E1"}));
    kinds->SetSelected(2);

    // Switched on by a real click on its button, which itself spawns nothing.
    p.app.Click(Panel::Centre(p.actions->spawnEnemyButton->GetNode()));
    ASSERT_TRUE(p.actions->IsSpawnEachClicked());
    EXPECT_TRUE(Panel::Enemies().empty());

    const Engine::Vec2 tap = Panel::CellPoint(0, 8);
    p.app.Click(tap);
    std::vector<Character*> enemies = Panel::Enemies();
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->charId, "BuffDoge_E1");
    EXPECT_EQ(enemies[0]->Row(), 0);
    const Engine::Vec2 world = Core::ToolKits::PositionConvert2D::ScreenPointToWorldPoint(tap);
    EXPECT_NEAR(enemies[0]->position2D().x, world.x, 0.2f);
    EXPECT_NEAR(enemies[0]->position2D().y, UI::Cell::StandingLineY(0), 0.05f);

    // On the interface: the bread counter.
    p.app.Click(Panel::Centre(UI::Counter::BreadCounterPopup::Instance()->GetNode()));
    EXPECT_EQ(Panel::Enemies().size(), 1u);

    // A drag of the map (which moves only during the battle) that ends on a cell.
    Manager::GameManager::IsStartGame = true;
    const Engine::Vec2 from = Panel::CellPoint(4, 8);
    Engine::Input::InjectMouseMove(from);
    p.app.Step();
    Engine::Input::InjectMouseButton(0, true);
    p.app.Step();
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::InjectMouseMove(from + Engine::Vec2{static_cast<float>(i) * 20, 0});
        p.app.Step();
    }
    Engine::Input::InjectMouseButton(0, false);
    p.app.Step();
    Manager::GameManager::IsStartGame = false;
    EXPECT_TRUE(UI::MapDragger::IsMapMoved());
    EXPECT_EQ(Panel::Enemies().size(), 1u);

    p.actions->SpawnEnemy();
    p.app.RunFor(0.5);
    p.app.Click(Panel::CellPoint(3, 8));
    EXPECT_EQ(Panel::Enemies().size(), 1u);
}

// The title corner: a click collapses the body to the corner (its buttons take no clicks), a
// second opens it again; the key shows and hides the whole panel on desktop; a drag moves it but
// keeps the title corner on screen.
TEST(TestPanelFrame, CollapsesOpensShowsAndDrags) {
    Panel p;
    TestPanel* panel = p.panel;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsShown()) << "hidden on desktop until the key";

    Engine::Input::InjectKey(Engine::Key::Backquote, true);
    p.app.Step();
    Engine::Input::InjectKey(Engine::Key::Backquote, false);
    p.app.Step();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->IsOpen());

    panel->OnClick();
    p.app.RunFor(0.2);
    const Engine::Vec4 collapsed = panel->rectMask->Insets();
    EXPECT_EQ(collapsed, TestPanel::CollapsedInsets);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->panelGroup->Interactive());
    p.app.Click(Panel::Centre(p.actions->autoSpawnEnemyButton->GetNode()));
    EXPECT_FALSE(p.actions->IsSpawnEnemyAuto()) << "a collapsed body takes no clicks";

    // A real click on the title opens it again.
    p.app.Click(Panel::Centre(panel->GetNode()));
    p.app.RunFor(0.2);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->rectMask->Insets(), TestPanel::OpenInsets);

    // Dragged by the title far past the bottom-left corner: the title stays on screen.
    const Engine::Vec2 from = Panel::Centre(panel->GetNode());
    Engine::Input::InjectMouseMove(from);
    p.app.Step();
    Engine::Input::InjectMouseButton(0, true);
    p.app.Step();
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::InjectMouseMove(from + Engine::Vec2{-400.0f * static_cast<float>(i), -200.0f * static_cast<float>(i)});
        p.app.Step();
    }
    Engine::Input::InjectMouseButton(0, false);
    p.app.Step();
    EXPECT_TRUE(panel->IsOpen()) << "a drag is no click";
    Engine::Vec3 c[4];
    panel->GetNode().Find<Engine::Ui::Rectangle>()->WorldCorners(c);
    EXPECT_NEAR(c[0].x, 0, 1) << "left edge on the screen's";
    EXPECT_NEAR(c[0].y, 0, 1) << "bottom edge on the screen's";
    // A small drag follows the pointer exactly.
    const Engine::Vec2 at = Panel::Centre(panel->GetNode());
    Engine::Input::InjectMouseMove(at);
    p.app.Step();
    Engine::Input::InjectMouseButton(0, true);
    p.app.Step();
    for (int i = 1; i <= 4; ++i) {
        Engine::Input::InjectMouseMove(at + Engine::Vec2{50.0f * static_cast<float>(i), 30.0f * static_cast<float>(i)});
        p.app.Step();
    }
    Engine::Input::InjectMouseButton(0, false);
    p.app.Step();
    const Engine::Vec2 moved = Panel::Centre(panel->GetNode());
    EXPECT_NEAR(moved.x - at.x, 200, 1);
    EXPECT_NEAR(moved.y - at.y, 120, 1);

    Engine::Input::InjectKey(Engine::Key::Backquote, true);
    p.app.Step();
    Engine::Input::InjectKey(Engine::Key::Backquote, false);
    p.app.Step();
    EXPECT_FALSE(panel->IsShown());
    p.app.Click(Panel::Centre(p.actions->autoSpawnEnemyButton->GetNode()));
    EXPECT_FALSE(p.actions->IsSpawnEnemyAuto()) << "a hidden panel takes no clicks";
}

// A touch screen has no key: there the title corner is shown from the start, collapsed, and a tap
// on it opens the panel.
TEST(TestPanelFrame, ATouchScreenShowsTheCollapsedCorner) {
    Panel p(true);
    ASSERT_NE(p.panel, nullptr);
    EXPECT_TRUE(p.panel->IsShown());
    EXPECT_FALSE(p.panel->IsOpen());
    EXPECT_EQ(p.panel->rectMask->Insets(), TestPanel::CollapsedInsets);
    const Engine::Vec2 corner = Panel::Centre(p.panel->GetNode());
    Engine::Input::InjectTouchDown(0, corner);
    p.app.Step();
    Engine::Input::InjectTouchUp(0, corner);
    p.app.Step();
    p.app.RunFor(0.2);
    EXPECT_TRUE(p.panel->IsOpen());
}
