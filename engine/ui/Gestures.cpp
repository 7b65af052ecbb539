/*
 * Holds one frame of wheel and pinch state in file-level variables, which Update overwrites and
 * the getters read. The first update with two touches only records their distance; later ones
 * compare against it.
 */
#include "ui/Gestures.h"

namespace Engine::Ui::Gestures {

namespace {
float g_wheel = 0;
bool g_pinching = false;
float g_lastDistance = 0;
float g_delta = 0;
float g_ratio = 1;
Vec2 g_centre;
}  // namespace

float Wheel() { return g_wheel; }
bool IsPinching() { return g_pinching; }
float PinchDelta() { return g_delta; }
float PinchRatio() { return g_ratio; }
Vec2 PinchCentre() { return g_centre; }

namespace Detail {
void Update(float wheel, int touchCount, Vec2 first, Vec2 second) {
    g_wheel = wheel;
    if (touchCount < 2) {
        g_pinching = false;
        g_delta = 0;
        g_ratio = 1;
        return;
    }
    const float d = Vec2::Distance(first, second);
    g_centre = (first + second) * 0.5f;
    if (!g_pinching) {
        g_pinching = true;
        g_delta = 0;
        g_ratio = 1;
    } else {
        g_delta = d - g_lastDistance;
        // Going from 200 to 250 pixels gives a delta of 50 and a ratio of 1.25; a zero previous
        // distance gives 1.
        g_ratio = g_lastDistance > 0 ? d / g_lastDistance : 1;
    }
    g_lastDistance = d;
}
void Reset() {
    g_wheel = 0;
    g_pinching = false;
    g_lastDistance = 0;
    g_delta = 0;
    g_ratio = 1;
    g_centre = {};
}
}  // namespace Detail

}  // namespace Engine::Ui::Gestures
