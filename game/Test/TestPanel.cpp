#include "Test/TestPanel.h"

#include <algorithm>

#include "Core/Interaction.h"
#include "Core/ToolKits/Extensions.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "ui/ClipRect.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Ui.h"
#include "ui/UiTweens.h"

namespace Test {

using Core::ToolKits::Extensions;

namespace {

// The part of the panel that must stay on screen after a drag: its title corner.
Engine::Vec2 TitleCornerSize() {
    return {-TestPanel::CollapsedInsets.z, -TestPanel::CollapsedInsets.y};  // grown by the panel's size
}

}  // namespace

bool TestPanel::IsOpen() const {
    const Engine::Ui::Group* body = panelGroup.Get();
    return body && body->Alpha() > 0;
}

void TestPanel::OnClick() {
    Engine::Ui::ClipRect* mask = rectMask.Get();
    Engine::Ui::Group* body = panelGroup.Get();
    if (!mask || !body) return;
    _tween.Kill();
    Engine::Handle<Engine::Ui::Group> bodyHandle(body);
    if (IsOpen()) {
        // Collapse; the body stops taking clicks once it is out of sight.
        _tween = Engine::Ui::Tween::Insets(mask, CollapsedInsets, animationDuration)
                     .Ease(Engine::Ease::OutQuad)
                     .Unscaled()
                     .OnDone([bodyHandle] { Extensions::SetCanvasActive(bodyHandle.Get(), false); });
    } else {
        Extensions::SetCanvasActive(body, true);
        _tween = Engine::Ui::Tween::Insets(mask, OpenInsets, animationDuration).Ease(Engine::Ease::OutQuad).Unscaled();
    }
    _tween.Owner(this);
}

void TestPanel::CollapseNow() {
    _tween.Kill();
    if (Engine::Ui::ClipRect* mask = rectMask.Get()) mask->SetInsets(CollapsedInsets);
    Extensions::SetCanvasActive(panelGroup.Get(), false);
}

void TestPanel::SetShown(bool shown) { Extensions::SetCanvasActive(rootGroup.Get(), shown); }

bool TestPanel::IsShown() const {
    const Engine::Ui::Group* root = rootGroup.Get();
    return !root || root->Alpha() > 0;
}

void TestPanel::OnPointer(const Engine::PointerEvent& e) {
    // A drag begins once the pointer has gone past the threshold: the offset is taken where the
    // press began, so the panel keeps under the same point of the title.
    if (e.kind == Engine::PointerKind::DragBegin) {
        OnBeginDrag(e.pressPosition);
        OnDrag(e.position);
    } else if (e.kind == Engine::PointerKind::Drag) {
        OnDrag(e.position);
    }
}

// Offsets and positions are taken in the parent's own units, the space the panel is placed in,
// so a drag follows the pointer at any interface scale.
void TestPanel::OnBeginDrag(Engine::Vec2 screenPoint) {
    Engine::Ui::Rectangle* target = moveTarget.Get();
    Engine::Ui::Rectangle* parent = target ? target->ParentRect() : nullptr;
    Engine::Vec2 local;
    if (!parent || !Engine::Ui::ScreenToLocal(*parent, screenPoint, &local)) return;
    _dragOffset = Engine::Vec3{local - target->AnchoredPosition(), 0};
}

void TestPanel::OnDrag(Engine::Vec2 screenPoint) {
    Engine::Ui::Rectangle* target = moveTarget.Get();
    Engine::Ui::Rectangle* parent = target ? target->ParentRect() : nullptr;
    Engine::Vec2 local;
    if (!parent || !Engine::Ui::ScreenToLocal(*parent, screenPoint, &local)) return;
    Engine::Vec2 position = local - _dragOffset.xy();
    // The title corner stays on screen, or the panel could never be brought back.
    const Engine::Vec2 half = parent->Size() * 0.5f;
    const Engine::Vec2 title = target->Size() + TitleCornerSize();
    const Engine::Vec2 pivot = target->Pivot();
    const Engine::Vec2 anchorRef{(target->AnchorMin().x - 0.5f) * parent->Width(),
                                 (target->AnchorMin().y - 0.5f) * parent->Height()};
    // The title's top-left corner relative to the parent's centre.
    const float left = anchorRef.x + position.x - pivot.x * target->Width();
    const float top = anchorRef.y + position.y + (1 - pivot.y) * target->Height();
    const float clampedLeft = std::clamp(left, -half.x, std::max(-half.x, half.x - title.x));
    const float clampedTop = std::clamp(top, std::min(half.y, -half.y + title.y), half.y);
    position.x += clampedLeft - left;
    position.y += clampedTop - top;
    target->SetAnchoredPosition(position);
}

void TestPanel::Start() {
    // Phones (and a phone's browser, which reports a desktop family) have no key: the title
    // corner is always there and opens the panel.
    if (Core::Interaction::IsMobilePlatform() || Engine::Platform::HasTouch()) {
        CollapseNow();
        SetShown(true);
    } else {
        SetShown(false);
    }
}

void TestPanel::Update() {
    if (Engine::Input::KeyPressed(Engine::Key::Backquote)) SetShown(!IsShown());
}

}  // namespace Test
