#pragma once
// An on/off widget. A click flips it; inside a ToggleSet it only turns on (the set keeps exactly
// one on). OnChanged fires only when the value really changes. Subclasses react in
// OnValueChanged (a switch that slides its knob, for example).
#include "events/Event.h"
#include "ui/Selectable.h"

namespace Engine::Ui {

class ToggleSet;

class Toggle : public Selectable {
    BF_COMPONENT(Toggle)
public:
    bool IsOn() const { return _isOn; }
    void SetOn(bool on);                 // notifies on change
    void SetOnWithoutNotify(bool on);    // visuals follow, no event
    // The graphic shown while on (a check mark); its alpha goes 1 / 0.
    void SetCheckGraphic(Graphic* g);
    Graphic* CheckGraphic() const { return _check.Get(); }
    void SetSet(ToggleSet* set);
    ToggleSet* Set() const { return _set.Get(); }

    Event<bool> OnChanged;

    void OnCreate() override;

protected:
    uint32_t ExtraPointerKinds() const override { return PointerBit(PointerKind::Click); }
    void OnPointerEvent(const PointerEvent& e) override;
    virtual void OnValueChanged(bool) {}

private:
    friend class ToggleSet;
    void Assign(bool on, bool notify);
    void RefreshCheck();
    bool _isOn = false;
    Ref<Graphic> _check;
    Ref<ToggleSet> _set;
};

class ToggleSet : public Component {
    BF_COMPONENT(ToggleSet)
public:
    // When false (the default), one toggle is always on and clicking it again keeps it on.
    bool AllowAllOff() const { return _allowAllOff; }
    void SetAllowAllOff(bool b) { _allowAllOff = b; }
    // Members in hierarchy (child) order below this node; members elsewhere come after.
    void Members(std::vector<Toggle*>& out) const;
    Toggle* ActiveToggle() const;
    // Makes the set consistent: at most one on, and (unless all may be off) the first member in
    // child order on when none is.
    void Normalize();

    // Raised with the toggle that turned on.
    Event<Toggle*> OnChanged;

    void Start() override { Normalize(); }

private:
    friend class Toggle;
    void TurnedOn(Toggle* t);
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    bool _allowAllOff = false;
    std::vector<Handle<Toggle>> _members;
};

}  // namespace Engine::Ui
