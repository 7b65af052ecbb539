// Sending allies home: the refund arithmetic, the removal mode (button, then a tap on the cell) and
// the drag from the button, played as a player's input through battle scripts on the real battle
// scene; an ally sent home while it still walks in; clicks that must remove nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Characters/Common/Character.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "UI/Buttons/RemoveCharacterButton.h"
#include "UI/Cell.h"
#include "UI/Components/ShapeImage.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

using Json = nlohmann::json;
using Manager::BattleScript;
using Manager::BattleScriptRunner;
using UI::Buttons::RemoveCharacterButton;

namespace {

// One script in the battle scene without enemy waves (nothing ends the battle early).
struct Removal {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    BattleScriptRunner* runner = nullptr;

    explicit Removal(const std::string& text) {
        Engine::Log::SetEcho(false);
        Engine::Scenes::Register("GameScene", [] {
            Manager::Scenes::GameSceneBuilder::Build();
            if (auto* spawner = Manager::Scenes::EnemySpawnManager::Instance()) spawner->SetEnabled(false);
        });
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
        BattleScript script;
        std::string error;
        EXPECT_TRUE(BattleScript::Parse(text, "removal.json", BattleScriptRunner::DeckIds(), script, error)) << error;
        runner = BattleScriptRunner::Install(std::move(script), "", false);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
    }
    ~Removal() {
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Engine::Log::SetEcho(true);
    }
    void RunUntil(double t) {
        while (runner->Clock() + 1e-9 < t && !runner->IsFinished()) app.Step();
    }
    std::vector<Json> Events(const std::string& type, const std::string& counter = "", double from = 0) const {
        std::vector<Json> out;
        for (const Json& e : runner->Log()["events"])
            if (e["type"] == type && (counter.empty() || e.value("counter", "") == counter) && e["t"].get<double>() >= from)
                out.push_back(e);
        return out;
    }
    static UI::Cell* CellAt(int row, int col) { return UI::CellManager::GetCell(row, col); }
    static Engine::Vec2 ScreenOf(Engine::Vec2 world) {
        return Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(world);
    }
};

// A battle with a baker on (2, 1) that has arrived.
constexpr const char* kPlacedBaker = R"({"at": 3, "action": "deck", "card": "Baker_A1"},
    {"at": 4, "action": "start"},
    {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1})";

}  // namespace

// 70 % of the price and of the experience spent, truncated toward zero, in whole numbers: a product
// with 0.7 in double precision pays 62 for a price of 90.
TEST(RemovalRefund, SeventyPercentTruncatedTowardZero) {
    struct Case {
        int spent, refund;
    };
    const Case cases[] = {{50, 35}, {25, 17}, {90, 63}, {175, 122}, {180, 126}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveCharacterButton::BreadRefund(c.spent), c.refund) << c.spent;
        EXPECT_EQ(RemoveCharacterButton::ExpRefund(c.spent), c.refund) << c.spent;
    }
}

// The removal mode: the button lights up, a tap on the baker's cell sends it home with 35 bread
// (of 50) and 17 experience (of 10 + 15 spent on level-ups), the cell is free, the mode ends by
// itself, and the baker walks out through the door and leaves the board. A tap on a free cell in
// the mode logs the line, refunds nothing and leaves the mode on.
TEST(RemovalMode, ATapOnTheCellSendsTheAllyHomeWithTheRefund) {
    Removal run(std::string(R"({"duration": 40, "actions": [)") + kPlacedBaker + R"(,
        {"at": 20, "action": "remove", "row": 2, "col": 1},
        {"at": 32, "action": "remove", "row": 2, "col": 1}]})");
    run.RunUntil(19);
    UI::Cell* cell = Removal::CellAt(2, 1);
    Engine::Handle<Characters::Common::Character> baker(cell->allyOwner.Get());
    ASSERT_TRUE(baker);
    ASSERT_TRUE(baker->animator->isReached());
    baker->stats->levelUpCost += 10;  // two level-ups
    baker->stats->levelUpCost += 15;
    const int breadBefore = UI::Counter::BreadCounterPopup::Count();
    const int expBefore = UI::Counter::ExpCounterPopup::Count();
    RemoveCharacterButton* removal = RemoveCharacterButton::Instance();
    ASSERT_NE(removal, nullptr);
    EXPECT_FALSE(removal->IsHighlight());

    run.RunUntil(21);
    const auto removed = run.Events("removed");
    ASSERT_EQ(removed.size(), 1u) << run.runner->Log()["events"].dump(1);
    EXPECT_EQ(removed[0]["card"], "Baker_A1");
    const auto bread = run.Events("credit", "bread", 20);
    ASSERT_FALSE(bread.empty());
    EXPECT_EQ(bread[0]["amount"], 35);
    const auto exp = run.Events("credit", "exp", 20);
    ASSERT_EQ(exp.size(), 1u);
    EXPECT_EQ(exp[0]["amount"], 17);
    EXPECT_EQ(UI::Counter::ExpCounterPopup::Count(), expBefore + 17);
    EXPECT_GE(UI::Counter::BreadCounterPopup::Count(), breadBefore + 35);
    ASSERT_TRUE(baker);
    EXPECT_EQ(baker->stats->levelUpCost, 0);
    EXPECT_FALSE(cell->allyOwner);
    EXPECT_FALSE(cell->shapeCard);
    EXPECT_FALSE(cell->isActive);
    EXPECT_TRUE(baker->animator->IsReturnToSpawnPoint());
    EXPECT_FALSE(removal->IsHighlight()) << "a removal ends the mode";

    run.RunUntil(31);
    EXPECT_TRUE(!baker || baker->IsInPool()) << "walked out of the house door and left the board";

    Engine::LogCapture log;
    run.RunUntil(33);
    int lines = 0;
    for (const auto& [level, text] : log.Lines()) lines += text.find("RemoveCellCharacter: cell is null") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(run.Events("credit", "exp", 32).empty());
    EXPECT_EQ(run.Events("removed").size(), 1u);
    EXPECT_TRUE(removal->IsHighlight()) << "a tap on a free cell leaves the mode on";
}

