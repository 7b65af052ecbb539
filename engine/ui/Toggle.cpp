/*
 * Keeps an on/off value and, through a set, switches off the other members when one turns on. Code
 * and clicks both go through Assign, which tells the set before raising its own events. The set
 * then calls Assign(false) on the others, and since turning off does not report back to the set,
 * the exchange ends there.
 */
#include "ui/Toggle.h"

#include <algorithm>

#include "ui/Graphic.h"

namespace Engine::Ui {

void Toggle::OnCreate() {
    if (ToggleSet* s = _set.Get()) s->Register(this);
    RefreshCheck();
}

void Toggle::SetCheckGraphic(Graphic* g) {
    _check = Ref<Graphic>(g);
    RefreshCheck();
}

void Toggle::SetSet(ToggleSet* set) {
    if (ToggleSet* old = _set.Get(); old && old != set) old->Unregister(this);
    // Stored before TurnedOn runs, because Members accepts a toggle only if its Set() is this set.
    // A toggle that joins while on switches the others off.
    _set = Ref<ToggleSet>(set);
    if (set) {
        set->Register(this);
        if (_isOn) set->TurnedOn(this);
    }
}

void Toggle::SetOn(bool on) { Assign(on, true); }
void Toggle::SetOnWithoutNotify(bool on) { Assign(on, false); }

void Toggle::Assign(bool on, bool notify) {
    if (_isOn == on) return;
    _isOn = on;
    if (on)
        if (ToggleSet* s = _set.Get()) s->TurnedOn(this);
    RefreshCheck();
    if (!notify) return;
    OnValueChanged(on);
    OnChanged.Raise(on);
}

void Toggle::RefreshCheck() {
    if (Graphic* g = _check.Get()) g->SetAlpha(_isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerEvent(const PointerEvent& e) {
    if (e.kind != PointerKind::Click) return;
    ToggleSet* s = _set.Get();
    // Applies to clicks; SetOn(false) from code does not pass through this test.
    if (s && _isOn && !s->AllowAllOff()) return;  // the set keeps one on
    Assign(!_isOn, true);
}

// ---- ToggleSet ----------------------------------------------------------------------------------

void ToggleSet::Register(Toggle* t) {
    for (auto& h : _members)
        if (h.Get() == t) return;
    _members.emplace_back(t);
}

void ToggleSet::Unregister(Toggle* t) {
    _members.erase(std::remove_if(_members.begin(), _members.end(),
                                  [&](const Handle<Toggle>& h) { return !h || h.Get() == t; }),
                   _members.end());
}

// Membership is decided by Set(), so toggles below this node that belong to another set are left
// out.
void ToggleSet::Members(std::vector<Toggle*>& out) const {
    out.clear();
    std::vector<Toggle*> below;
    GetNode().FindAllBelow<Toggle>(below, true);
    for (Toggle* t : below)
        if (t->Set() == this) out.push_back(t);
    for (auto& h : _members)
        if (Toggle* t = h.Get(); t && t->Set() == this && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
}

Toggle* ToggleSet::ActiveToggle() const {
    std::vector<Toggle*> members;
    Members(members);
    for (Toggle* t : members)
        if (t->IsOn()) return t;
    return nullptr;
}

void ToggleSet::TurnedOn(Toggle* on) {
    std::vector<Toggle*> members;
    Members(members);
    for (Toggle* t : members)
        if (t != on && t->IsOn()) t->Assign(false, true);
    OnChanged.Raise(on);
}

// With A off and B and C on, B stays and C is switched off; with none on, A turns on unless all
// may be off.
void ToggleSet::Normalize() {
    std::vector<Toggle*> members;
    Members(members);
    Toggle* first = nullptr;
    for (Toggle* t : members) {
        if (!t->IsOn()) continue;
        if (!first) first = t;
        else t->Assign(false, true);
    }
    if (!first && !_allowAllOff && !members.empty()) members.front()->Assign(true, true);
}

}  // namespace Engine::Ui
