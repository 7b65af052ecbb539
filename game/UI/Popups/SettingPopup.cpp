/*
 * Connects the controls of the settings panel to the game's settings and stops the battle while
 * the panel is open. Start attaches the listeners and then moves the controls to the current
 * values; each later change runs one handler that updates the static value in SceneManager, passes
 * it to whatever is running and writes it to the preferences. PopupShow and PopupHide share a flag
 * that remembers whether this panel made the pause, so that closing or destroying the panel lifts
 * only its own pause.
 */
#include "UI/Popups/SettingPopup.h"

#include <fmt/format.h>

#include <cmath>

#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "UI/Components/ToggleSwitch.h"
#include "prefs/Prefs.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace UI::Popups {

using Manager::GameManager;
using Manager::SceneManager;

std::string SettingPopup::FormatScale(float scale) { return fmt::format("{:.2f} 倍", scale); }

// Works in twentieths: 1.03 gives 20.6, rounds to 21 and returns 1.05, while the tie 1.125 gives
// 22.5, goes to the even 22 and returns 1.10.
float SettingPopup::QuantizeScale(float value) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return float(std::nearbyint(double(value) * 20.0) / 20.0);
}

void SettingPopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<SettingPopup>::Set(this);
}

// Lifts the pause directly instead of calling PopupHide, which would also begin a hide on a node
// that is going away.
void SettingPopup::OnDestroying() {
    // Leaving the scene with the panel open must not leave the next one paused.
    if (_pausedGame) GameManager::ResumeGame();
    _pausedGame = false;
    Engine::Instance<SettingPopup>::ClearIf(this);
}

// The listeners must be attached before LoadConfig: a control that LoadConfig moves then runs its
// handler, which applies the stored value as a player's change would.
void SettingPopup::Start() {
    HideAtOnce();
    AddButtonListeners();
    AddSettingListeners();
    LoadConfig();
}

void SettingPopup::PopupShow(float duration) {
    // Read before the base call, which changes the state. A panel that is still fading out counts
    // as opening, because PopupHide has already resumed the battle and it has to be paused again.
    const bool opening = !isShowing() || IsHiding();
    DynamicUI::PopupShow(duration);
    if (opening) Core::ToolKits::Log::Info("SettingPopup: 设置已打开");
    if (!opening || _pausedGame) return;
    // Only a battle has a game to stop; the title screen keeps its music playing.
    if (GameManager::Instance()) {
        GameManager::PauseGame();
        // Set only when this panel asked for the pause; PopupHide and OnDestroying resume nothing
        // without it.
        _pausedGame = true;
    }
}

void SettingPopup::PopupHide(float duration) {
    // A close while the panel is hidden or already fading does nothing, so repeated clicks cannot
    // resume or hide twice.
    if (!isShowing() || IsHiding()) return;
    Core::ToolKits::Log::Info("SettingPopup: 设置已关闭");
    if (_pausedGame) {
        GameManager::ResumeGame();
        _pausedGame = false;
    }
    DynamicUI::PopupHide(duration);
}

// On the title screen the builder leaves the restart and home buttons unset, so the null checks
// skip them.
void SettingPopup::AddButtonListeners() {
    if (auto* b = closeButton.Get()) b->OnClick.Add(this, &SettingPopup::OnCloseClick);
    if (auto* b = restartButton.Get()) b->OnClick.Add(this, &SettingPopup::OnRestartClick);
    if (auto* b = homeButton.Get()) b->OnClick.Add(this, &SettingPopup::OnHomeClick);
}

void SettingPopup::OnRestartClick() {
    // The hide that follows also lifts the pause this panel holds.
    GameManager::RestartGame();
    PopupHide(0);
}

void SettingPopup::OnHomeClick() {
    GameManager::ReturnToHome();
    PopupHide(0);
}

void SettingPopup::AddSettingListeners() {
    if (Engine::Ui::ToggleSet* set = fpsToggleGroup.Get()) {
        std::vector<Engine::Ui::Toggle*> toggles;
        set->Members(toggles);
        for (Engine::Ui::Toggle* t : toggles) {
            // The event carries only the new state, so each listener keeps a handle to its own
            // toggle to tell the handler which one changed. The handler checks the pointer it gets
            // for null.
            Engine::Handle<Engine::Ui::Toggle> h(t);
            t->OnChanged.Add(this, [this, h](bool on) { OnFpsToggleChanged(h.Get(), on); });
        }
    }
    if (auto* s = uiScaleSlider.Get()) s->OnChanged.Add(this, &SettingPopup::OnScaleSliderChanged);
    if (auto* t = displayHealthBarToggle.Get()) t->OnChanged.Add(this, &SettingPopup::OnHealthBarToggleChanged);
    if (auto* t = displayDamageNumberToggle.Get()) t->OnChanged.Add(this, &SettingPopup::OnDamageNumberToggleChanged);
    if (auto* s = musicVolumeSlider.Get()) s->OnChanged.Add(this, &SettingPopup::OnMusicVolumeChanged);
    if (auto* s = sfxVolumeSlider.Get()) s->OnChanged.Add(this, &SettingPopup::OnSFXVolumeChanged);
}

