#pragma once
// The selection outline of a character: while on, every sprite and skeleton drawable at or below
// this node draws with the "fill-outline" shader, so it gets the outline (colour, width in reference pixels) and
// keeps its fill amount ("_FillColor" in its own overrides, the hit flash and breathing glow). Off
// gives each drawable its own material back.
#include <vector>

#include "core/Core.h"
#include "render/Material.h"

namespace Engine {

class SpriteDrawable;
class SkeletonDrawable;

class OutlineHighlight : public Component {
    BF_COMPONENT(OutlineHighlight)
public:
    OutlineHighlight() = default;
    OutlineHighlight(const OutlineHighlight& o) : Component(o), color(o.color), width(o.width) {}

    Color color = Color::White();
    float width = 5;

    void SetOn(bool on);
    bool IsOn() const { return _on; }
    // Writes the current colour and width again and picks up drawables added since it was switched
    // on; the fill needs no copying (it stays in each drawable's overrides).
    void Refresh();

    void OnDestroying() override { SetOn(false); }

private:
    struct Saved {
        Handle<Component> drawable;
        MaterialPtr material;
    };
    bool _on = false;
    std::vector<Saved> _saved;
    std::vector<SpriteDrawable*> _sprites;      // scratch of Refresh
    std::vector<SkeletonDrawable*> _skeletons;  // scratch of Refresh
};

}  // namespace Engine
