#pragma once
// The cinematic that ends a lost battle. An enemy that walks all the way into the house calls
// Play(): the battle stops, time slows to a quarter, the interface fades away, the camera zooms in
// and pans to the house, the picture is graded while the defeat music plays, time freezes, and the
// defeat screen fades in. A click on it, once it has been up for two seconds, returns home.
//
// Everything it animates runs on real time (the time scale it sets must not slow or freeze its own
// steps), and every tween is owned by this component, so a scene change ends them with the scene.
// From Play() to the return every pointer lands on a full-screen catcher above the battle: the
// faded interface, the board and the characters can no longer be used behind the sequence.
#include <vector>

#include "core/Core.h"
#include "core/Math.h"
#include "tween/Tween.h"

namespace Engine {
class Camera;
class PostFx;
namespace Ui {
class Button;
class Group;
}  // namespace Ui
}  // namespace Engine

namespace Commons {

class Wasted : public Engine::Component {
    BF_COMPONENT(Wasted)
public:
    static Wasted* Instance() { return Engine::Instance<Wasted>::Get(); }

    enum class Phase : int { Idle = 0, SlowMotion = 1, Grading = 2, Frozen = 3, Returning = 4 };

    static constexpr Engine::Color Color1{0.8f, 0.8f, 0.8f, 1};
    static constexpr float SlowTimeScale = 0.25f;
    static constexpr float HideDuration = 0.3f;
    static constexpr float ZoomSize = 5;
    static constexpr float ZoomDuration = 0.5f;
    static constexpr float PanDuration = 2;
    static constexpr Engine::Vec3 HouseLookAt{-20, 0, 0};
    static constexpr float VignetteDuration = 2;
    static constexpr float GradeDuration = 1.9f;
    static constexpr float ShowDuration = 0.2f;
    static constexpr float FocusDuration = 1;
    static constexpr float ClickableAfter = 2;
    static constexpr float ReturnFadeDuration = 0.5f;
    // The defeat screen's texts.
    static constexpr const char* TitleText = "防线失守";
    static constexpr const char* SubtitleText = "敌人闯进了屋子，面包被一扫而空……";
    static constexpr const char* HintText = "点击屏幕返回主页";

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Button> screenDimButton;     // full screen, over the defeat screen
    Engine::Ref<Engine::Camera> moveCamera;              // the main camera
    Engine::Ref<Engine::PostFx> volume;                  // the grading on that camera
    std::vector<Engine::Ref<Engine::Ui::Group>> showGroup;  // the defeat screen
    std::vector<Engine::Ref<Engine::Ui::Group>> hideGroup;  // the battle interface
    Engine::Ref<Engine::Node> inputCatcher;              // takes every pointer while the sequence runs

    // Starts the sequence once per battle: nothing happens while it runs or after it ran, and
    // nothing happens outside a running battle (a battle already being left cannot be lost).
    void Play();
    bool IsPlaying() const { return _isPlaying; }
    Phase CurrentPhase() const { return _phase; }
    // True while this scene's defeat sequence runs (the settings key and the like stay quiet).
    static bool IsPlayingNow() {
        const Wasted* w = Instance();
        return w && w->_isPlaying;
    }

    // Builds the defeat screen on its own overlay canvas and the component that plays it, for the
    // battle scene: `camera` is the main camera (its grading is switched on, neutral), `hide` the
    // interface groups the sequence fades away.
    static Wasted* Create(Engine::Camera* camera, const std::vector<Engine::Ui::Group*>& hide);
    // Sort order of the defeat canvas: above every interface canvas of the battle (the settings
    // and its button included), below the scene fade. Every overlay canvas under it fades with
    // hideGroup when the sequence starts, whoever built it.
    static constexpr int CanvasSortOrder = 9000;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void PhaseSlowMotion();
    void PhaseGrading();
    void PhaseFrozen();
    void OnScreenDimClicked();
    Engine::Vec3 HouseCameraPosition() const;
    Engine::TweenHandle Own(Engine::TweenHandle h);
    void FadeOut(Engine::Ui::Group* group);

    bool _isPlaying = false;
    bool _played = false;  // this battle has been lost: a second Play after the return does nothing
    Phase _phase = Phase::Idle;
};

}  // namespace Commons
