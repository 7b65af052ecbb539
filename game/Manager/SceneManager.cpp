#include "Manager/SceneManager.h"

#include <algorithm>
#include <cmath>

#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "app/App.h"
#include "assets/Templates.h"
#include "audio/Mixer.h"
#include "core/Frame.h"
#include "prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/UiTweens.h"

namespace Manager {

using Core::ToolKits::Log;

namespace {
void EnsureResetHook() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Frame::AddResetHook(&SceneManager::ResetStatics);
}

// A stored float that is not a number, or lies outside [lo, hi], is replaced: values beyond the
// range are pulled back to its edge, anything else takes the default. Each repair is logged with
// the key and the value used instead.
float CheckedFloat(const char* key, float value, float lo, float hi, float def) {
    if (!std::isfinite(value)) {
        Log::Warning("偏好设置 \"{}\" 的值无效，使用默认值 {}", key, def);
        return def;
    }
    if (value < lo || value > hi) {
        const float fixed = std::clamp(value, lo, hi);
        Log::Warning("偏好设置 \"{}\" 的值 {} 超出范围 {}..{}，使用 {}", key, value, lo, hi, fixed);
        return fixed;
    }
    return value;
}

// Stored as 1 for on; anything else reads as off, and a value that is neither 0 nor 1 is noted.
bool CheckedFlag(const char* key, int value) {
    if (value != 0 && value != 1) Log::Warning("偏好设置 \"{}\" 的值 {} 不是 0 或 1，按关闭处理", key, value);
    return value == 1;
}
}  // namespace

// ---- program start ------------------------------------------------------------------------------

void SceneManager::ResetStatics() {
    FPSLevel = 0;
    UIScale = 0;
    MusicVolume = 0;
    SFXVolume = 0;
    HealthBarVisible = false;
    DamageNumberVisible = false;
}

void SceneManager::BuildTemplate(Engine::Node& root) {
    SceneManager* mgr = root.Add<SceneManager>();
    // The fade canvas sits on the service's own root, so it survives every scene change with it.
    Engine::Ui::Canvas* canvas = root.Add<Engine::Ui::Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetSortOrder(FadeCanvasSortOrder);
    Engine::Node* panel = root.CreateChild("FadePanel");
    panel->Add<Engine::Ui::Rectangle>()->Stretch();
    Engine::Ui::Image* image = panel->Add<Engine::Ui::Image>();
    image->SetColor({0, 0, 0, 0});
    // Clear, it lets every pointer through; while it covers the screen it takes them.
    image->SetPointerTarget(false);
    mgr->fadePanel = image;
    mgr->fadeDuration = DefaultFadeDuration;
}

void SceneManager::Install() {
    EnsureResetHook();
    if (!Engine::Templates::Contains(kTemplatePath)) Engine::Templates::Register(kTemplatePath, &BuildTemplate);
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::App::OnStartup(&SceneManager::Initialize);
    }
}

void SceneManager::Initialize() {
    if (Instance()) return;
    Engine::Node* tmpl = Engine::Templates::Get(kTemplatePath);
    if (!tmpl) {
        Log::Error("找不到场景服务模板 {}：没有场景渐变，偏好设置未读取", kTemplatePath);
        return;
    }
    Engine::Tweens::Reserve(TweenCapacity, SequenceCapacity);
    Engine::Clone(*tmpl, nullptr, kObjectName);
    LoadGamePrefs();
}

void SceneManager::OnCreate() {
    EnsureResetHook();
    if (Instance() && Instance() != this) {
        Engine::Destroy(&GetNode());
        return;
    }
    Engine::Instance<SceneManager>::Set(this);
    _isInstance = true;
    GetNode().SetName(kObjectName);
    if (!GetNode().Parent()) GetNode().MakePersistent();
}

void SceneManager::OnDestroying() {
    if (!_isInstance) return;
    Engine::Instance<SceneManager>::ClearIf(this);
}

void SceneManager::LoadGamePrefs() {
    using Engine::Prefs::ReadFloat;
    using Engine::Prefs::ReadInt;
    const int fps = ReadInt(FPSLevelKey, DefaultFPSLevel);
    if (fps < 0 || fps > 2) {
        Log::Warning("偏好设置 \"{}\" 的值 {} 不在 0..2 之内，使用默认值 {}", FPSLevelKey, fps, DefaultFPSLevel);
        FPSLevel = DefaultFPSLevel;
    } else {
        FPSLevel = fps;
    }
    // A scale of zero or below would divide the interface's reference resolution by nothing.
    const float scale = ReadFloat(UIScaleKey, DefaultUIScale);
    if (std::isfinite(scale) && scale <= 0) {
        Log::Warning("偏好设置 \"{}\" 的值 {} 不大于 0，使用默认值 {}", UIScaleKey, scale, DefaultUIScale);
        UIScale = DefaultUIScale;
    } else {
        UIScale = CheckedFloat(UIScaleKey, scale, UIScaleMin, UIScaleMax, DefaultUIScale);
    }
    MusicVolume = CheckedFloat(MusicVolumeKey, ReadFloat(MusicVolumeKey, DefaultVolume), 0, 1, DefaultVolume);
    SFXVolume = CheckedFloat(SFXVolumeKey, ReadFloat(SFXVolumeKey, DefaultVolume), 0, 1, DefaultVolume);
    HealthBarVisible = CheckedFlag(HealthBarVisibleKey, ReadInt(HealthBarVisibleKey, 1));
    DamageNumberVisible = CheckedFlag(DamageNumberVisibleKey, ReadInt(DamageNumberVisibleKey, 1));
}

