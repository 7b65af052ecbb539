// Resuming a battle after the game was closed: a battle played through the title screen and the
// battle interface (cards, a pause, stretches at double speed) is recorded; a fresh program with
// other clocks and another seed takes the record from the title screen's "继续战斗", replays it
// without drawing and hands over with the same board — the digest at the record's last frame is
// the original's, and twenty seconds later the two battles still agree. Broken records are
// refused with one warning; finished battles leave no record; double speed keeps the battle's
// rules on game time, and the pause and the defeat still behave with it on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Commons/Tools/PoolManager.h"
#include "Commons/Wasted.h"
#include "Manager/BattleDigest.h"
#include "Manager/BattleRecord.h"
#include "Manager/BattleRecorder.h"
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeScene.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "UI/Components/SpeedToggle.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Popups/SettingPopup.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "prefs/Prefs.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"

namespace fs = std::filesystem;
using Manager::BattleDigest;
using Manager::BattleRecord;
using Manager::BattleRecorder;
using Manager::SceneManager;
using Manager::Scenes::HomeScene;

namespace {

fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("bf_resume_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One program run with the game's services, the title screen and the battle registered.
struct Program {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    BattleRecorder* recorder = nullptr;

    explicit Program(const fs::path& record, int32_t seed) {
        Engine::Log::SetEcho(false);
        Engine::Random::SetRunSeed(seed);
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
        Engine::Prefs::WriteInt(SceneManager::StatementShowedKey, 1);
        recorder = BattleRecorder::Instance();
        EXPECT_NE(recorder, nullptr);
        if (recorder) recorder->SetFile(record.string());
    }
    ~Program() { Engine::Log::SetEcho(true); }

    HomeScene* Title() {
        EXPECT_TRUE(Engine::Scenes::LoadNow("HomeScene"));
        app.Step();
        Engine::Node* n = Engine::FindNode("HomeScene");
        app.RunFor(1);  // the entrance
        return n ? n->Find<HomeScene>() : nullptr;
    }
    // Presses a title button and waits until the battle scene is in and the fade is over.
    bool IntoBattle(Engine::Vec2 button) {
        app.Click(button);
        for (int i = 0; i < 60 * 8; ++i) {
            app.Step();
            const SceneManager* scenes = SceneManager::Instance();
            if (Engine::Scenes::Current() == "GameScene" && scenes && !scenes->IsChangingScene() &&
                recorder->CurrentMode() != BattleRecorder::Mode::CatchingUp)
                return true;
        }
        return false;
    }
    static constexpr Engine::Vec2 StartButton{960, 540 - 400};
    static constexpr Engine::Vec2 ContinueButton{960, 540 - 255};
};

Manager::BattleScriptRunner* Play(const std::string& text) {
    Manager::BattleScript script;
    std::string error;
    EXPECT_TRUE(Manager::BattleScript::Parse(text, "resume.json", Manager::BattleScriptRunner::DeckIds(), script, error))
        << error;
    return Manager::BattleScriptRunner::Install(std::move(script), "", false);
}

// Steps until the script's clock reaches `t` (it stops when the battle is lost).
void RunUntil(Program& p, Manager::BattleScriptRunner* runner, double t) {
    while (runner->Clock() + 1e-9 < t && !runner->IsFinished()) p.app.Step();
    EXPECT_FALSE(runner->IsFinished()) << runner->Log()["outcome"].dump();
}

// Cards, a pause, and double speed switched on and off again, all through the interface; the
// actions end well before the record is taken so both battles can go on alike without input.
constexpr const char* kBattle = R"({"duration": 200, "actions": [
    {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 4, "action": "start"},
    {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
    {"at": 9, "action": "speed"}, {"at": 12, "action": "pause"}, {"at": 14, "action": "resume"},
    {"at": 18, "action": "speed"}, {"at": 24, "action": "speed"}]})";

}  // namespace

