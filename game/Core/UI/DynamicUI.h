#pragma once
// The base of every popup and panel of the interface. It shows and hides its panel by flying it
// between two anchored positions or by fading it, plays an optional sound as each starts, and
// tells listeners when showing and hiding start and complete. A hidden panel is never
// deactivated, only made transparent and deaf to the pointer, so its children keep their state.
//
// The animations run on unscaled time: the settings and the card guide pause the game and must
// still open and close while the time scale is 0.
#include "Commons/Sounds/SoundGroup.h"
#include "core/Core.h"
#include "events/Event.h"
#include "routines/Routine.h"
#include "tween/Easing.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Group;
class Rectangle;
}  // namespace Engine::Ui

namespace Core::UI {

enum class DynamicUIType : int { Fly = 0, Fade = 1 };

class DynamicUI : public Engine::Component {
    BF_COMPONENT(DynamicUI)
public:
    // ---- set per panel by the scene ----
    DynamicUIType displayMode = DynamicUIType::Fly;
    Engine::Vec2 posDisplay{};                    // anchored position when shown (fly)
    Engine::Ease easeIn = Engine::Ease::OutBack;
    float displayDuration = 0.3f;                 // when the caller gives none
    DynamicUIType hideMode = DynamicUIType::Fly;
    Engine::Vec2 posHidden{};                     // anchored position when hidden (fly)
    Engine::Ease easeOut = Engine::Ease::InBack;
    float hideDuration = 0.3f;
    Commons::Sounds::SoundGroup showStartSound;
    Commons::Sounds::SoundGroup hideSound;

    // The panel's group (opacity, pointer blocking, interactable) and its own rectangle; found on
    // creation when the scene left them unset.
    Engine::Ref<Engine::Ui::Group> root;
    Engine::Ref<Engine::Ui::Rectangle> _rootRT;

    Engine::Event<> OnShowComplete, OnHideComplete, OnShowStart, OnHideStart;

    // A popup the player opened on top of the game (settings, guide, details): Esc closes the
    // one opened last. Panels that always stay (hand, counters) and the statement, which must be
    // answered, leave it off.
    bool closesOnEscape = false;
    // The last-opened such popup that is still shown and not already hiding, or null.
    static DynamicUI* TopEscapable();

    // Shown or showing: the group's opacity is above 0.
    bool isShowing() const;
    // A hide animation is under way (its wait or its tween).
    bool IsHiding() const;
    bool IsDisplayFlyInMode() const { return displayMode == DynamicUIType::Fly; }
    bool IsHideFlyInMode() const { return hideMode == DynamicUIType::Fly; }

    // A duration of 0 or less means the panel's configured one. An unknown mode is
    // std::out_of_range("displayMode" / "hideMode").
    virtual void PopupShow(float duration = 0);
    virtual void PopupHide(float duration = 0);

    // Completion steps, called by the animations.
    void OnDisplayAnimationComplete();
    void OnHideAnimationComplete(Engine::Vec2 endPosition);

    // The creation step: finds the group and the rectangle and parks a fly panel at posHidden.
    // Builders that set the positions after adding the component call ParkHidden() again.
    void OnCreate() override;
    void ParkHidden();

protected:
    // Derived popups that start hidden call this before their first frame.
    void HideAtOnce();

private:
    Engine::Routine FlyIn(float duration, bool fromCurrent);
    Engine::Routine FadeIn(float duration, bool fromCurrent);
    Engine::Routine FlyOut(float duration);
    Engine::Routine FadeOut(float duration);
    void FindParts();
    void Play(const Commons::Sounds::SoundGroup& group);

    Engine::RoutineHandle _showRoutine, _hideRoutine;
    Engine::TweenHandle _showTween, _hideTween;
};

}  // namespace Core::UI
