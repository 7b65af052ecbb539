#pragma once
// The root of the title screen "HomeScene". On the very first run it shows the statement and
// waits for it to be accepted; then it applies the stored frame rate and volumes, plays the home
// music (and once per run the home dialogue), brings the artwork in and blinks the start button.
// A press of the start button dives into the artwork's open door and changes to the battle
// behind the scene fade; a second press while that runs does nothing.
#include <vector>

#include "core/Core.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Button;
class Canvas;
class Group;
class Image;
class Rectangle;
class SkeletonImage;
class Text;
}  // namespace Engine::Ui

namespace UI::Buttons {
class MenuItemButton;
}
namespace UI::Components {
class EscapeKey;
}
namespace UI::Popups {
class GameStatementPopup;
}

namespace Manager::Scenes {

class HomeScene : public Engine::Component {
    BF_COMPONENT(HomeScene)
public:
    static constexpr const char* StartButtonText = "开始游戏";
    // Offered above the start button when the last battle was left unfinished.
    static constexpr const char* ContinueButtonText = "继续战斗";
    static constexpr const char* StatementTemplatePath = "Prefabs/UI/GameStatementPopup";

    static constexpr float FadeDuration = 0.8f;  // each half of the start text's blink
    static constexpr float AnimDuration = 1.5f;  // the artwork's zoom in and out
    static constexpr float EntranceFade = 0.75f;
    static constexpr Engine::Vec2 MaxPosition{-4050, 383};
    static constexpr Engine::Vec2 MinScale{1, 1};
    static constexpr Engine::Vec2 MaxScale{14.5f, 14.5f};
    static constexpr float MaxRotation = 13;  // degrees about z
    static constexpr float DialogueDelay = 1;  // real seconds after the first showing

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Canvas> mainCanvas;
    Engine::Ref<Engine::Ui::Button> startButton;
    Engine::Ref<Engine::Ui::Button> continueButton;
    Engine::Ref<Engine::Ui::Image> screenWallpaper;
    Engine::Ref<Engine::Ui::Image> screenLogo;
    Engine::Ref<Engine::Ui::Rectangle> scaledScene;
    // The characters standing in the artwork, tinted together as they come out of the dark.
    std::vector<Engine::Ref<Engine::Ui::SkeletonImage>> characters;
    Engine::Ref<UI::Components::EscapeKey> escapeKey;
    // The settings button; it waits until the statement is answered.
    Engine::Ref<UI::Buttons::MenuItemButton> settingButton;

    // The first showing of the title screen in this run; later visits zoom out of the door.
    static bool IsFirstLoad() { return _isFirstLoad; }
    static void ResetFirstLoad() { _isFirstLoad = true; }

    bool IsStart() const { return _isStart; }
    bool IsLoaded() const { return _loaded; }
    UI::Popups::GameStatementPopup* Statement() const;
    bool IsBlinking() const { return _blink.IsPlaying(); }
    Engine::Ui::Text* StartButtonTextLabel() const;
    void OnStartButtonClick();
    // Resumes the unfinished battle: the same dive into the door, into the battle as it was left.
    void OnContinueButtonClick();
    bool IsOfferingContinue() const { return _offersContinue; }
    // Pointer over the start button: the blink holds with the text fully shown; it restarts on exit.
    void OnStartButtonEnter();
    void OnStartButtonExit();

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    void Load();
    void AddStartButtonEvent();
    void StartButtonAnimation();
    void PlayDialogue();
    Engine::Ref<Engine::Ui::Text> _startButtonText;
    Engine::Ref<Engine::Ui::Group> _startBtnGroup;
    Engine::Ref<Engine::Ui::Group> _continueGroup;
    bool _offersContinue = false;
    Engine::Ref<Engine::Ui::Group> _scaledSceneGroup;
    Engine::Ref<UI::Popups::GameStatementPopup> _statement;
    Engine::TweenHandle _blink;
    bool _isStart = false;
    bool _loaded = false;
    bool _wasHovered = false;
    static inline bool _isFirstLoad = true;
};

}  // namespace Manager::Scenes
