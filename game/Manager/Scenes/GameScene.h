#pragma once
// The battle scene's opening and start: the camera pans over the board when the scene opens and
// then the interface comes in (the deck, the hand, the counters and the two buttons); the start
// button fills the hand, starts the battle music and the battle, pans back to the house and gives
// a random buff card, and the back button goes home. The popups come and go by two authored lists
// of timed steps.
#include <vector>

#include "core/Core.h"
#include "routines/Routine.h"

namespace Engine::Ui {
class Button;
}
namespace Core::UI {
class DynamicUI;
}

namespace Manager::Scenes {

class GameScene : public Engine::Component {
    BF_COMPONENT(GameScene)
public:
    enum class UIAction : int { Show = 0, Hide = 1 };
    struct UIAnimator {
        float delay = 0;  // seconds after the previous step of the list
        UIAction action = UIAction::Show;
        Engine::Ref<Core::UI::DynamicUI> dynamicUI;
    };

    static constexpr float OpeningCameraX = 4.2f;
    static constexpr float BattleCameraX = -6.21f;
    static constexpr float CameraMoveDuration = 2;
    static constexpr const char* StartButtonText = "开始战斗";
    static constexpr const char* BackButtonText = "返回";

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Button> combatStartButton;
    Engine::Ref<Engine::Ui::Button> combatBackButton;
    std::vector<UIAnimator> cameraMoveEndUIAnimators;
    std::vector<UIAnimator> combatStartUIAnimators;

    // Shows or hides each popup of the list in order, each after its delay (scaled seconds counted
    // from the previous step), with the popup's own duration. An action outside UIAction is
    // std::out_of_range("action").
    static Engine::Routine UIAnimationRoutine(std::vector<UIAnimator> uiArray);
    // One step of the list (the routine's body, also for tests).
    static void Apply(const UIAnimator& step);

    void OnCombatStartButtonClick();
    // One piece of every equipment kind into the inventory (the start's gift).
    static void GiveAllEquipments();
    void OnCombatBackButtonClick();
    // The opening's steps ran: the camera pan to the board was started.
    bool IsOpened() const { return _opened; }

    void Start() override;

private:
    void SetButtonsInteractable(bool interactable);
    // The start's one random buff card.
    void GiveRandomBuffCard();
    bool _opened = false;
};

}  // namespace Manager::Scenes