// ---- applying the preferences -------------------------------------------------------------------

int SceneManager::FrameRateFor(int fpsLevel) {
    switch (fpsLevel) {
        case 0: return 30;
        case 2: return 144;
        default: return 60;
    }
}

void SceneManager::LoadGameSceneInitialPrefs() {
    if (GameManager* game = GameManager::Instance()) game->UIScale(UIScale);
    else Log::Warning("SceneManager: 战斗场景没有 GameManager，界面缩放未应用");
    SetMusicVolume(MusicVolume);
    SetSFXVolume(SFXVolume);
}

void SceneManager::LoadHomeSceneInitialPrefs() {
    Engine::Time::SetFpsCap(FrameRateFor(FPSLevel));
    SetMusicVolume(MusicVolume);
    SetSFXVolume(SFXVolume);
}

// ---- mixer --------------------------------------------------------------------------------------

float SceneManager::LinearToDecibel(float linear) {
    // NaN compares false everywhere: treat it as silence rather than let it reach the mixer.
    if (!(linear > 0.0001f)) linear = 0.0001f;
    return 20.0f * std::log10(std::min(linear, 1.0f));
}

float SceneManager::DecibelToLinear(float dB) { return std::pow(10.0f, dB / 20.0f); }

void SceneManager::SetMasterVolume(float volume) { Engine::Mixer::SetParam("MasterVolume", LinearToDecibel(volume)); }
void SceneManager::SetMusicVolume(float volume) { Engine::Mixer::SetParam("MusicVolume", LinearToDecibel(volume)); }
void SceneManager::SetSFXVolume(float volume) { Engine::Mixer::SetParam("SFXVolume", LinearToDecibel(volume)); }

float SceneManager::GetMusicVolume() const {
    float dB = 0;
    if (!Engine::Mixer::GetParam("MusicVolume", dB)) dB = 0;
    return DecibelToLinear(dB);
}

// ---- scene changes ------------------------------------------------------------------------------

float SceneManager::FadeAlpha() const {
    const Engine::Ui::Image* panel = fadePanel.Get();
    return panel ? panel->GetAlpha() : 0.0f;
}

void SceneManager::SetPanelBlocking(bool blocking) {
    if (Engine::Ui::Image* panel = fadePanel.Get()) panel->SetPointerTarget(blocking);
}

Engine::RoutineHandle SceneManager::FadeAndLoadScene(const std::string& sceneName) {
    if (_isChangingScene) {
        Log::Warning("SceneManager: 正在切换场景，忽略切换到 {} 的请求", sceneName);
        return {};
    }
    return StartRoutine(FadeRoutine(sceneName));
}

Engine::Routine SceneManager::FadeTo(float alpha) {
    Engine::Ui::Image* panel = fadePanel.Get();
    if (!panel) co_return;
    auto tween = Engine::Ui::Tween::Alpha(panel, alpha, fadeDuration);
    tween.Ease(Engine::Ease::InOutSine).Unscaled();
    co_await Engine::TweenDone(tween);
}

Engine::Routine SceneManager::FadeRoutine(std::string sceneName) {
    // Cleared however the routine ends: finished, failed, or stopped with its owner.
    struct Busy {
        Engine::Handle<SceneManager> self;
        explicit Busy(SceneManager* s) : self(s) { s->_isChangingScene = true; }
        ~Busy() {
            if (SceneManager* s = self.Get()) s->_isChangingScene = false;
        }
    } busy(this);

    // The panel takes the pointer from here on, so nothing under it is clicked during the change.
    SetPanelBlocking(true);
    co_await FadeTo(1);

    Engine::SceneLoad load = Engine::Scenes::BeginLoad(sceneName);
    if (load.Failed()) {
        // Left covered, the screen would stay black with every tap caught by the panel: the player
        // could never leave. Uncover the scene they were in instead, so they can carry on there.
        Log::Error("Failed to load scene: " + sceneName);
        co_await FadeTo(0);
        SetPanelBlocking(false);
        co_return;
    }
    while (!load.Done() && load.Progress() < 0.9f) co_await Engine::NextFrame();
    load.Commit();
    Engine::Time::SetScale(1);  // a change made from the pause menu does not carry the pause over
    co_await FadeTo(0);
    SetPanelBlocking(false);
    // Scripts that drive the window wait for this line.
    Log::Info("SceneManager: 已切换到场景 {}", sceneName);
}

}  // namespace Manager

namespace {
[[maybe_unused]] const bool g_sceneManagerInstalled = (Manager::SceneManager::Install(), true);
}  // namespace
