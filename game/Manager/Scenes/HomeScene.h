#pragma once
// The root of the title screen "HomeScene": applies the stored frame rate and volumes, plays the
// home music, and its start button takes the player into the battle behind the scene fade. A
// second press while the change runs does nothing.
#include "core/Core.h"

namespace Engine::Ui {
class Button;
class Canvas;
}  // namespace Engine::Ui

namespace Manager::Scenes {

class HomeScene : public Engine::Component {
    BF_COMPONENT(HomeScene)
public:
    static constexpr const char* StartButtonText = "开始游戏";

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Canvas> mainCanvas;
    Engine::Ref<Engine::Ui::Button> startButton;

    bool IsStart() const { return _isStart; }
    void OnStartButtonClick();

    void Start() override;

private:
    void Load();
    bool _isStart = false;
};

}  // namespace Manager::Scenes
