// Battles played by scripts: every action is injected pointer input at the screen position of its
// card, cell or button, and the checks read the battle log the run writes (and, where the log
// cannot say it, the scene itself).
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionType.h"
#include "Items/Cards/Card.h"
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "Test/TestPanelButton.h"
#include "Items/Cards/Card.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

using Json = nlohmann::json;
using Manager::BattleScript;
using Manager::BattleScriptRunner;
using UI::Counter::BreadCounterPopup;

namespace {

// A run of one script in the real battle scene, with the program's services. `withEnemies` false
// switches the waves off for tests about the bread and the cards, so no enemy ends the battle.
struct ScriptRun {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    BattleScriptRunner* runner = nullptr;

    explicit ScriptRun(const std::string& text, bool withEnemies = true) {
        Engine::Log::SetEcho(false);
        Engine::Scenes::Register("GameScene", [withEnemies] {
            Manager::Scenes::GameSceneBuilder::Build();
            if (!withEnemies)
                if (auto* spawner = Manager::Scenes::EnemySpawnManager::Instance()) spawner->SetEnabled(false);
        });
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
        BattleScript script;
        std::string error;
        EXPECT_TRUE(BattleScript::Parse(text, "test.json", BattleScriptRunner::DeckIds(), script, error)) << error;
        runner = BattleScriptRunner::Install(std::move(script), "", false);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
    }
    ~ScriptRun() {
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Engine::Log::SetEcho(true);
    }
    // Steps until `t` seconds of the run's clock.
    void RunUntil(double t) {
        while (runner->Clock() + 1e-9 < t && !runner->IsFinished()) app.Step();
    }
    void RunToEnd() {
        while (!runner->IsFinished()) app.Step();
    }
    const Json& Log() const { return runner->Log(); }
    std::vector<Json> Events(const std::string& type, const std::string& counter = "") const {
        std::vector<Json> out;
        for (const Json& e : Log()["events"])
            if (e["type"] == type && (counter.empty() || e.value("counter", "") == counter)) out.push_back(e);
        return out;
    }
    const Json* SampleAt(double t) const {
        for (const Json& s : Log()["samples"])
            if (std::abs(s["t"].get<double>() - t) < 1e-6) return &s;
        return nullptr;
    }
    static Items::Cards::Card* HandCard(const std::string& id) {
        auto* hand = UI::Popups::CardHandPopup::Instance();
        if (!hand) return nullptr;
        for (const auto& h : hand->SelectedCard())
            if (h && h->cardId() == id) return h.Get();
        return nullptr;
    }
};

}  // namespace

