#pragma once
// Entry points of the interface system that are not tied to one widget: coordinate conversion,
// forced rebuilds and the per-frame work it registers with the frame loop.
#include "core/Math.h"

namespace Engine::Ui {

class Rectangle;
class Canvas;

// Converts a screen point (pixels, bottom-left origin) into `rect`'s local space. Overlay canvases
// map screen pixels straight to world space; world-space canvases go through the main camera.
// False (and `out` untouched) when the rectangle is outside a canvas, its transform cannot be
// inverted, or a world canvas has no camera.
bool ScreenToLocal(const Rectangle& rect, Vec2 screenPoint, Vec2* out);
// The world point under a screen point on the plane of `canvas`.
bool ScreenToWorldOnCanvas(const Canvas& canvas, Vec2 screenPoint, Vec3* out);

// Re-reads the screen size, places every rectangle, runs every layout and rebuilds every mesh now
// rather than at the next layout phase.
void RebuildAll();

// Drawable size used by overlay canvases.
Vec2 ScreenSize();

// Interface drawing uses this draw-layer name for world-space canvases unless a canvas says
// otherwise.
inline constexpr const char* kDefaultWorldCanvasLayer = "UI";

namespace Detail {
void MarkLayoutDirty();
// Registers the pointer, layout and render phase hooks once.
void EnsureHooks();
// Registers only the pointer dispatch (and its teardown and reset) once. The frame loop calls it
// before its first frame: world colliders take pointer events, and the wheel and pinch are read,
// in a scene that has no canvas at all.
void EnsurePointerHooks();
// Runs the layout work for every canvas (the layout phase body).
void LayoutPhase();
}  // namespace Detail

}  // namespace Engine::Ui
