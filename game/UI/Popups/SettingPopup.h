#pragma once
// The settings and pause panel: frame rate, interface scale, health bars, damage numbers, music
// and effects volumes, and in the battle restart and return home. Every change takes effect at
// once and is stored in the preferences. Shown over a battle it pauses it, and closing resumes.
#include <array>
#include <string>

#include "Core/UI/DynamicUI.h"

namespace Engine::Ui {
class Button;
class Image;
class Slider;
class Text;
class Toggle;
class ToggleSet;
}  // namespace Engine::Ui

namespace UI::Components {
class ToggleSwitch;
}

namespace UI::Popups {

class SettingPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(SettingPopup)
public:
    static SettingPopup* Instance() { return Engine::Instance<SettingPopup>::Get(); }

    static constexpr float SliderChangeThreshold = 0.025f;
    // The frame-rate toggles in child order: FPSLevel 0, 1, 2.
    static constexpr std::array<const char*, 3> FpsToggleNames{"Toggle_FPS_low", "Toggle_FPS_high", "Toggle_FPS_max"};
    static std::string FormatScale(float scale);  // "1.05 倍"
    // The scale the slider value stands for: steps of 0.05, halves to the even step.
    static float QuantizeScale(float value);

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Image> screenDimImage;
    Engine::Ref<Engine::Ui::ToggleSet> fpsToggleGroup;
    Engine::Ref<Components::ToggleSwitch> displayDamageNumberToggle;
    Engine::Ref<Components::ToggleSwitch> displayHealthBarToggle;
    Engine::Ref<Engine::Ui::Slider> uiScaleSlider;
    Engine::Ref<Engine::Ui::Text> uiScaleText;
    Engine::Ref<Engine::Ui::Button> restartButton, homeButton, closeButton;
    Engine::Ref<Engine::Ui::Slider> musicVolumeSlider, sfxVolumeSlider;

    // Pauses the battle (when there is one) as the panel opens; resumes it first as it closes.
    void PopupShow(float duration = 0) override;
    void PopupHide(float duration = 0) override;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

    // The listeners, public so that tests can play a player's changes.
    void OnFpsToggleChanged(Engine::Ui::Toggle* toggle, bool isOn);
    void OnScaleSliderChanged(float value);
    void OnHealthBarToggleChanged(bool isOn);
    void OnDamageNumberToggleChanged(bool isOn);
    void OnMusicVolumeChanged(float value);
    void OnSFXVolumeChanged(float value);

private:
    void AddButtonListeners();
    void AddSettingListeners();
    void LoadConfig();
    void OnCloseClick() { PopupHide(0); }
    void OnRestartClick();
    void OnHomeClick();
    bool _pausedGame = false;
    float _lastProcessedValue = 0;
};

}  // namespace UI::Popups
