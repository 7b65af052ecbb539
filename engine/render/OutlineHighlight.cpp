#include "render/OutlineHighlight.h"

#include <algorithm>

#include "render/SpriteDrawable.h"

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
    _on = on;
    if (on) {
        Refresh();
        return;
    }
    const int w = PropId("_OutlineWidth"), c = PropId("_OutlineColor");
    for (Saved& s : _saved)
        if (auto* d = dynamic_cast<SpriteDrawable*>(s.drawable.Get())) {
            d->SetMaterial(s.material);
            d->Overrides().Remove(w);
            d->Overrides().Remove(c);
        }
    _saved.clear();
}

void OutlineHighlight::Refresh() {
    if (!_on || !NodePtr()) return;
    std::vector<SpriteDrawable*> drawables;
    GetNode().FindAllBelow<SpriteDrawable>(drawables, true);
    const int w = PropId("_OutlineWidth"), c = PropId("_OutlineColor");
    for (SpriteDrawable* d : drawables) {
        Handle<Component> h(d);
        const bool known = std::any_of(_saved.begin(), _saved.end(), [&](const Saved& s) { return s.drawable == h; });
        if (!known) {
            _saved.push_back({h, d->GetMaterial()});
            d->SetMaterial(HighlightMaterial());
        }
        d->Overrides().SetFloat(w, width);
        d->Overrides().SetColor(c, color);
    }
}

}  // namespace Engine
