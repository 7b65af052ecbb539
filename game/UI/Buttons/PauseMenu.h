#pragma once
// The battle's small pause control: a button in the corner pauses the game (game time and every
// sound stop) and dims the board behind a panel offering to go on, to start the battle again or to
// go home. It stands in no popup's way and works in the opening as in the battle.
#include "core/Core.h"

namespace Engine::Ui {
class Button;
class Group;
}  // namespace Engine::Ui

namespace UI::Buttons {

class PauseMenu : public Engine::Component {
    BF_COMPONENT(PauseMenu)
public:
    static constexpr const char* PauseText = "暂停";
    static constexpr const char* ResumeText = "继续";
    static constexpr const char* RestartText = "重新开始";
    static constexpr const char* HomeText = "返回主页";
    static constexpr const char* TitleText = "已暂停";

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Button> pauseButton;
    Engine::Ref<Engine::Ui::Group> panel;  // the dim panel with the three buttons below
    Engine::Ref<Engine::Ui::Button> resumeButton;
    Engine::Ref<Engine::Ui::Button> restartButton;
    Engine::Ref<Engine::Ui::Button> homeButton;

    void OnPause();
    void OnResume();
    void OnRestart();
    void OnHome();
    bool IsPanelShown() const;

    void Start() override;

private:
    void ShowPanel(bool show);
    bool _leaving = false;
};

}  // namespace UI::Buttons