// Sent home while still walking in from the house: the refund is paid, the cell is free at once
// (another card can be placed on it), the ally turns back without ever reaching the cell and leaves
// the board; nothing complains about a missing cell.
TEST(RemovalMode, AnAllyStillWalkingInTurnsBack) {
    Removal run(std::string(R"({"duration": 30, "actions": [)") + kPlacedBaker + R"(,
        {"at": 7.8, "action": "remove", "row": 2, "col": 1},
        {"at": 16, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1}]})");
    run.RunUntil(7.6);
    UI::Cell* cell = Removal::CellAt(2, 1);
    Engine::Handle<Characters::Common::Character> baker(cell->allyOwner.Get());
    ASSERT_TRUE(baker);
    ASSERT_FALSE(baker->animator->isReached());
    Engine::LogCapture log;
    bool reached = false;
    while (run.runner->Clock() < 15) {
        run.app.Step();
        if (baker && !baker->IsInPool() && baker->animator->isReached()) reached = true;
    }
    ASSERT_EQ(run.Events("removed").size(), 1u);
    EXPECT_EQ(run.Events("credit", "bread", 7.8)[0]["amount"], 35);
    EXPECT_FALSE(reached) << "it turned back before its cell";
    EXPECT_TRUE(!baker || baker->IsInPool());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

    UI::Counter::BreadCounterPopup::Instance()->AddBread(100);
    run.RunUntil(18);
    ASSERT_EQ(run.Events("placed").size(), 2u);
    EXPECT_TRUE(cell->allyOwner) << "the freed cell takes the next card";
}

// The drag: a bed follows the pointer from the button, the ally under it is outlined, and letting
// go over it sends it home. The bed and the outline go at the end of every drag, also when a hand
// card was selected meanwhile (the button disabled); that drag removes nothing.
TEST(RemovalDrag, ABedDraggedOntoTheAllySendsItHome) {
    Removal run(std::string(R"({"duration": 40, "actions": [)") + kPlacedBaker + R"(,
        {"at": 30, "action": "removedrag", "row": 2, "col": 1}]})");
    run.RunUntil(20);
    RemoveCharacterButton* removal = RemoveCharacterButton::Instance();
    UI::Cell* cell = Removal::CellAt(2, 1);
    Characters::Common::Character* baker = cell->allyOwner.Get();
    ASSERT_TRUE(removal && baker);
    Engine::Vec2 from;
    {
        Engine::Vec3 c[4];
        removal->GetNode().Find<Engine::Ui::Rectangle>()->WorldCorners(c);
        from = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    const Engine::Vec2 onBaker = Removal::ScreenOf(baker->ChestPosition());

    // By hand: press on the button and move onto the baker.
    Engine::Input::InjectMouseMove(from);
    run.app.Step();
    Engine::Input::InjectMouseButton(0, true);
    run.app.Step();
    for (int i = 1; i <= 12; ++i) {
        Engine::Input::InjectMouseMove(from + (onBaker - from) * (float(i) / 12));
        run.app.Step();
    }
    ASSERT_NE(removal->Bed(), nullptr) << "the bed follows the drag";
    EXPECT_EQ(removal->CurrentCharacter(), baker);
    EXPECT_TRUE(baker->effector->isHighlight);
    // A second finger selects a hand card: the button is disabled under the drag.
    removal->OnClickHandCard(nullptr, true);
    EXPECT_TRUE(removal->IsDisable());
    Engine::Input::InjectMouseButton(0, false);
    run.app.Step();
    EXPECT_EQ(removal->Bed(), nullptr) << "the bed is recycled whatever happened meanwhile";
    EXPECT_EQ(removal->CurrentCharacter(), nullptr);
    EXPECT_FALSE(baker->effector->isHighlight);
    EXPECT_EQ(cell->allyOwner.Get(), baker) << "a disabled button removes nothing";
    removal->OnClickHandCard(nullptr, false);
    EXPECT_FALSE(removal->IsDisable());
    EXPECT_TRUE(removal->GetButton()->Interactive());

    // The script's drag, with the button idle.
    run.RunUntil(31);
    ASSERT_EQ(run.Events("removed").size(), 1u);
    EXPECT_FALSE(cell->allyOwner);
    EXPECT_EQ(removal->Bed(), nullptr);
    EXPECT_FALSE(baker->effector->isHighlight);
    EXPECT_FALSE(removal->IsHighlight()) << "a drag does not switch the mode on";
}

