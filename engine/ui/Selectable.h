#pragma once
// Shared behaviour of the clickable widgets: the interactive switch, hover and press state, and
// the colour-tint transition (faded over unscaled time, so it runs while the game is paused).
#include "core/Core.h"
#include "ui/Graphic.h"
#include "ui/Pointer.h"

namespace Engine::Ui {

class Graphic;

enum class Transition { None = 0, ColorTint = 1 };

struct ColorTint {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color selected{0.96f, 0.96f, 0.96f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float multiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public Component, public PointerReceiver {
public:
    bool Interactive() const { return _interactive; }
    void SetInteractive(bool on);
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition t);
    const ColorTint& Tint() const { return _tint; }
    void SetTint(const ColorTint& tint);
    // The graphic tinted by the transition; defaults to the graphic on this node.
    void SetTargetGraphic(Graphic* g);
    Graphic* TargetGraphic() const;
    bool IsSelected() const { return _selected; }
    void SetSelected(bool s);
    bool IsHovered() const { return _hovered; }
    bool IsPressed() const { return _pressed; }

    uint32_t PointerKinds() const override;
    bool AcceptsPointer() const override { return _interactive; }
    void OnPointer(const PointerEvent& e) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void Update() override;

    // The tint colour the transition is heading for in the current state.
    Color TargetTint() const;
    Color CurrentTint() const { return _current; }

protected:
    Selectable() = default;
    // Extra kinds a subclass wants beyond enter, exit, down and up.
    virtual uint32_t ExtraPointerKinds() const { return 0; }
    virtual void OnPointerEvent(const PointerEvent&) {}
    void RefreshTint(bool instant);

private:
    bool _interactive = true;
    Transition _transition = Transition::ColorTint;
    ColorTint _tint;
    Ref<Graphic> _target;
    bool _selected = false;
    bool _hovered = false;
    bool _pressed = false;
    Color _from{1, 1, 1, 1}, _current{1, 1, 1, 1}, _to{1, 1, 1, 1};
    float _fadeElapsed = 0, _fadeDuration = 0;
};

}  // namespace Engine::Ui
