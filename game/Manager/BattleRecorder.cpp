#include "Manager/BattleRecorder.h"

#include <chrono>
#include <filesystem>
#include <string_view>

#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Manager/BattleDigest.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "app/App.h"
#include "audio/Mixer.h"
#include "core/Frame.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "prefs/Prefs.h"
#include "random/Random.h"
#include "time/Time.h"

namespace Manager {

using Core::ToolKits::Log;
namespace fs = std::filesystem;

namespace {
constexpr const char* kObjectName = "[BattleRecorder]";

bool SameSize(Engine::Vec2 a, Engine::Vec2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void BattleRecorder::Install() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Engine::App::OnStartup(&BattleRecorder::Initialize);
}

void BattleRecorder::Initialize() {
    if (Instance()) return;
    Engine::Node* node = Engine::Node::CreateRoot(kObjectName);
    node->MakePersistent();
    node->Add<BattleRecorder>();
}

void BattleRecorder::OnCreate() {
    if (Instance() && Instance() != this) {
        Engine::Destroy(&GetNode());
        return;
    }
    Engine::Instance<BattleRecorder>::Set(this);
    _isInstance = true;
    // The windowed game keeps its record beside its settings; headless runs and tests write
    // nowhere unless they name a file.
    if (!Engine::App::IsHeadless()) _path = BattleRecord::DefaultPath();
    Engine::Frame::AddPhaseHook(Engine::Phase::EndOfFrame, &BattleRecorder::EndOfFrameHook);
    Engine::Platform::SetHiddenHandler(&BattleRecorder::HiddenHook);
    Commons::Tools::GlobalEvents::OnGameStateChanged.Add(this, &BattleRecorder::OnGameStateChanged);
    _listening = true;
}

void BattleRecorder::OnDestroying() {
    if (!_isInstance) return;
    if (_listening) {
        Commons::Tools::GlobalEvents::OnGameStateChanged.Remove(this, &BattleRecorder::OnGameStateChanged);
        _listening = false;
    }
    // The quit itself was written at the end of the last frame (a torn-down board has no digest).
    WaitForWrite();
    Engine::Instance<BattleRecorder>::ClearIf(this);
}

void BattleRecorder::SetFile(std::string path) {
    WaitForWrite();
    _path = std::move(path);
}

void BattleRecorder::EndOfFrameHook() {
    if (BattleRecorder* r = Instance()) r->EndOfFrame();
}

void BattleRecorder::HiddenHook() {
    if (BattleRecorder* r = Instance()) r->SaveNow("page hidden");
}

// ---- recording ----------------------------------------------------------------------------------

void BattleRecorder::BattleCreated(int32_t seed) {
    BattleRecorder* r = Instance();
    if (!r) return;
    if (r->_resumeArmed) {
        r->BeginCatchUp();
        return;
    }
    r->BeginRecording(seed);
}

void BattleRecorder::BeginRecording(int32_t seed) {
    // A new battle replaces whatever was left to continue: the player chose to start afresh.
    DeleteFile();
    _hasOffer = false;
    _record = BattleRecord{};
    _record.game = BattleRecord::GameVersion();
    _record.seed = seed;
    _record.clockNow = Engine::Time::Now();
    _record.clockRealNow = Engine::Time::RealNow();
    _record.screen = Engine::Platform::ScreenSize();
    _record.touch = Engine::Platform::HasTouch();
    _record.touchEmulation = Engine::Input::TouchEmulation();
    _record.uiScale = SceneManager::UIScale > 0 ? SceneManager::UIScale : SceneManager::DefaultUIScale;
    _record.digest = BattleDigest::Compute();
    _lastScreen = _record.screen;
    _startFrame = Engine::Time::Frame();
    _sinceSave = 0;
    _mode = Mode::Recording;
}

void BattleRecorder::EndOfFrame() {
    // The frame that built the battle scene is not the battle's: recording starts with the next.
    if (_mode != Mode::Recording || Engine::Time::Frame() <= _startFrame) return;
    if (!GameManager::Instance()) {
        // The battle scene went away without an end (a test loading another scene): stop quietly.
        _mode = Mode::Idle;
        return;
    }
    if (_record.Frames() >= BattleRecord::MaxFrames) {
        Log::Warning("BattleRecorder: 这场战斗超过 {} 帧，关闭后将无法继续", BattleRecord::MaxFrames);
        _mode = Mode::Idle;
        DeleteFile();
        return;
    }
    const int frame = _record.Frames() + 1;
    _record.frameTimes.push_back(Engine::Time::RealFrameTime());
    const Engine::Vec2 screen = Engine::Platform::ScreenSize();
    if (!SameSize(screen, _lastScreen)) {
        _record.screens.push_back({frame, screen});
        _lastScreen = screen;
    }
    using Type = Engine::InputEvent::Type;
    for (const Engine::InputEvent& e : Engine::Input::SnapshotEvents()) {
        // Within one snapshot only the last of a run of moves counts (each overwrites the
        // position); keeping only it keeps the record small and the replay the same.
        if (!_record.input.empty() && _record.input.back().frame == frame) {
            Engine::InputEvent& last = _record.input.back().event;
            if (e.type == last.type && (e.type == Type::MouseMove || (e.type == Type::TouchMove && e.id == last.id))) {
                last.pos = e.pos;
                continue;
            }
        }
        _record.input.push_back({frame, e});
    }
    _sinceSave += Engine::Time::RealFrameTime();
    if (Engine::App::ExitRequested()) SaveNow("quit");
    else if (_sinceSave >= SaveInterval) SaveNow("every few seconds");
}

bool BattleRecorder::SaveNow(const char* why) {
    // Before the battle starts there is nothing to lose; while catching up the file is already it.
    if (_mode != Mode::Recording || !GameManager::IsStartGame || !GameManager::Instance()) return false;
    _sinceSave = 0;
    BattleDigest::Compute(_record.digest);
    if (_path.empty()) return false;
    const bool periodic = std::string_view(why) == "every few seconds";
#ifndef __EMSCRIPTEN__
    // A long battle's record takes milliseconds to write and flush: the periodic writes of a
    // windowed game go to a thread of their own with a copy, so the frame does not stutter. One
    // still under way makes this one wait for the next round.
    if (periodic && !Engine::App::IsHeadless()) {
        if (_write.future.valid()) {
            if (_write.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            TakeWriteResult();
        }
        _write.future = std::async(std::launch::async, [copy = _record, path = _path]() {
            std::string error;
            copy.Save(path, error);
            return error;
        });
        return true;
    }
#endif
    WaitForWrite();
    std::string error;
    if (!_record.Save(_path, error)) {
        Log::Warning("BattleRecorder: 战斗记录未能保存 ({}): {}", why, error);
        return false;
    }
    // The periodic writes stay quiet; the ones that end a session say what they kept.
    if (!periodic)
        Log::Info("BattleRecorder: 战斗记录已保存 ({})：{} 帧，友方 {}，敌人 {}，{}", why, _record.Frames(),
                  BattleDigest::Living(true), BattleDigest::Living(false), _record.digest);
    return true;
}

void BattleRecorder::TakeWriteResult() {
    if (!_write.future.valid()) return;
    const std::string error = _write.future.get();
    if (!error.empty()) Log::Warning("BattleRecorder: 战斗记录未能保存 (every few seconds): {}", error);
}

void BattleRecorder::WaitForWrite() {
    // A write still under way would land after whatever comes next (a newer record, a deletion).
    if (_write.future.valid()) _write.future.wait();
    TakeWriteResult();
}

void BattleRecorder::DeleteFile() {
    WaitForWrite();
    if (_path.empty()) return;
    std::error_code ec;
    if (fs::remove(_path, ec)) Engine::Prefs::PersistFolder();
}

void BattleRecorder::OnGameStateChanged(bool isStartGame) {
    if (isStartGame || _mode != Mode::Recording) return;
    // Lost, restarted or left home: nothing is left to continue.
    _mode = Mode::Idle;
    DeleteFile();
}

// ---- offering and resuming ----------------------------------------------------------------------

void BattleRecorder::Refuse(const std::string& problem) {
    _hasOffer = false;
    std::error_code ec;
    const std::string aside = _path + ".refused";
    fs::rename(_path, aside, ec);
    Log::Warning("BattleRecorder: 无法继续上次的战斗: {}{}", problem,
                 ec ? std::string() : "（记录已移到 " + aside + "）");
}

bool BattleRecorder::Offer() {
    _hasOffer = false;
    if (_path.empty() || _mode == Mode::CatchingUp) return false;
    std::string error;
    if (!BattleRecord::Load(_path, _offered, error)) {
        if (!error.empty()) Refuse(error);
        return false;
    }
    _hasOffer = true;
    return true;
}

bool BattleRecorder::Resume() {
    if (!_hasOffer) return false;
    _resumeArmed = true;
    Log::Info("BattleRecorder: 继续战斗，重放 {} 帧", _offered.Frames());
    return true;
}

void BattleRecorder::BeginCatchUp() {
    _resumeArmed = false;
    _hasOffer = false;
    _record = std::move(_offered);
    _offered = BattleRecord{};
    // Where the battle began: its draws, its clocks and the settings its input was made with.
    Engine::Random::Seed(_record.seed);
    Engine::Time::SetClock(_record.clockNow, _record.clockRealNow);
    GameManager::TouchSupported = _record.touch;
    SceneManager::UIScale = _record.uiScale;
    _realEmulation = Engine::Input::TouchEmulation();
    Engine::Input::SetTouchEmulation(_record.touchEmulation);
    _realScreen = Engine::Platform::ScreenSize();
    _lastScreen = _record.screen;
    Engine::Platform::SetScreenSize(_record.screen);
    // No sound while the battle runs past at full speed.
    if (!Engine::Mixer::GetParam("MasterVolume", _masterDb)) _masterDb = 0;
    Engine::Mixer::SetParam("MasterVolume", Engine::Mixer::kMinDb);
    _replayed = 0;
    _nextInput = _nextScreen = 0;
    _mode = Mode::CatchingUp;
    _startFrame = Engine::Time::Frame();
    Engine::Handle<BattleRecorder> self(this);
    Engine::App::CatchUp([self](double& dt) { return self.Get() && self->NextCatchUpFrame(dt); },
                         Engine::App::IsHeadless() ? 0 : CatchUpFramesPerStep,
                         [self] {
                             if (BattleRecorder* r = self.Get()) r->HandOver();
                         });
}

bool BattleRecorder::NextCatchUpFrame(double& dt) {
    if (_mode != Mode::CatchingUp || _replayed >= _record.Frames() || !GameManager::Instance()) return false;
    // The window may have been resized between two chunks: that is the size to hand back.
    const Engine::Vec2 now = Engine::Platform::ScreenSize();
    if (!SameSize(now, _lastScreen)) _realScreen = now;
    const int frame = _replayed + 1;
    while (_nextScreen < _record.screens.size() && _record.screens[_nextScreen].frame <= frame)
        _lastScreen = _record.screens[_nextScreen++].size;
    Engine::Platform::SetScreenSize(_lastScreen);
    while (_nextInput < _record.input.size() && _record.input[_nextInput].frame <= frame)
        Engine::Input::Feed(_record.input[_nextInput++].event);
    dt = _record.frameTimes[size_t(_replayed)];
    ++_replayed;
    return true;
}

void BattleRecorder::HandOver() {
    const std::string digest = BattleDigest::Compute();
    _resumeMatched = digest == _record.digest && _replayed == _record.Frames();
    if (_resumeMatched)
        Log::Info("BattleRecorder: 已继续战斗，第 {} 帧，棋盘与记录一致：友方 {}，敌人 {}，{}", _replayed,
                  BattleDigest::Living(true), BattleDigest::Living(false), digest);
    else
        Log::Warning("BattleRecorder: 继续战斗重放到第 {} 帧（共 {} 帧），棋盘与记录不一致（记录 {}，现在 {}）",
                     _replayed, _record.Frames(), _record.digest, digest);
    Engine::Platform::SetScreenSize(_realScreen);
    // A gesture the player was in the middle of when the game closed cannot go on with the real
    // pointer, which is up by now: touches are cancelled, held buttons and keys let go (or the
    // first real press would be taken for the old one still held). These go into the record too.
    for (const Engine::Touch& t : Engine::Input::TouchList())
        if (t.phase != Engine::TouchPhase::Ended && t.phase != Engine::TouchPhase::Canceled)
            Engine::Input::InjectTouchCancel(t.id);
    for (int b = 0; b < 3; ++b)
        if (Engine::Input::ButtonHeld(b)) Engine::Input::InjectMouseButton(b, false);
    for (int k = 0; k < int(Engine::Key::Count); ++k)
        if (Engine::Input::KeyHeld(Engine::Key(k))) Engine::Input::InjectKey(Engine::Key(k), false);
    Engine::Input::SetTouchEmulation(_realEmulation);
    GameManager::TouchSupported = Engine::Platform::HasTouch();
    Engine::Mixer::SetParam("MasterVolume", _masterDb);
    // The interface takes the scale the player has chosen now (the replay may have changed it).
    SceneManager::LoadGamePrefs();
    if (GameManager* game = GameManager::Instance()) game->UIScale(SceneManager::UIScale);
    // From here the battle is recorded on, in the same record (a real screen of another size
    // shows up as a size change in the next frame).
    _startFrame = Engine::Time::Frame();
    _sinceSave = 0;
    _mode = GameManager::Instance() ? Mode::Recording : Mode::Idle;
}

namespace {
[[maybe_unused]] const bool g_recorderInstalled = (BattleRecorder::Install(), true);
}  // namespace

}  // namespace Manager
