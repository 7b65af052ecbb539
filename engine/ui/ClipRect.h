#pragma once
// Clips its subtree to its own rectangle shrunk by per-side insets (left, bottom, right, top):
// a scissor when drawing, and a rejection of pointer hits outside it. Nested clips intersect.
#include "core/Core.h"

namespace Engine::Ui {

class ClipRect : public Component {
    BF_COMPONENT(ClipRect)
public:
    // x = left, y = bottom, z = right, w = top, in the rectangle's local units.
    Vec4 Insets() const { return _insets; }
    void SetInsets(Vec4 insets);
    // The clip area in the node's local space.
    Rect LocalClip() const;
    // Whether a world point lies inside the clip area.
    bool ContainsWorld(Vec3 worldPoint) const;
    // Screen-space (overlay pixels) axis-aligned bounds of the clip area, for the scissor.
    Rect WorldBounds() const;

private:
    Vec4 _insets{};
};

}  // namespace Engine::Ui
