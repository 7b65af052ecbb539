/*
 * Shows and hides a panel by flying or fading it. PopupShow and PopupHide raise a start event and
 * start a routine, which waits a frame and then starts a tween; the end of the tween, or a missing
 * part to animate, leads to the matching completion method and event. Whether a panel is showing
 * is read from its group's alpha, not kept in a flag. Panels that close on Esc also share one list
 * ordered by last opening.
 */
#include "Core/UI/DynamicUI.h"

#include <stdexcept>
#include <vector>

#include "Commons/Sounds/SoundManager.h"
#include "Core/ToolKits/Extensions.h"
#include "core/Frame.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/UiTweens.h"

namespace Core::UI {

using Core::ToolKits::Extensions;

namespace {
// Popups that Esc may close, in the order they were last opened.
std::vector<Engine::Handle<DynamicUI>>& EscapeOrder() {
    static std::vector<Engine::Handle<DynamicUI>> order;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Registered once, on first use, so a frame reset does not leave handles from before it in
        // the list.
        Engine::Frame::AddResetHook([] { order.clear(); });
    }
    return order;
}
}  // namespace

// Drops handles whose panel is gone, then searches from the most recently opened. Hiding a panel
// does not take it off the list, so hidden ones and those on their way out are skipped here.
DynamicUI* DynamicUI::TopEscapable() {
    auto& order = EscapeOrder();
    std::erase_if(order, [](const Engine::Handle<DynamicUI>& h) { return !h.Get(); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        DynamicUI* ui = it->Get();
        if (ui->isShowing() && !ui->IsHiding()) return ui;
    }
    return nullptr;
}

// Fills in only what is still empty, so parts already assigned are kept and repeated calls do no
// harm.
void DynamicUI::FindParts() {
    if (!root) root = GetNode().Find<Engine::Ui::Group>();
    if (!_rootRT) _rootRT = GetNode().Find<Engine::Ui::Rectangle>();
}

void DynamicUI::OnCreate() {
    FindParts();
    ParkHidden();
}

void DynamicUI::ParkHidden() {
    FindParts();
    // Only a panel that flies in starts from posHidden; a fading one stays where it was laid out.
    if (displayMode == DynamicUIType::Fly)
        if (Engine::Ui::Rectangle* rect = _rootRT.Get()) rect->SetAnchoredPosition(posHidden);
}

// Skips the routine, the tween, the hide events and the sound.
void DynamicUI::HideAtOnce() {
    if (isShowing()) Extensions::SetCanvasActive(root.Get(), false);
}

bool DynamicUI::isShowing() const {
    const Engine::Ui::Group* group = root.Get();
    return group && group->Alpha() > 0;
}

// A hide has two phases, the routine waiting for its frame and then the tween, and either one
// counts.
bool DynamicUI::IsHiding() const { return _hideRoutine.IsRunning() || _hideTween.IsPlaying(); }

void DynamicUI::Play(const Commons::Sounds::SoundGroup& group) {
    if (group.audios.empty()) return;
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(group, true);
}

void DynamicUI::PopupShow(float duration) {
    // A show while a hide is still running wins: the hide is dropped and the panel comes back
    // from where it is. Otherwise a caller that already acted on the show (subscribed, selected)
    // would be left with nothing on screen.
    const bool interruptsHide = IsHiding();
    if (interruptsHide) {
        // Both phases are stopped, or the old hide would still finish and switch the panel off
        // after the new show.
        Engine::StopRoutine(_hideRoutine);
        _hideTween.Kill();
    } else if (isShowing()) {
        return;
    }
    if (!GetNode().ActiveFlag()) GetNode().Activate(true);
    if (closesOnEscape) {
        auto& order = EscapeOrder();
        // Taking out the old entry first moves a reopened panel to the top: with A, B in the list,
        // opening A again gives B, A.
        std::erase_if(order, [this](const Engine::Handle<DynamicUI>& h) { return !h.Get() || h.Get() == this; });
        order.emplace_back(this);
    }
    OnShowStart.Raise();
    // Zero, negative and NaN durations all fall back to the panel's own setting.
    if (!(duration > 0)) duration = displayDuration;
    switch (displayMode) {
        case DynamicUIType::Fly: _showRoutine = StartRoutine(FlyIn(duration, interruptsHide)); break;
        case DynamicUIType::Fade: _showRoutine = StartRoutine(FadeIn(duration, interruptsHide)); break;
        default: throw std::out_of_range("displayMode");
    }
    Play(showStartSound);
}

void DynamicUI::PopupHide(float duration) {
    if (!isShowing()) return;
    if (!GetNode().ActiveFlag()) GetNode().Activate(true);
    OnHideStart.Raise();
    if (!(duration > 0)) duration = hideDuration;
    // Chosen apart from displayMode, so a panel may fly in and fade out.
    switch (hideMode) {
        case DynamicUIType::Fly: _hideRoutine = StartRoutine(FlyOut(duration)); break;
        case DynamicUIType::Fade: _hideRoutine = StartRoutine(FadeOut(duration)); break;
        default: throw std::out_of_range("hideMode");
    }
    Play(hideSound);
}

Engine::Routine DynamicUI::FlyIn(float duration, bool fromCurrent) {
    co_await Engine::NextFrame();
    Engine::Ui::Rectangle* rect = _rootRT.Get();
    // Placed before the group becomes visible, so the panel does not flash at its old position.
    // After an interrupted hide it flies on from where it is.
    if (rect && !fromCurrent) rect->SetAnchoredPosition(posHidden);
    Extensions::SetCanvasActive(root.Get(), true);
    if (!rect) {
        OnDisplayAnimationComplete();
        co_return;
    }
    // The panel may be destroyed before the tween ends, so the callback holds a handle and checks
    // it instead of capturing this.
    Engine::Handle<DynamicUI> self(this);
    _showTween = Engine::Ui::Tween::AnchoredPosition(rect, posDisplay, duration)
                     .Ease(easeIn)
                     .Unscaled()
                     .OnDone([self] {
                         if (DynamicUI* ui = self.Get()) ui->OnDisplayAnimationComplete();
                     });
}

Engine::Routine DynamicUI::FadeIn(float duration, bool fromCurrent) {
    co_await Engine::NextFrame();
    Engine::Ui::Group* group = root.Get();
    if (group) {
        // Input is accepted from the start of the fade, not from its end.
        group->SetInteractive(true);
        group->SetBlocksPointer(true);
        // A hide interrupted at alpha 0.4 continues from 0.4 up to 1 instead of blinking out
        // first.
        if (!fromCurrent) group->SetAlpha(0);
    }
    if (!group) {
        OnDisplayAnimationComplete();
        co_return;
    }
    Engine::Handle<DynamicUI> self(this);
    _showTween = Engine::Ui::Tween::Alpha(group, 1.0f, duration).Unscaled().OnDone([self] {
        if (DynamicUI* ui = self.Get()) ui->OnDisplayAnimationComplete();
    });
}

Engine::Routine DynamicUI::FlyOut(float duration) {
    co_await Engine::NextFrame();
    // Copied once, so the tween's target and the final placement agree even if posHidden changes
    // during the flight. The group keeps its alpha and input until the panel has landed.
    const Engine::Vec2 end = posHidden;
    if (!_rootRT) {
        OnHideAnimationComplete(end);
        co_return;
    }
    Engine::Handle<DynamicUI> self(this);
    _hideTween = Engine::Ui::Tween::AnchoredPosition(_rootRT.Get(), end, duration)
                     .Ease(easeOut)
                     .Unscaled()
                     .OnDone([self, end] {
                         if (DynamicUI* ui = self.Get()) ui->OnHideAnimationComplete(end);
                     });
}

Engine::Routine DynamicUI::FadeOut(float duration) {
    co_await Engine::NextFrame();
    if (!root) {
        // A fade moves nothing; (0, 0) tells the completion method to leave the position alone.
        OnHideAnimationComplete({0, 0});
        co_return;
    }
    Engine::Handle<DynamicUI> self(this);
    _hideTween = Engine::Ui::Tween::Alpha(root.Get(), 0.0f, duration).Unscaled().OnDone([self] {
        if (DynamicUI* ui = self.Get()) ui->OnHideAnimationComplete({0, 0});
    });
}

void DynamicUI::OnDisplayAnimationComplete() { OnShowComplete.Raise(); }

void DynamicUI::OnHideAnimationComplete(Engine::Vec2 endPosition) {
    // Switched off before OnHideComplete is raised, so listeners already find isShowing() false.
    Extensions::SetCanvasActive(root.Get(), false);
    // An end position shorter than 0.00001 counts as no position, which is how the (0, 0) from a
    // fade is recognised.
    if (endPosition.SqrLength() >= 1e-10f)
        if (Engine::Ui::Rectangle* rect = _rootRT.Get()) rect->SetAnchoredPosition(endPosition);
    OnHideComplete.Raise();
}

}  // namespace Core::UI
