#pragma once
// Easing functions: map normalised time t in [0, 1] to progress. Built-in easings return exactly 0
// at t <= 0 and exactly 1 at t >= 1, so a finished tween always lands on its end value; Back and
// Elastic overshoot in between. Authored curves (a callable) are used as given, end points included.
#include <cstdint>
#include <functional>
#include <string_view>

namespace Engine {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Count
};

// The one default wherever an easing is left open.
constexpr Ease kDefaultEase = Ease::OutQuad;

// An authored easing curve: normalised time in, progress out.
using Curve = std::function<float(float)>;

float Evaluate(Ease ease, float t);
std::string_view EaseName(Ease ease);
// Data files name easings as "OutQuad", "inOutSine", ... (case-insensitive). Unknown names return
// false and leave `out` untouched, so the caller can log the file and field and keep its default.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace Engine