// Bread over two minutes of battle: the start value, 25 every 20 s of battle time (credited when
// its picture lands on the counter), the card's price paid once, and a producer's bread sent
// through the producer entry point credited on arrival. Every sample agrees with the events.
TEST(BattleScripts, BreadArithmeticOverTwoMinutes) {
    ScriptRun run(R"({"duration": 130, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"},
        {"at": 4, "action": "start"},
        {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1}]})",
                  false);
    run.RunUntil(60);
    // The bread a producer makes flies from the producer to the counter before it counts.
    ASSERT_NE(BreadCounterPopup::Instance(), nullptr);
    const int before = BreadCounterPopup::Count();
    BreadCounterPopup::Instance()->SpawnBreadAndMove({-8, 0}, 40, Core::ToolKits::PositionType::WordPosition);
    EXPECT_EQ(BreadCounterPopup::Count(), before) << "credited on arrival, not at once";
    run.RunToEnd();

    EXPECT_EQ(run.Log()["outcome"]["result"], "survived");
    const Json* first = run.SampleAt(1);
    ASSERT_NE(first, nullptr);
    const int start = BreadCounterPopup::Instance()->defaultBreadCount;
    EXPECT_EQ(start, 150) << "the authored start of a battle";
    EXPECT_EQ((*first)["bread"], start);
    // The buff cards held: none before the start, the start's one random card after it.
    EXPECT_TRUE((*first)["buffCards"].empty());
    const Json* started = run.SampleAt(10);
    ASSERT_NE(started, nullptr);
    ASSERT_EQ((*started)["buffCards"].size(), 1u);
    EXPECT_EQ((*started)["buffCards"].begin().value(), 1);
    const auto placed = run.Events("placed");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["card"], "Baker_A1");
    EXPECT_EQ(placed[0]["row"], 2);
    EXPECT_EQ(placed[0]["col"], 1);
    const auto spends = run.Events("spend", "bread");
    ASSERT_EQ(spends.size(), 1u);
    EXPECT_EQ(spends[0]["amount"], 50);

    // 25 bread land from the automatic income and from the placed baker's oven: the automatic
    // ones land a flight (about 1.5 s) after their 20 s mark; the baker's come every 9 s or so
    // and never in that window in this run.
    std::vector<double> automatic;
    int produced = 0;
    int baked = 0;
    for (const Json& c : run.Events("credit", "bread")) {
        const double t = c["t"].get<double>();
        const double sinceMark = std::fmod(t - 4, 20.0);
        if (c["amount"] == 25 && t > 20 && sinceMark >= 1.3 && sinceMark < 1.8) automatic.push_back(t);
        else if (c["amount"] == 25) ++baked;
        else if (c["amount"] == 40) ++produced;
        else ADD_FAILURE() << "unexpected bread credit " << c.dump();
    }
    EXPECT_EQ(produced, 1);
    EXPECT_GT(baked, 5) << "the baker bakes every 8 s or so";
    // The battle starts at 4 s: deliveries at 24, 44, ..., 124 s, each landing a moment later.
    ASSERT_EQ(automatic.size(), 6u);
    for (size_t i = 0; i < automatic.size(); ++i) {
        const double due = 4 + 20.0 * double(i + 1);
        EXPECT_GE(automatic[i], due) << i;
        EXPECT_LT(automatic[i], due + 3) << i;
    }
    EXPECT_EQ(run.Log()["outcome"]["bread"], start - 50 + 6 * 25 + 40 + 25 * baked);

    // Each second's sample is the start value plus every change logged up to then (a change
    // logged at the sample's own time, in the same frame, may come before or after it).
    for (const Json& s : run.Log()["samples"]) {
        int before = start, upTo = start;
        for (const Json& e : run.Log()["events"]) {
            if (e.value("counter", "") != "bread") continue;
            const int change = (e["type"] == "credit" ? 1 : -1) * e["amount"].get<int>();
            if (e["t"].get<double>() < s["t"].get<double>()) before += change;
            if (e["t"].get<double>() <= s["t"].get<double>()) upTo += change;
        }
        EXPECT_TRUE(s["bread"] == before || s["bread"] == upTo) << "at " << s["t"] << ": " << s["bread"];
    }
}

// A card the bread cannot pay for waits: neither a drag nor a tap places it and nothing is paid.
// Once the bread is there the card is ready and the same drag plays it.
TEST(BattleScripts, AnUnaffordableCardWaitsAndRefusesTapAndDrag) {
    ScriptRun run(R"({"duration": 92, "actions": [
        {"at": 3, "action": "deck", "card": "Raptor_A1"},
        {"at": 4, "action": "start"},
        {"at": 7, "action": "drag", "card": "Raptor_A1", "row": 2, "col": 1},
        {"at": 8, "action": "select", "card": "Raptor_A1"},
        {"at": 8.5, "action": "tap", "row": 2, "col": 1},
        {"at": 90, "action": "drag", "card": "Raptor_A1", "row": 2, "col": 1}]})",
                  false);
    run.RunUntil(10);
    Items::Cards::Card* raptor = ScriptRun::HandCard("Raptor_A1");
    ASSERT_NE(raptor, nullptr);
    EXPECT_EQ(raptor->cardPrice, 175);
    EXPECT_EQ(raptor->cardState, Items::Cards::CardState::Waiting);
    EXPECT_FALSE(raptor->IsEnable());
    EXPECT_TRUE(run.Events("placed").empty());
    EXPECT_EQ(BreadCounterPopup::Count(), 150);
    EXPECT_EQ(Items::Cards::Card::SelectedCard(), nullptr) << "a tap on a waiting card selects nothing";
    run.RunUntil(89);  // 150 + 4 x 25 = 250 bread
    EXPECT_EQ(raptor->cardState, Items::Cards::CardState::Ready);
    run.RunToEnd();
    const auto placed = run.Events("placed");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_GE(placed[0]["t"].get<double>(), 90);
    EXPECT_EQ(run.Log()["outcome"]["bread"], 250 - 175);
}

