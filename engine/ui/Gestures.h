#pragma once
// Wheel and two-finger pinch, read by game code (the map camera) once per frame. Updated in the
// pointer phase from the input snapshot.
#include "core/Math.h"

namespace Engine::Ui::Gestures {

// This frame's wheel amount (positive = away from the user).
float Wheel();
// True while two touches are down; the pinch uses the first two in contact order.
bool IsPinching();
// Change of the distance between the two fingers since the previous frame, in pixels (0 on the
// frame the pinch begins), and the ratio of the distances (1 when not pinching).
float PinchDelta();
float PinchRatio();
Vec2 PinchCentre();

namespace Detail {
// Feeds one frame: the wheel and the positions of the first two touches (count 0..2).
void Update(float wheel, int touchCount, Vec2 first, Vec2 second);
void Reset();
}  // namespace Detail

}  // namespace Engine::Ui::Gestures
