/*
 * Maps a progress value to an eased one along a chosen curve, and converts curves to and from
 * their names. Evaluate settles both ends first, so the formulas only see values strictly between
 * 0 and 1; the back and elastic curves may still return results outside that range. Both name
 * functions use the enum value as the table index.
 */
#include "tween/Easing.h"

#include <array>
#include <cctype>
#include <cmath>

namespace Engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
    if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float Pow(float b, int e) {
    float r = 1;
    for (int i = 0; i < e; ++i) r *= b;
    return r;
}
float InPow(float t, int e) { return Pow(t, e); }
float OutPow(float t, int e) { return 1 - Pow(1 - t, e); }
// The factor 2^(e-1) brings the first half to 0.5 at the middle, where the second half starts.
// With e = 3, t = 0.25 gives 4 x 0.015625 = 0.0625, and t = 0.75 gives the mirrored 0.9375.
float InOutPow(float t, int e) {
    return t < 0.5f ? Pow(2.0f, e - 1) * Pow(t, e) : 1 - Pow(-2 * t + 2, e) / 2;
}

// The order must match the enum. A missing name still compiles: it leaves an empty entry at the
// end and shifts the names after the gap.
constexpr std::array<std::string_view, size_t(Ease::Count)> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
}  // namespace

float Evaluate(Ease ease, float t) {
    // NaN falls into the first branch too, so a broken time never produces a broken value.
    if (!(t > 0)) return 0;
    // Also keeps the circular curves' square roots from getting a negative argument.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        // Close to 0 this is still about 2^-10, so the exact 0 at the start comes from the check
        // above.
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        // Dips below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors it and reaches
        // about 1.088 there.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            }
            // u runs from -1 to 0 here, after 0 to 1 in the first half; both halves give 0.5 at
            // the middle.
            float u = 2 * t - 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::InElastic:
            // The swing repeats every 0.3 of t and doubles in strength every 0.1. The 10.75 shift
            // puts the sine at -1 for t = 1, so the curve arrives at 1.
            return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            float s = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
            return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : std::exp2(-20 * t + 10) * s / 2 + 1;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs OutBounce at double pace, the first one backwards. For t = 0.25 that
            // is (1 - 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Count: break;
    }
    return OutPow(t, 2);  // an out-of-range value behaves as the default easing
}

std::string_view EaseName(Ease ease) {
    size_t i = size_t(ease);
    // Names the same curve that Evaluate falls back to for an out-of-range value.
    return i < kNames.size() ? kNames[i] : std::string_view("OutQuad");
}

// Matches the whole name, ignoring case; when nothing matches, out keeps its value.
bool ParseEase(std::string_view name, Ease& out) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        std::string_view k = kNames[i];
        // Equal lengths keep both indexes in the loop below within bounds.
        if (k.size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < k.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(k[c])) ==
                   std::tolower(static_cast<unsigned char>(name[c]));
        if (same) {
            out = Ease(i);
            return true;
        }
    }
    return false;
}

}  // namespace Engine
