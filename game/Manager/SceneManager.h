#pragma once
// The program-wide scene and preference service: made before the first scene and kept for the
// whole run. It holds the in-memory copy of the player's stored settings, applies them to the
// mixer, the frame rate and the interface scale, and changes scenes behind a full-screen fade
// that runs on real time, so it also works while the game is paused.
#include <string>
#include <string_view>

#include "core/Core.h"
#include "routines/Routine.h"

namespace Engine::Ui {
class Image;
}

namespace Manager {

class SceneManager : public Engine::Component {
    BF_COMPONENT(SceneManager)
public:
    static constexpr const char* kTemplatePath = "Prefabs/UI/SceneManager";
    static constexpr const char* kObjectName = "[SceneManager]";
    static constexpr const char* HomeSceneName = "HomeScene";
    static constexpr const char* GameSceneName = "GameScene";

    // Stored preference keys and their first-run values.
    static constexpr const char* FPSLevelKey = "FPSLevel";
    static constexpr const char* UIScaleKey = "UIScale";
    static constexpr const char* MusicVolumeKey = "MusicVolume";
    static constexpr const char* SFXVolumeKey = "SFXVolume";
    static constexpr const char* HealthBarVisibleKey = "HealthBarVisible";
    static constexpr const char* DamageNumberVisibleKey = "DamageNumberVisible";
    static constexpr const char* StatementShowedKey = "StatementShowed";
    static constexpr int DefaultFPSLevel = 1;
    static constexpr float DefaultUIScale = 1;
    static constexpr float DefaultVolume = 1;
    // The range the settings' scale slider offers; a stored scale outside it is pulled back in.
    static constexpr float UIScaleMin = 0.5f;
    static constexpr float UIScaleMax = 2.0f;
    static constexpr float DefaultFadeDuration = 1;

    static constexpr int TweenCapacity = 2024;
    static constexpr int SequenceCapacity = 512;
    // The fade canvas draws over every scene canvas.
    static constexpr int FadeCanvasSortOrder = 10000;

    static SceneManager* Instance() { return Engine::Instance<SceneManager>::Get(); }

    // ---- the in-memory copy of the preferences (zero until LoadGamePrefs) ----
    static inline int FPSLevel = 0;
    static inline float UIScale = 0;
    static inline float MusicVolume = 0;
    static inline float SFXVolume = 0;
    static inline bool HealthBarVisible = false;
    static inline bool DamageNumberVisible = false;

    // ---- authored in the service template ----
    Engine::Ref<Engine::Ui::Image> fadePanel;
    float fadeDuration = DefaultFadeDuration;

    // ---- program start ----
    // Registers the service template and the program-start hook (once per process).
    static void Install();
    static void Initialize();
    static void BuildTemplate(Engine::Node& root);
    static void LoadGamePrefs();

    // ---- applying the preferences ----
    // Battle scene before its first frame: interface scale, music and effects volume.
    void LoadGameSceneInitialPrefs();
    // Home scene on load: frame rate, music and effects volume (the master volume is the mixer's).
    void LoadHomeSceneInitialPrefs();
    static int FrameRateFor(int fpsLevel);  // 0 -> 30, 1 -> 60, 2 -> 144, anything else 60

    // ---- mixer ----
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    float GetMusicVolume() const;
    static float LinearToDecibel(float linear);  // 20 log10(clamp(linear, 0.0001, 1)); 0 and below -80
    static float DecibelToLinear(float dB);

    // ---- scene changes ----
    // Fade to opaque, load the scene, end any pause, fade back in. Runs on this service, so it
    // outlives the scene that asked. A request while a change runs is ignored (a double click on
    // a start, back or restart button must not load twice); it returns an empty handle then. A
    // scene that cannot be loaded is logged and the current one is uncovered again.
    Engine::RoutineHandle FadeAndLoadScene(const std::string& sceneName);
    Engine::RoutineHandle LoadSceneWithFade(const std::string& sceneName) { return FadeAndLoadScene(sceneName); }
    bool IsChangingScene() const { return _isChangingScene; }
    float FadeAlpha() const;

    // Drops the preference copies (program reset between tests).
    static void ResetStatics();

    void OnCreate() override;
    void OnDestroying() override;

private:
    Engine::Routine FadeRoutine(std::string sceneName);
    Engine::Routine FadeTo(float alpha);
    void SetPanelBlocking(bool blocking);

    bool _isInstance = false;
    bool _isChangingScene = false;
};

}  // namespace Manager