// A played card cools down for its cooldown: a drag during it places nothing, one after it does.
// A tap on a cell that already holds an ally spends nothing and places nothing.
TEST(BattleScripts, CooldownTimingAndATapOnAnOccupiedCell) {
    ScriptRun run(R"({"duration": 20, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"},
        {"at": 4, "action": "start"},
        {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
        {"at": 11, "action": "drag", "card": "Baker_A1", "row": 2, "col": 2},
        {"at": 15.9, "action": "locate", "card": "Baker_A1"},
        {"at": 16, "action": "select", "card": "Baker_A1"},
        {"at": 16.3, "action": "locate", "card": "Baker_A1"},
        {"at": 16.5, "action": "tap", "row": 2, "col": 1},
        {"at": 17.5, "action": "tap", "row": 2, "col": 3}]})",
                  false);
    run.RunUntil(7.5);
    ASSERT_EQ(run.Events("placed").size(), 1u);
    const double playedAt = run.Events("placed")[0]["t"].get<double>();
    // Enough bread for several more, so only the cooldown holds the card back.
    BreadCounterPopup::Instance()->AddBread(450);
    Items::Cards::Card* baker = ScriptRun::HandCard("Baker_A1");
    ASSERT_NE(baker, nullptr);
    const float cooldown = baker->cardCd;
    EXPECT_FLOAT_EQ(cooldown, 7.5f);
    run.RunUntil(playedAt + cooldown - 0.1);
    EXPECT_EQ(baker->cardState, Items::Cards::CardState::Cooling);
    run.RunUntil(playedAt + cooldown + 0.1);
    EXPECT_EQ(baker->cardState, Items::Cards::CardState::Ready);
    run.RunToEnd();

    const auto placed = run.Events("placed");
    ASSERT_EQ(placed.size(), 2u) << run.Log()["events"].dump(1);
    // The drag at 11 s met a cooling card; the tap on the occupied cell (2, 1) placed nothing; the
    // card stayed selected and the next tap on a free cell placed it.
    EXPECT_EQ(placed[1]["col"], 3);
    EXPECT_GE(placed[1]["t"].get<double>(), 17.5);
    const auto spends = run.Events("spend", "bread");
    ASSERT_EQ(spends.size(), 2u);
    // Every credit counts, the 450 above included: the bakers bake meanwhile.
    int landed = 0;
    for (const Json& c : run.Events("credit", "bread")) landed += c["amount"].get<int>();
    EXPECT_GE(landed, 450);
    EXPECT_EQ(run.Log()["outcome"]["bread"], 150 - 50 - 50 + landed);
    // The selected card floats above the hand where it stood, glowing; it does not jump away.
    const auto located = run.Events("located");
    ASSERT_EQ(located.size(), 2u);
    EXPECT_NEAR(located[0]["x"].get<double>(), located[1]["x"].get<double>(), 2);
    EXPECT_NEAR(located[0]["y"].get<double>(), located[1]["y"].get<double>(), 2);
}

// Restart from the pause panel: the scene fades into a new battle in its opening, with the counters
// back at their start values, an empty hand, no ally and a deck that works again.
TEST(BattleScripts, RestartReturnsToTheOpeningWithCountersReset) {
    ScriptRun run(R"({"duration": 16, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"},
        {"at": 4, "action": "start"},
        {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
        {"at": 8, "action": "restart"},
        {"at": 14, "action": "deck", "card": "Lobber_A1"}]})",
                  false);
    run.RunUntil(8);
    EXPECT_TRUE(Manager::GameManager::IsStartGame);
    EXPECT_EQ(BreadCounterPopup::Count(), 150 - 50);
    run.RunUntil(13.9);
    EXPECT_EQ(Engine::Scenes::Current(), "GameScene");
    EXPECT_FALSE(Manager::GameManager::IsStartGame);
    EXPECT_FALSE(Manager::GameManager::IsPaused);
    EXPECT_EQ(BreadCounterPopup::Count(), 150);
    EXPECT_EQ(UI::Counter::ExpCounterPopup::Count(), 0);
    ASSERT_NE(UI::Popups::CardHandPopup::Instance(), nullptr);
    EXPECT_EQ(UI::Popups::CardHandPopup::Instance()->HandCount(), 0);
    EXPECT_TRUE(Commons::Tools::PoolManager::Instance()->ActiveAllies().empty());
    for (int r = 0; r < UI::CellManager::Rows; ++r)
        for (int c = 0; c < UI::CellManager::Cols; ++c) EXPECT_FALSE(UI::CellManager::GetCell(r, c)->isActive);
    EXPECT_NEAR(Engine::Scenes::MainCamera()->GetNode().Position().x, 4.2f, 1e-3f) << "the new opening panned";
    run.RunToEnd();
    EXPECT_EQ(UI::Popups::CardHandPopup::Instance()->HandCount(), 1);
    EXPECT_EQ(run.Events("scene").size(), 1u);
    EXPECT_TRUE(run.Events("skipped").empty()) << run.Log()["events"].dump(1);
}

