#pragma once
// The developer test panel's frame: its title corner collapses and expands the body with a short
// animation of the clip's insets, and dragging the title moves the whole panel over the battle.
// On desktop the panel is hidden until its key (`) shows it, and the key hides it again; on touch
// screens its title corner is always there, collapsed at first, and a tap on it opens the body.
#include "core/Core.h"
#include "tween/Tween.h"
#include "ui/Pointer.h"

namespace Engine::Ui {
class ClipRect;
class Group;
class Rectangle;
class Text;
}  // namespace Engine::Ui

namespace Test {

class TestPanel : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(TestPanel)
public:
    // The clip insets (left, bottom, right, top) of the collapsed panel: only the title corner
    // stays visible.
    static constexpr Engine::Vec4 CollapsedInsets{0, 540, 160, 0};
    static constexpr Engine::Vec4 OpenInsets{0, 0, 0, 0};

    // ---- authored ----
    Engine::Ref<Engine::Ui::Rectangle> moveTarget;  // moved by a drag of the title
    Engine::Ref<Engine::Ui::Text> titleText;
    Engine::Ref<Engine::Ui::ClipRect> rectMask;     // its insets collapse the panel
    Engine::Ref<Engine::Ui::Group> panelGroup;      // the body; its opacity tells whether it is open
    // The whole panel, title included: hidden on desktop until the key shows it.
    Engine::Ref<Engine::Ui::Group> rootGroup;
    float animationDuration = 0.1f;

    // The title corner's click: collapse an open panel, open a collapsed one.
    void OnClick();
    bool IsOpen() const;
    bool IsAnimating() const { return _tween.IsLive(); }

    // Desktop: the key shows and hides the whole panel (its actions keep running while hidden).
    void SetShown(bool shown);
    bool IsShown() const;
    // Collapsed without an animation (how a phone first shows it).
    void CollapseNow();

    uint32_t PointerKinds() const override {
        return Engine::PointerBit(Engine::PointerKind::DragBegin) | Engine::PointerBit(Engine::PointerKind::Drag);
    }
    void OnPointer(const Engine::PointerEvent& e) override;
    void OnBeginDrag(Engine::Vec2 screenPoint);
    void OnDrag(Engine::Vec2 screenPoint);

    void Start() override;
    void Update() override;

private:
    Engine::TweenHandle _tween;
    Engine::Vec3 _dragOffset{};
};

}  // namespace Test
