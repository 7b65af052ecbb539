#pragma once
// The pointer system's links to the rest of the engine: the main camera (world-space canvases)
// and the physics colliders.
#include <vector>

#include "core/Math.h"
#include "ui/Pointer.h"

namespace Engine::Ui::Pointer::Detail {
// Screen point to world x/y through the main camera; false without a camera.
bool ScreenToWorld(Vec2 screen, Vec2* out);
// Appends every enabled collider on an active node under the screen point.
void AppendColliderHits(Vec2 screen, std::vector<Hit>& out);
void CancelUnseen();
void MarkUnseen();
}  // namespace Engine::Ui::Pointer::Detail