// The back button of the opening takes the player home behind the fade, which ends the run.
TEST(BattleScripts, TheBackButtonGoesHome) {
    ScriptRun run(R"({"duration": 20, "actions": [{"at": 3.5, "action": "back"}, {"at": 4, "action": "start"}]})", false);
    run.RunToEnd();
    EXPECT_EQ(run.Log()["outcome"]["result"], "home");
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_FALSE(Manager::GameManager::IsStartGame);
    const auto scenes = run.Events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_LT(scenes[0]["t"].get<double>(), 6.5) << "one fade out after the press";
}

// A pause stops the bread and the waves: nothing is credited, no enemy moves and the wave clock
// stands; after the resume both go on, late by the pause.
TEST(BattleScripts, PauseStopsBreadAndWavesAndResumeContinuesThem) {
    ScriptRun run(R"({"duration": 90, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"},
        {"at": 4, "action": "start"},
        {"at": 10, "action": "pause"},
        {"at": 40, "action": "resume"}]})");
    run.RunUntil(12);
    ASSERT_TRUE(Manager::GameManager::IsPaused);
    auto* spawner = Manager::Scenes::EnemySpawnManager::Instance();
    ASSERT_NE(spawner, nullptr);
    const double waveTimer = spawner->WaveTimer();
    run.RunUntil(39);
    EXPECT_DOUBLE_EQ(spawner->WaveTimer(), waveTimer);
    run.RunUntil(46);
    EXPECT_NEAR(spawner->WaveTimer(), waveTimer + 6, 0.2) << "the wave clock runs again from the resume at 40 s";
    run.RunToEnd();

    // During the pause every sample is the same.
    const Json* s12 = run.SampleAt(12);
    const Json* s39 = run.SampleAt(39);
    ASSERT_TRUE(s12 && s39);
    EXPECT_TRUE((*s39)["paused"].get<bool>());
    for (const char* key : {"bread", "wave", "enemies", "allies"}) EXPECT_EQ((*s12)[key], (*s39)[key]) << key;
    EXPECT_GE((*s12)["enemies"].get<int>(), 1) << "wave 1 was under way";
    // The first delivery, due 20 s into the battle, comes 30 s late.
    const auto credits = run.Events("credit", "bread");
    ASSERT_FALSE(credits.empty());
    EXPECT_GE(credits[0]["t"].get<double>(), 4 + 20 + 30);
    EXPECT_LT(credits[0]["t"].get<double>(), 4 + 20 + 30 + 3);
}

