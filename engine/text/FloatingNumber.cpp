/*
 * Shows rising, fading numbers by reusing copies of a template node. Spawn, called on the
 * template, takes a finished copy from the pool or clones a new one, resets it and starts it. The
 * copy then counts its own time in Update, and Finish hands it back to the template it came from.
 */
#include "text/FloatingNumber.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "text/TextDrawable.h"
#include "time/Time.h"
#include "tween/Easing.h"

namespace Engine {

// A copy belongs to nobody's pool until Spawn hands it its template.
FloatingNumber::FloatingNumber(const FloatingNumber& o)
    : Component(o), leftText(o.leftText), leftTextEnabled(o.leftTextEnabled), color(o.color),
      riseHeight(o.riseHeight), duration(o.duration), fadeTime(o.fadeTime) {}

FloatingNumber* FloatingNumber::Spawn(Vec3 worldPos, double value, Color c, std::string_view left) {
    Node* node = nullptr;
    // Pooled nodes that have since been destroyed are dropped here, so a clone is made only when
    // no usable copy is left.
    while (!_pool.empty() && !node) {
        node = _pool.back().Get();
        _pool.pop_back();
    }
    if (!node) {
        Handle<Node> copy = Clone(GetNode(), nullptr, GetNode().Name());
        node = copy.Get();
        if (!node) return nullptr;
    }
    auto* fn = node->Find<FloatingNumber>();
    fn->_origin = Handle<FloatingNumber>(this);
    fn->color = c;
    fn->leftText.assign(left);  // into the pooled copy's buffer, not a new one per number
    fn->leftTextEnabled = !left.empty();
    fn->_start = worldPos;
    fn->_elapsed = 0;
    fn->_running = true;
    node->SetPosition(worldPos);
    node->Activate(true);
    fn->Show(value);
    _live.push_back(Handle<Node>(node));
    return fn;
}

int FloatingNumber::LiveCount() const {
    return int(std::count_if(_live.begin(), _live.end(), [](const Handle<Node>& h) { return bool(h); }));
}

void FloatingNumber::Show(double value) {
    // Written into the copy's own strings: a busy board shows hundreds of numbers a second.
    char digits[64];
    // Whole values go through an integer, so 12.0 shows as "12" and 2.5 stays "2.5". The finite
    // and 1e15 tests keep the cast within the range of long long.
    const auto end = std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15
                         ? fmt::format_to_n(digits, sizeof digits, "{}", static_cast<long long>(value)).out
                         : fmt::format_to_n(digits, sizeof digits, "{}", value).out;
    const std::string_view number(digits, size_t(std::min<std::ptrdiff_t>(end - digits, sizeof digits)));
    if (leftTextEnabled) {
        _shown.assign(leftText);
        _shown.append(number);
    } else {
        _shown.assign(number);
    }
    auto* text = GetNode().Find<TextDrawable>();
    // Only a copy without its own text gets this layer and order; one that came with the template
    // keeps its settings.
    if (!text) {
        text = GetNode().Add<TextDrawable>();
        text->SetLayer("Foreground");
        text->order = 100;
    }
    text->SetText(_shown);
    text->Style().color = color;
    text->alpha = 1;
}

void FloatingNumber::Update() {
    // Spawn sets this flag on the copy, so the template itself does not rise.
    if (!_running) return;
    _elapsed += Time::Dt();
    // A duration of zero or less gives t = 1, which ends the copy on its first update without a
    // division by zero.
    const float d = duration > 0 ? duration : 0.0f;
    const float t = d > 0 ? std::min(_elapsed / d, 1.0f) : 1.0f;
    GetNode().SetPosition(_start + Vec3{0, riseHeight * Evaluate(Ease::OutQuad, t), 0});
    if (auto* text = GetNode().Find<TextDrawable>()) {
        // With duration 0.8 and fadeTime 0.3 the fade starts at 0.5 s, and at 0.65 s alpha is 0.5.
        const float fadeStart = d - std::max(fadeTime, 0.0f);
        text->alpha = _elapsed <= fadeStart ? 1.0f
                                             : std::clamp(1.0f - (_elapsed - fadeStart) / std::max(fadeTime, 1e-6f), 0.f, 1.f);
    }
    if (t >= 1) Finish();
}

void FloatingNumber::Finish() {
    _running = false;
    GetNode().Activate(false);
    FloatingNumber* origin = _origin.Get();
    if (!origin) {  // the template is gone (scene change): nobody to return to
        Destroy(&GetNode());
        return;
    }
    Handle<Node> self(&GetNode());
    auto& live = origin->_live;
    live.erase(std::remove(live.begin(), live.end(), self), live.end());
    origin->_pool.push_back(self);
}

}  // namespace Engine