void SettingPopup::LoadConfig() {
    // The stored values were checked when they were read: FPSLevel is 0..2 and the scale lies
    // within the slider's range, so the toggle below always exists.
    if (Engine::Ui::ToggleSet* set = fpsToggleGroup.Get()) {
        Engine::Node& node = set->GetNode();
        // The level doubles as a child index, which works because the builder creates the chips in
        // the order of FpsToggleNames: level 1 is the second child.
        const int level = SceneManager::FPSLevel;
        if (level >= 0 && size_t(level) < node.ChildCount())
            if (auto* t = node.ChildAt(size_t(level))->Find<Engine::Ui::Toggle>()) t->SetOn(true);
    }
    if (auto* s = uiScaleSlider.Get()) s->SetValue(SceneManager::UIScale);
    if (auto* t = displayHealthBarToggle.Get()) t->SetOn(SceneManager::HealthBarVisible);
    if (auto* t = displayDamageNumberToggle.Get()) t->SetOn(SceneManager::DamageNumberVisible);
    if (auto* s = musicVolumeSlider.Get()) s->SetValue(SceneManager::MusicVolume);
    if (auto* s = sfxVolumeSlider.Get()) s->SetValue(SceneManager::SFXVolume);
    // A control already at its value ran no listener: show the scale the slider stands at.
    if (auto* text = uiScaleText.Get()) text->SetText(FormatScale(SceneManager::UIScale));
}

void SettingPopup::OnFpsToggleChanged(Engine::Ui::Toggle* toggle, bool isOn) {
    // Choosing one rate can also report the toggle that went off; dropping that report leaves one
    // update for each choice.
    if (!isOn || !toggle) return;
    const std::string& name = toggle->GetNode().Name();
    for (int level = 0; level < int(FpsToggleNames.size()); ++level) {
        // The level comes from the node's name, so "Toggle_FPS_max" gives 2. A name outside the
        // list changes nothing.
        if (name != FpsToggleNames[size_t(level)]) continue;
        Engine::Time::SetFpsCap(SceneManager::FrameRateFor(level));
        SceneManager::FPSLevel = level;
        Engine::Prefs::WriteInt(SceneManager::FPSLevelKey, level);
        return;
    }
}

void SettingPopup::OnScaleSliderChanged(float value) {
    // The threshold is half of a 0.05 step. It is compared with the last raw slider value that got
    // through, not with the rounded scale: after 1.00, a move to 1.02 is ignored and one to 1.03
    // is taken as 1.05.
    if (std::fabs(value - _lastProcessedValue) < SliderChangeThreshold) return;
    _lastProcessedValue = value;
    const float scale = QuantizeScale(value);
    SceneManager::UIScale = scale;
    // Without a battle the scale is only kept and stored.
    if (GameManager* game = GameManager::Instance()) game->UIScale(scale);
    Engine::Prefs::WriteFloat(SceneManager::UIScaleKey, scale);
    if (auto* text = uiScaleText.Get()) text->SetText(FormatScale(scale));
}

void SettingPopup::OnHealthBarToggleChanged(bool isOn) {
    // Updated before the notification, so listeners that read the static value see the new state.
    SceneManager::HealthBarVisible = isOn;
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(isOn);
    Engine::Prefs::WriteInt(SceneManager::HealthBarVisibleKey, isOn ? 1 : 0);
}

void SettingPopup::OnDamageNumberToggleChanged(bool isOn) {
    // Unlike the health bars, this raises no event; the static value and the preference are all
    // that change here.
    SceneManager::DamageNumberVisible = isOn;
    Engine::Prefs::WriteInt(SceneManager::DamageNumberVisibleKey, isOn ? 1 : 0);
}

void SettingPopup::OnMusicVolumeChanged(float value) {
    // Kept even when there is no SceneManager instance to pass the volume to.
    SceneManager::MusicVolume = value;
    if (SceneManager* scenes = SceneManager::Instance()) scenes->SetMusicVolume(value);
    Engine::Prefs::WriteFloat(SceneManager::MusicVolumeKey, value);
}

void SettingPopup::OnSFXVolumeChanged(float value) {
    SceneManager::SFXVolume = value;
    if (SceneManager* scenes = SceneManager::Instance()) scenes->SetSFXVolume(value);
    Engine::Prefs::WriteFloat(SceneManager::SFXVolumeKey, value);
}

}  // namespace UI::Popups