TEST(BattleResume, TheTitleScreenResumesTheBattleWithTheSameBoardAndItPlaysOnAlike) {
    const fs::path dir = TempDir("same");
    const fs::path file = dir / BattleRecord::FileName;
    const fs::path kept = dir / "quit" / BattleRecord::FileName;
    fs::create_directories(kept.parent_path());
    std::string atRecord, later;
    int frames = 0;
    {
        Program original(file, 7);
        original.app.Run(31);  // some time on nothing first: the clocks stand elsewhere than below
        HomeScene* home = original.Title();
        ASSERT_NE(home, nullptr);
        EXPECT_FALSE(home->IsOfferingContinue());
        ASSERT_TRUE(original.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(kBattle);
        RunUntil(original, runner, 28);
        EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast()) << "the record ends at double speed";
        // The page is hidden (a phone may end it there): the record is written at once.
        fs::remove(file);
        Engine::Platform::NotifyHidden();
        ASSERT_TRUE(fs::exists(file));
        // The program goes on writing every few seconds; the player never comes back to this one.
        fs::copy_file(file, kept);
        for (const auto& e : runner->Log()["events"]) EXPECT_NE(e["type"], "skipped") << e.dump();
        atRecord = BattleDigest::Describe();
        frames = original.recorder->Record().Frames();
        original.app.Run(480);
        later = BattleDigest::Describe();
        EXPECT_NE(atRecord.find("ally Baker_A1"), std::string::npos) << atRecord;
        EXPECT_NE(atRecord.find("enemy "), std::string::npos) << atRecord;
    }
    ASSERT_TRUE(fs::exists(file)) << "quitting mid-battle keeps the record";
    {
        Program resumed(kept, 1234);
        resumed.app.Run(77);
        HomeScene* home = resumed.Title();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(home->IsOfferingContinue());
        ASSERT_TRUE(resumed.IntoBattle(Program::ContinueButton));
        EXPECT_TRUE(resumed.recorder->ResumeMatched());
        EXPECT_EQ(resumed.recorder->Record().Frames(), frames);
        // The step that ran the catch-up ran no frame of its own: this is the record's last frame.
        EXPECT_EQ(BattleDigest::Describe(), atRecord) << "the resumed board is not the one left";
        EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast()) << "the speed comes back with the battle";
        resumed.app.Run(480);
        EXPECT_EQ(BattleDigest::Describe(), later) << "the resumed battle went another way";
    }
    fs::remove_all(dir);
}