// A script with a bad entry is refused before anything is played, with the file and the entry
// named.
TEST(BattleScripts, BadScriptsAreRefusedNamingTheEntry) {
    const std::vector<std::string> deck = BattleScriptRunner::DeckIds();
    ASSERT_FALSE(deck.empty());
    struct Case {
        const char* text;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {R"({"duration": 10, "actions": [{"at": 1, "action": "start"}, {"at": 2, "action": "jump"}]})",
         {"action 1", "unknown action \"jump\""}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "deck", "card": "Dragon_A9"}]})",
         {"action 0", "\"Dragon_A9\" is not in the deck"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "tap", "row": 6, "col": 0}]})",
         {"action 0", "off the board"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "drag", "card": "Baker_A1", "row": 1, "col": 12}]})",
         {"action 0", "off the board"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "tap", "row": 1.5, "col": 0}]})",
         {"action 0", "\"row\""}},
        {R"({"duration": 10, "actions": [{"at": 5, "action": "start"}, {"at": 2, "action": "pause"}]})",
         {"action 1", "time order"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "start", "card": "Baker_A1"}]})",
         {"action 0", "no field \"card\""}},
        {R"({"duration": 10, "actions": [{"action": "start"}]})", {"action 0", "\"at\""}},
        {R"({"duration": 10, "actions": [3]})", {"action 0", "object"}},
        {R"({"duration": 10, "actions": [{"at": 20, "action": "start"}]})", {"action 0", "after the end"}},
        {R"({"actions": []})", {"\"duration\""}},
        {R"({"duration": 10, "actions": [], "speed": 2})", {"unknown field \"speed\""}},
        {R"({"duration": 10, "actions": [)", {"not a JSON file"}},
        {R"({"duration": 1e999, "actions": []})", {"not a JSON file"}},  // too large for a double
        {R"([1, 2])", {"must be an object"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "panel", "button": "Explode"}]})",
         {"action 0", "\"button\" of the test panel", "AddAsset"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "panel"}]})", {"action 0", "\"panel\" needs"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "equip", "piece": "equip_crown", "row": 1, "col": 1}]})",
         {"action 0", "\"equip_crown\" is no equipment kind", "equip_sword"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "equip", "row": 1, "col": 1}]})",
         {"action 0", "\"piece\""}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "equip", "piece": "equip_sword"}]})",
         {"action 0", "\"row\""}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "unequip", "piece": "equip_sword", "row": 1, "col": 1}]})",
         {"action 0", "\"unequip\" takes no field"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "open", "row": 1, "col": 12}]})",
         {"action 0", "off the board"}},
        {R"({"duration": 10, "actions": [{"at": 1, "action": "levelup", "piece": "equip_sword"}]})",
         {"action 0", "\"levelup\" takes no field \"piece\""}},
    };
    for (const Case& c : cases) {
        BattleScript script;
        std::string error;
        EXPECT_FALSE(BattleScript::Parse(c.text, "bad.json", deck, script, error)) << c.text;
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
        for (const char* part : c.says) EXPECT_NE(error.find(part), std::string::npos) << c.text << "\n -> " << error;
    }
    BattleScript script;
    std::string error;
    EXPECT_FALSE(BattleScript::Load("/nonexistent/script.json", deck, script, error));
    EXPECT_NE(error.find("/nonexistent/script.json"), std::string::npos);
}

// A script reaches the developer test panel through the pointer: the key shows it on desktop, its
// button is clicked where it stands, and the bread it adds arrives through the counter's flight.
TEST(BattleScripts, APanelActionPressesTheTestPanelsButton) {
    ScriptRun run(R"({"duration": 8, "actions": [
        {"at": 4, "action": "panel", "button": "AddAsset"},
        {"at": 4.5, "action": "panel", "button": "NoRecharge"}]})", false);
    run.RunToEnd();
    EXPECT_TRUE(run.Events("skipped").empty()) << run.Log()["events"].dump();
    const std::vector<Json> credits = run.Events("credit", "bread");
    ASSERT_EQ(credits.size(), 1u) << "the battle never started: only the panel's bread";
    EXPECT_EQ(credits[0]["amount"], ::Test::TestPanelButton::AssetAmount);
    EXPECT_EQ(credits[0]["total"], BreadCounterPopup::Count());
    EXPECT_EQ(BreadCounterPopup::Count(), 150 + ::Test::TestPanelButton::AssetAmount) << "the start's 150 and the panel's bread";
    EXPECT_TRUE(Items::Cards::Card::NoRecharge);
    Items::Cards::Card::NoRecharge = false;
}

