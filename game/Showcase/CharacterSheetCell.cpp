/*
 * Keeps one animation of a skeleton on show by replaying it. Start and OnActivate both lead to
 * Restart, which chooses the track and the period from the mode. Update then counts that period
 * for the replaying modes and starts the animation again, while a looping cell needs no timer.
 */
#include "Showcase/CharacterSheetCell.h"

#include <algorithm>

#include "time/Time.h"

namespace Showcase {

using namespace Engine;

CharacterSheetCell::Mode CharacterSheetCell::ModeFor(const std::string& name) {
    if (name == "default/mixed_hit") return Mode::Overlay;
    // The slash in "/start" ties the match to the beginning of a path segment, so a name such as
    // "restart" would still loop.
    for (const char* once : {"death", "prepare", "/start", "complete", "shapeshift", "get_up"})
        if (name.find(once) != std::string::npos) return Mode::Once;
    return Mode::Loop;
}

// Fields are set after the component is added, so the first play waits for Start.
void CharacterSheetCell::Start() {
    _started = true;
    Restart();
}

void CharacterSheetCell::OnActivate() {
    if (_started) Restart();
}

void CharacterSheetCell::Restart() {
    Skeleton* s = skeleton.Get();
    if (!s || !s->Data()) return;
    const Animation* a = s->Data()->FindAnimation(animation);
    // The 0.1 floor keeps a near-zero length from shrinking the period to the hold alone: 0.02 s
    // with a hold of 1 gives 1.1 s.
    const float length = a ? std::max(a->duration, 0.1f) : 1.0f;
    _timer = 0;
    _period = length + hold;
    switch (mode) {
        case Mode::Loop: s->Play(0, animation, true); break;
        case Mode::Once: s->ResetPose(); s->Play(0, animation, false); break;
        case Mode::Overlay:
            if (!base.empty() && s->Data()->FindAnimation(base)) s->Play(0, base, true);
            s->Play(1, animation, false);
            s->FadeOutTrack(1, 0.15f, length);
            break;
    }
}

void CharacterSheetCell::Update() {
    if (mode == Mode::Loop) return;
    _timer += Time::Dt();
    if (_timer < _period) return;
    Skeleton* s = skeleton.Get();
    if (!s) return;
    _timer = 0;
    if (mode == Mode::Once) {
        s->ResetPose();
        s->Play(0, animation, false);
    } else {
        s->Play(1, animation, false);
        const Animation* a = s->Data() ? s->Data()->FindAnimation(animation) : nullptr;
        s->FadeOutTrack(1, 0.15f, a ? a->duration : 0.f);
    }
}

}  // namespace Showcase