namespace {

// A small record this build accepts, as text.
std::string ValidRecordText() {
    BattleRecord r;
    r.game = BattleRecord::GameVersion();
    r.seed = 3;
    r.clockNow = 12.5;
    r.clockRealNow = 14;
    r.frameTimes.assign(10, 1.0 / 60);
    r.input.push_back({2, {Engine::InputEvent::Type::MouseMove, 0, {100, 200}, 0}});
    r.digest = "0123456789abcdef";
    return r.Serialize();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// A record the game cannot use is refused on the title screen with one warning that names the
// file and what is wrong; "继续战斗" is not offered, the record is set aside beside it, and the
// settings are untouched. A good record is offered.
TEST(BattleResume, ABrokenOrForeignRecordIsRefusedWithOneWarningAndNotOffered) {
    const std::string good = ValidRecordText();
    struct Case {
        const char* what;
        std::string text;
        const char* said;  // part of the warning
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "not a complete JSON file"},
        {"corrupted", "\x89PNG\r\n garbage {{{", "not a complete JSON file"},
        {"not an object", "[1, 2, 3]", "not a battle record"},
        {"another format", Replace(good, "\"record\":1", "\"record\":2"), "record format 2"},
        {"another version", Replace(good, BattleRecord::GameVersion(), "0.1.0+data.0000000000000000"),
         "written by game version 0.1.0"},
        {"frame time too long", Replace(good, "[[0.016666666666666666,10]]", "[[0.5,10]]"), "frameTimes entry 0"},
        {"frames missing", Replace(good, "\"frames\":10", "\"frames\":12"), "cut short?"},
        {"input past the end", Replace(good, "[2,\"mouse move\"", "[11,\"mouse move\""), "input entry 0"},
        {"unknown input", Replace(good, "\"mouse move\"", "\"teleport\""), "unknown kind \"teleport\""},
        {"no digest", Replace(good, "\"digest\":\"0123456789abcdef\"", "\"digest\":\"xyz\""), "field \"digest\""},
        // A file that would have the game set aside gigabytes for its frame times.
        {"too long", Replace(Replace(good, "\"frames\":10", "\"frames\":2000000000"), "[[0.016666666666666666,10]]",
                             "[[0.016666666666666666,2000000000]]"),
         "field \"frames\" must be a whole number from 0 to 2000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = TempDir("refused");
        const fs::path file = dir / BattleRecord::FileName;
        { std::ofstream(file, std::ios::binary) << c.text; }
        Program p(file, 1);
        Engine::Prefs::WriteInt("BattleResumeTestKey", 42);
        Engine::LogCapture log;
        HomeScene* home = p.Title();
        ASSERT_NE(home, nullptr);
        EXPECT_FALSE(home->IsOfferingContinue());
        EXPECT_FLOAT_EQ(home->continueButton->GetNode().Find<Engine::Ui::Group>()->Alpha(), 0);
        int refusals = 0;
        for (const auto& [level, line] : log.Lines())
            if (level == Engine::LogLevel::Warning && line.find("BattleRecorder") != std::string::npos) {
                ++refusals;
                EXPECT_NE(line.find(file.string()), std::string::npos) << line;
                EXPECT_NE(line.find(c.said), std::string::npos) << line;
            }
        EXPECT_EQ(refusals, 1);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadAll(file.string() + ".refused"), c.text) << "the refused record is kept as it was";
        EXPECT_EQ(Engine::Prefs::ReadInt("BattleResumeTestKey", 0), 42);
        EXPECT_EQ(Engine::Prefs::ReadInt(SceneManager::StatementShowedKey, 0), 1);
        // Refused once, it is not offered or warned about again.
        Engine::LogCapture again;
        EXPECT_FALSE(p.recorder->Offer());
        EXPECT_EQ(again.Count(Engine::LogLevel::Warning), 0);
        fs::remove_all(dir);
    }
    const fs::path dir = TempDir("offered");
    const fs::path file = dir / BattleRecord::FileName;
    { std::ofstream(file, std::ios::binary) << good; }
    Program p(file, 1);
    HomeScene* home = p.Title();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->IsOfferingContinue());
    EXPECT_FLOAT_EQ(home->continueButton->GetNode().Find<Engine::Ui::Group>()->Alpha(), 1) << "faded in";
    fs::remove_all(dir);
}