// Growth through the interface: the ally's popup opened by a tap on it, level-ups paid from the
// experience, pieces dragged out of the inventory onto it (the fourth refused), one taken off in
// the popup and the rest by the reset, and every sample telling who wears what and what the
// inventory holds.
TEST(BattleScripts, GrowthActionsGoThroughThePopupAndTheInventory) {
    ScriptRun run(R"({"duration": 30, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"},
        {"at": 4, "action": "start"},
        {"at": 7, "action": "drag", "card": "Baker_A1", "row": 5, "col": 6},
        {"at": 12, "action": "levelup"},
        {"at": 12.5, "action": "open", "row": 5, "col": 6},
        {"at": 13.5, "action": "levelup"},
        {"at": 14, "action": "levelup"},
        {"at": 14.5, "action": "equip", "piece": "equip_sword", "row": 5, "col": 6},
        {"at": 16, "action": "equip", "piece": "equip_armor", "row": 5, "col": 6},
        {"at": 17.5, "action": "equip", "piece": "equip_clover", "row": 5, "col": 6},
        {"at": 19, "action": "equip", "piece": "equip_shield", "row": 5, "col": 6},
        {"at": 21, "action": "unequip", "piece": "equip_armor"},
        {"at": 23, "action": "unequip", "piece": "equip_armor"},
        {"at": 24, "action": "reset"}]})",
                  false);
    run.RunUntil(13);
    ASSERT_NE(UI::Counter::ExpCounterPopup::Instance(), nullptr);
    UI::Counter::ExpCounterPopup::Instance()->AddExp(100);
    run.RunToEnd();
    EXPECT_EQ(run.Log()["outcome"]["result"], "survived");

    std::vector<std::string> skipped;
    for (const Json& e : run.Events("skipped")) skipped.push_back(e["action"].get<std::string>() + " " + e["reason"].get<std::string>());
    EXPECT_EQ(skipped, (std::vector<std::string>{"levelup no character's details are open",
                                                 "unequip the shown character wears no equip_armor"}));
    const auto levels = run.Events("level up");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]["level"], 2);
    EXPECT_EQ(levels[1]["level"], 3);
    // The price grows with the level: what the two cost is what the reset pays 70 % of.
    const int spent = 100 - levels[1]["exp"].get<int>();
    const auto resets = run.Events("reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]["level"], 1);
    EXPECT_EQ(resets[0]["exp"], 100 - spent + spent * 7 / 10);

    std::vector<std::string> equips;
    for (const Json& e : run.Events("equip")) equips.push_back(e["piece"].get<std::string>() + " " + e["result"].get<std::string>());
    EXPECT_EQ(equips, (std::vector<std::string>{"equip_sword worn", "equip_armor worn", "equip_clover worn",
                                                "equip_shield refused"}));
    auto worn = [&](double t) {
        const Json* s = run.SampleAt(t);
        EXPECT_NE(s, nullptr) << t;
        return s ? (*s)["equipment"] : Json();
    };
    const Json full = worn(20);
    ASSERT_EQ(full["allies"].size(), 1u);
    EXPECT_EQ(full["allies"][0]["row"], 5);
    EXPECT_EQ(full["allies"][0]["col"], 6);
    EXPECT_EQ(full["allies"][0]["pieces"], Json({"equip_sword", "equip_armor", "equip_clover"}));
    EXPECT_EQ(full["inventory"].size(), 4u);
    const Json after = worn(23);
    EXPECT_EQ(after["allies"][0]["pieces"], Json({"equip_sword", "equip_clover"}));
    EXPECT_EQ(after["inventory"].back(), "equip_armor") << "back in the inventory after its flight";
    const Json reset = worn(27);
    EXPECT_TRUE(reset["allies"].empty());
    EXPECT_EQ(reset["inventory"].size(), 7u);
}

// A run that begins on the title screen waits there: its clock starts with the battle, and the
// title itself does not end it as a return home would.
TEST(BattleScripts, ARunStartedOnTheTitleWaitsForItsBattle) {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    Engine::Log::SetEcho(false);
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
    BattleScript script;
    std::string error;
    ASSERT_TRUE(BattleScript::Parse(R"({"duration": 5, "actions": [{"at": 1, "action": "locate", "button": "start"}]})",
                                    "title.json", BattleScriptRunner::DeckIds(), script, error))
        << error;
    BattleScriptRunner* runner = BattleScriptRunner::Install(std::move(script), "", false);
    ASSERT_TRUE(Engine::Scenes::LoadNow("HomeScene"));
    app.RunFor(3);
    EXPECT_FALSE(runner->IsFinished());
    EXPECT_EQ(runner->Clock(), 0) << "no battle yet";
    ASSERT_TRUE(Engine::Scenes::LoadNow("GameScene"));
    app.RunFor(2);
    EXPECT_GT(runner->Clock(), 1.5);
    EXPECT_FALSE(runner->IsFinished());
    app.RunFor(4);
    ASSERT_TRUE(runner->IsFinished());
    EXPECT_EQ(runner->Log()["outcome"]["result"], "survived");
    Engine::Log::SetEcho(true);
}
