#pragma once
// The little punch of a counter when something is gained. One tween per counter, restarted when
// gains come quicker than it lasts, so bumps never stack into a growing counter.
#include "core/Core.h"
#include "tween/Tween.h"

namespace UI::Counter {

class CounterBump {
public:
    static constexpr float Amplitude = 0.07f;
    static constexpr float Duration = 0.3f;

    static void Punch(Engine::Node& node, Engine::TweenHandle& tween) {
        if (tween.IsPlaying()) {
            tween.Restart();
            return;
        }
        tween.Kill();
        tween = Engine::Tweens::Bump(&node, Amplitude, Duration, 1, 1).Keep();
    }
};

}  // namespace UI::Counter