// A battle left home or lost leaves nothing to continue; one that was quit keeps its record.
TEST(BattleResume, LeavingHomeOrLosingDeletesTheRecord) {
    const fs::path dir = TempDir("finished");
    const fs::path file = dir / BattleRecord::FileName;
    {
        Program p(file, 5);
        ASSERT_NE(p.Title(), nullptr);
        ASSERT_TRUE(p.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 60, "actions": [
            {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 4, "action": "start"},
            {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
            {"at": 12, "action": "home"}]})");
        RunUntil(p, runner, 11);
        EXPECT_TRUE(fs::exists(file)) << "written every few seconds";
        const BattleRecord& live = p.recorder->Record();
        BattleRecord onDisk;
        std::string error;
        ASSERT_TRUE(BattleRecord::Load(file.string(), onDisk, error)) << error;
        EXPECT_LE(onDisk.Frames(), live.Frames());
        EXPECT_GT(onDisk.Frames(), live.Frames() - 60 * 6) << "at most a few seconds behind";
        for (int i = 0; i < 60 * 5 && Engine::Scenes::Current() != "HomeScene"; ++i) p.app.Step();
        EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
        EXPECT_FALSE(fs::exists(file)) << "left home: nothing to continue";
        p.app.RunFor(3);
        EXPECT_FALSE(fs::exists(file));
    }
    {
        // No ally stands in the way: the first enemy walks into the house, at double speed.
        Program p(file, 5);
        ASSERT_NE(p.Title(), nullptr);
        ASSERT_TRUE(p.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 600, "actions": [
            {"at": 4, "action": "start"}, {"at": 5, "action": "speed"}]})");
        RunUntil(p, runner, 12);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(Engine::Time::FrameSpeed(), 2);
        while (!Commons::Wasted::IsPlayingNow() && p.app.Frames() < 60 * 300) p.app.Step();
        ASSERT_TRUE(Commons::Wasted::IsPlayingNow());
        EXPECT_FALSE(fs::exists(file)) << "lost: nothing to continue";
        // The defeat keeps its own pace: back at 1x, and the toggle (button or key) is deaf.
        p.app.Step();
        EXPECT_EQ(Engine::Time::FrameSpeed(), 1);
        UI::Components::SpeedToggle::Instance()->Toggle();
        Engine::Input::InjectKey(Engine::Key::F, true);
        p.app.Step();
        Engine::Input::InjectKey(Engine::Key::F, false);
        p.app.Step();
        EXPECT_EQ(Engine::Time::Speed(), 1);
        EXPECT_FALSE(UI::Components::SpeedToggle::Instance()->IsFast());
        p.app.RunFor(3);
        EXPECT_FALSE(fs::exists(file));
    }
    fs::remove_all(dir);
}

// Double speed runs the battle's own clock twice as fast and nothing else: after 23.5 real seconds
// at 2x the bread, the waves, the enemies sent and the game clock stand where 47 seconds at 1x
// leave them. A pause
// still stops everything and keeps the speed for after it.
TEST(BattleResume, DoubleSpeedKeepsTheRulesOnGameTimeAndAPauseStillStops) {
    const fs::path dir = TempDir("speed");
    struct Stand {
        int bread = 0, wave = 0;
        size_t enemies = 0;
        double waveTimer = 0, now = 0;
    };
    auto battle = [&](bool fast) {
        Program p(dir / BattleRecord::FileName, 9);
        EXPECT_NE(p.Title(), nullptr);
        EXPECT_TRUE(p.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 100, "actions": [{"at": 4, "action": "start"}]})");
        RunUntil(p, runner, 4.5);
        EXPECT_TRUE(Manager::GameManager::IsStartGame);
        const double start = Engine::Time::Now();
        if (fast) {
            Engine::Input::InjectKey(Engine::Key::F, true);
            p.app.Step();
            Engine::Input::InjectKey(Engine::Key::F, false);
            EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast()) << "the F key";
        }
        // Game time since the toggle took effect (the key's own frame ran at the old speed).
        while (Engine::Time::Now() - start < 47 - 1e-9) p.app.Step();
        Stand s;
        s.bread = UI::Counter::BreadCounterPopup::Count();
        s.wave = Manager::Scenes::EnemySpawnManager::Instance()->NextWave();
        s.waveTimer = Manager::Scenes::EnemySpawnManager::Instance()->WaveTimer();
        s.now = Engine::Time::Now() - start;
        s.enemies = Commons::Tools::PoolManager::Instance()->ActiveEnemies().size();
        if (fast) {
            EXPECT_NEAR(runner->Clock(), 4.5 + 47.0 / 2, 0.1) << "half the real time";
            // A pause at 2x stops the battle and keeps the speed for afterwards.
            Manager::GameManager::PauseGame();
            p.app.Step();
            const double paused = Engine::Time::Now();
            const int bread = UI::Counter::BreadCounterPopup::Count();
            p.app.RunFor(25);
            EXPECT_EQ(Engine::Time::Now(), paused);
            EXPECT_EQ(UI::Counter::BreadCounterPopup::Count(), bread);
            Manager::GameManager::ResumeGame();
            p.app.Step();
            EXPECT_FLOAT_EQ(Engine::Time::Dt(), 2 * Engine::Time::RealDt());
            EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast());
        } else {
            EXPECT_NEAR(runner->Clock(), 4.5 + 47, 0.1);
        }
        return s;
    };
    const Stand normal = battle(false);
    const Stand fast = battle(true);
    EXPECT_EQ(fast.bread, normal.bread);
    EXPECT_GT(normal.bread, 50) << "income arrived";
    EXPECT_EQ(fast.wave, normal.wave);
    EXPECT_EQ(normal.wave, 2) << "wave 1 opened";
    EXPECT_EQ(fast.enemies, normal.enemies);
    EXPECT_GT(normal.enemies, 2u);
    EXPECT_NEAR(fast.waveTimer, normal.waveTimer, 1.0 / 30 + 1e-6);
    EXPECT_NEAR(fast.now, normal.now, 1.0 / 30 + 1e-6);
    fs::remove_all(dir);
}

