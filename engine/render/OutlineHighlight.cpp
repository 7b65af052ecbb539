/*
 * Swaps drawables to one shared outline material and back, remembering each original material in
 * _saved. SetOn drives both directions, while Refresh does the applying and can be repeated to
 * update the outline or catch new drawables. Colour and width go into each drawable's overrides,
 * so highlights can differ although they share the material.
 */
#include "render/OutlineHighlight.h"

#include <algorithm>

#include "render/SpriteDrawable.h"
#include "skeleton/SkeletonDrawable.h"

namespace Engine {

namespace {
const MaterialPtr& HighlightMaterial() {
    static MaterialPtr m = Material::Create("fill-outline", "highlight");
    return m;
}
}  // namespace

void OutlineHighlight::SetOn(bool on) {
    if (on == _on) {
        if (on) Refresh();
        return;
    }
    // Must be set before Refresh, which returns at once while the highlight is off.
    _on = on;
    if (on) {
        Refresh();
        return;
    }
    const int w = PropId("_OutlineWidth"), c = PropId("_OutlineColor");
    auto restore = [&](auto* d, const Saved& s) {
        // Each saved drawable is tried as both types, and the cast that does not match gives null.
        if (!d) return;
        d->SetMaterial(s.material);
        d->Overrides().Remove(w);
        d->Overrides().Remove(c);
    };
    for (Saved& s : _saved) {
        restore(dynamic_cast<SpriteDrawable*>(s.drawable.Get()), s);
        restore(dynamic_cast<SkeletonDrawable*>(s.drawable.Get()), s);
    }
    _saved.clear();
}

void OutlineHighlight::Refresh() {
    if (!_on || !NodePtr()) return;
    const int w = PropId("_OutlineWidth"), c = PropId("_OutlineColor");
    // Sprites and skeletons alike: a skeleton is one item, so its outline goes round the whole
    // silhouette.
    auto apply = [&](auto& drawables) {
        for (auto* d : drawables) {
            Handle<Component> h(d);
            // Saving a drawable twice would record the highlight material as its original, and
            // switching off would then leave it outlined.
            const bool known = std::any_of(_saved.begin(), _saved.end(), [&](const Saved& s) { return s.drawable == h; });
            if (!known) {
                _saved.push_back({h, d->GetMaterial()});
                d->SetMaterial(HighlightMaterial());
            }
            d->Overrides().SetFloat(w, width);
            d->Overrides().SetColor(c, color);
        }
    };
    // The breathing glow refreshes every frame while a character is selected: the lists are kept.
    _sprites.clear();
    GetNode().FindAllBelow<SpriteDrawable>(_sprites, true);
    apply(_sprites);
    _skeletons.clear();
    GetNode().FindAllBelow<SkeletonDrawable>(_skeletons, true);
    apply(_skeletons);
}

}  // namespace Engine