// In the removal mode only a tap on the board removes: a click on an interface button lying over
// the occupied cell does not, and neither does the release that ends a drag of the map.
TEST(RemovalMode, ClicksOnTheInterfaceAndMapDragsRemoveNothing) {
    Removal run(std::string(R"({"duration": 60, "actions": [)") + kPlacedBaker + R"(]})");
    run.RunUntil(20);
    RemoveCharacterButton* removal = RemoveCharacterButton::Instance();
    UI::Cell* cell = Removal::CellAt(2, 1);
    ASSERT_TRUE(removal && cell->allyOwner);
    removal->OnButtonClick();
    run.app.Step();
    ASSERT_TRUE(removal->IsHighlight());
    const Engine::Vec2 onCell = Removal::ScreenOf(cell->pointPos);

    // A button of the interface over the cell.
    Engine::Ui::Canvas* canvas = Manager::GameManager::Instance()->uiCanvas.Get();
    ASSERT_NE(canvas, nullptr);
    Engine::Node* cover = canvas->GetNode().CreateChild("Cover");
    auto* rect = cover->Add<Engine::Ui::Rectangle>();
    rect->SetSize({400, 400});
    cover->Add<Engine::Ui::Image>();
    int clicks = 0;
    cover->Add<Engine::Ui::Button>()->OnClick.Add([&clicks] { ++clicks; });
    run.app.Step();
    const Engine::Vec3 at = Core::ToolKits::PositionConvert2D::ScreenPointToUIPoint(onCell);
    cover->SetPosition({at.x, at.y, cover->Position().z});
    run.app.Step();
    run.app.Click(onCell);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(cell->allyOwner) << "the click belonged to the button over the cell";
    EXPECT_TRUE(removal->IsHighlight());
    Engine::Destroy(cover);
    run.app.Step();

    // A map drag that ends over the cell.
    const Engine::Vec2 start = onCell + Engine::Vec2{400, 0};
    Engine::Input::InjectMouseMove(start);
    run.app.Step();
    Engine::Input::InjectMouseButton(0, true);
    run.app.Step();
    for (int i = 1; i <= 12; ++i) {
        Engine::Input::InjectMouseMove(start + (onCell - start) * (float(i) / 12));
        run.app.Step();
    }
    Engine::Input::InjectMouseButton(0, false);
    run.app.Step();
    EXPECT_TRUE(cell->allyOwner) << "the release ended a drag of the map";

    // A plain tap still works (at the cell where it lies now that the map moved).
    run.app.Click(Removal::ScreenOf(cell->pointPos));
    EXPECT_FALSE(cell->allyOwner);
    EXPECT_FALSE(removal->IsHighlight());
}

// The bard plays its guitar while it works; sent home, it walks off in silence (its music is the
// sound of its work, not of its walk).
TEST(RemovalMode, TheBardsGuitarStopsWhenItIsSentHome) {
    Removal run(R"({"duration": 40, "actions": [
        {"at": 3, "action": "deck", "card": "Bard_A1"},
        {"at": 4, "action": "start"},
        {"at": 8, "action": "drag", "card": "Bard_A1", "row": 2, "col": 3},
        {"at": 30, "action": "remove", "row": 2, "col": 3}]})");
    run.RunUntil(5);
    UI::Counter::BreadCounterPopup::Instance()->AddBread(200);  // the bard costs more than the start
    auto* sounds = Commons::Sounds::SoundManager::Instance();
    ASSERT_NE(sounds, nullptr);
    auto guitars = [sounds] {
        int n = 0;
        for (Commons::Sounds::Sound* s : sounds->soundPool.Active())
            if (s->soundGroup.uniqueId == "SFX_Bard_A1_guitar" && s->isPlaying) ++n;
        return n;
    };
    run.RunUntil(29);
    ASSERT_EQ(run.Events("placed").size(), 1u);
    EXPECT_EQ(guitars(), 1) << "the bard works at its cell";
    run.RunUntil(31);
    ASSERT_EQ(run.Events("removed").size(), 1u);
    EXPECT_EQ(guitars(), 0);
}