// A battle hidden while its settings were open (paused) comes back paused with the settings open;
// the first thing the player does, closing them, lets it run on, at the speed it had.
TEST(BattleResume, ABattleLeftPausedComesBackPausedAndRunsOnWhenTheSettingsClose) {
    const fs::path dir = TempDir("paused");
    const fs::path file = dir / BattleRecord::FileName;
    double pausedAt = 0;
    {
        Program original(file, 11);
        ASSERT_NE(original.Title(), nullptr);
        ASSERT_TRUE(original.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 60, "actions": [
            {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 4, "action": "start"},
            {"at": 7, "action": "drag", "card": "Baker_A1", "row": 3, "col": 2},
            {"at": 8, "action": "speed"}, {"at": 12, "action": "pause"}]})");
        RunUntil(original, runner, 14);
        ASSERT_TRUE(Manager::GameManager::IsPaused);
        pausedAt = Engine::Time::Now();
        Engine::Platform::NotifyHidden();
    }
    Program resumed(file, 99);
    HomeScene* home = resumed.Title();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->IsOfferingContinue());
    ASSERT_TRUE(resumed.IntoBattle(Program::ContinueButton));
    EXPECT_TRUE(resumed.recorder->ResumeMatched());
    EXPECT_TRUE(Manager::GameManager::IsPaused);
    EXPECT_EQ(Engine::Time::Now(), pausedAt);
    auto* settings = UI::Popups::SettingPopup::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isShowing());
    resumed.app.RunFor(2);
    EXPECT_EQ(Engine::Time::Now(), pausedAt) << "still paused";
    settings->closeButton->OnClick.Raise();
    resumed.app.RunFor(1);
    EXPECT_FALSE(Manager::GameManager::IsPaused);
    EXPECT_NEAR(Engine::Time::Now() - pausedAt, 2.0, 0.1) << "one real second at 2x";
    EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast());
    fs::remove_all(dir);
}

// Hidden in the middle of a drag: the replay ends with the button held, but the real pointer is up
// by then. The hand-over lets go of it, so the player's first click works (here on the speed
// button), and the ending is in the record, so resuming the longer record gives the same board.
TEST(BattleResume, AGestureCutOffByTheCloseIsEndedAtTheHandOver) {
    const fs::path dir = TempDir("gesture");
    const fs::path file = dir / BattleRecord::FileName;
    {
        Program original(file, 13);
        ASSERT_NE(original.Title(), nullptr);
        ASSERT_TRUE(original.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 60, "actions": [
            {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 4, "action": "start"},
            {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 4}]})");
        RunUntil(original, runner, 7);
        while (!Engine::Input::ButtonHeld(0) && runner->Clock() < 12) original.app.Step();
        original.app.Run(4);  // part of the way
        ASSERT_TRUE(Engine::Input::ButtonHeld(0)) << "in the middle of the drag";
        Engine::Platform::NotifyHidden();
    }
    std::string afterClick;
    const fs::path longer = dir / "longer" / BattleRecord::FileName;
    fs::create_directories(longer.parent_path());
    {
        Program resumed(file, 1);
        ASSERT_NE(resumed.Title(), nullptr);
        ASSERT_TRUE(resumed.IntoBattle(Program::ContinueButton));
        ASSERT_TRUE(resumed.recorder->ResumeMatched());
        resumed.app.Step();
        EXPECT_FALSE(Engine::Input::ButtonHeld(0));
        auto* toggle = UI::Components::SpeedToggle::Instance();
        ASSERT_NE(toggle, nullptr);
        ASSERT_FALSE(toggle->IsFast());
        Engine::Vec3 c[4];
        toggle->GetNode().Find<Engine::Ui::Rectangle>()->WorldCorners(c);
        resumed.app.Click({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
        EXPECT_TRUE(toggle->IsFast()) << "the first click after the hand-over was swallowed";
        resumed.app.Run(120);
        Engine::Platform::NotifyHidden();
        afterClick = BattleDigest::Describe();
        fs::copy_file(file, longer);
    }
    Program again(longer, 2);
    ASSERT_NE(again.Title(), nullptr);
    ASSERT_TRUE(again.IntoBattle(Program::ContinueButton));
    EXPECT_TRUE(again.recorder->ResumeMatched());
    EXPECT_EQ(BattleDigest::Describe(), afterClick);
    fs::remove_all(dir);
}

// The window changed size during the battle (input positions mean something only on the layout of
// their moment): the replay puts every size back in its frame, and the hand-over gives the
// program's real screen back.
TEST(BattleResume, AResizedWindowReplaysOnItsOwnSizesAndHandsTheRealScreenBack) {
    const fs::path dir = TempDir("resize");
    const fs::path file = dir / BattleRecord::FileName;
    std::string atRecord;
    {
        Program original(file, 17);
        ASSERT_NE(original.Title(), nullptr);
        ASSERT_TRUE(original.IntoBattle(Program::StartButton));
        Manager::BattleScriptRunner* runner = Play(R"({"duration": 60, "actions": [
            {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 4, "action": "start"},
            {"at": 9, "action": "drag", "card": "Baker_A1", "row": 4, "col": 3}, {"at": 11, "action": "speed"}]})");
        RunUntil(original, runner, 6);
        Engine::Platform::SetScreenSize({1280, 720});
        RunUntil(original, runner, 13);
        for (const auto& e : runner->Log()["events"]) EXPECT_NE(e["type"], "skipped") << e.dump();
        EXPECT_TRUE(UI::Components::SpeedToggle::Instance()->IsFast());
        Engine::Platform::NotifyHidden();
        atRecord = BattleDigest::Describe();
        ASSERT_EQ(original.recorder->Record().screens.size(), 1u);
        EXPECT_EQ(original.recorder->Record().screens[0].size.x, 1280);
    }
    Program resumed(file, 3);
    ASSERT_NE(resumed.Title(), nullptr);
    ASSERT_TRUE(resumed.IntoBattle(Program::ContinueButton));
    EXPECT_TRUE(resumed.recorder->ResumeMatched());
    EXPECT_EQ(BattleDigest::Describe(), atRecord);
    EXPECT_EQ(Engine::Platform::ScreenSize().x, 1920);
    EXPECT_EQ(Engine::Platform::ScreenSize().y, 1080);
    resumed.app.Step();
    ASSERT_EQ(resumed.recorder->Record().screens.size(), 2u) << "the real size is recorded from the hand-over on";
    EXPECT_EQ(resumed.recorder->Record().screens[1].size.x, 1920);
    fs::remove_all(dir);
}
