#pragma once
// A text in the world, drawn in the world pass like a sprite. The box is centred on the node for the
// default centre/middle alignment; `size` is in world units.
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "text/Text.h"

namespace Engine {

class TextDrawable final : public Component {
    BF_COMPONENT(TextDrawable)
public:
    TextDrawable();
    TextDrawable(const TextDrawable& o);
    ~TextDrawable() override;
    void OnActivate() override;
    void OnDeactivate() override;
    size_t liveIndex = size_t(-1);  // the renderer's: place in its list of live drawables

    void SetText(std::string_view utf8) { if (_text != utf8) { _text = utf8; _dirty = true; } }
    const std::string& GetText() const { return _text; }
    TextStyle& Style() { _dirty = true; return _style; }
    const TextStyle& Style() const { return _style; }
    // Box in local units around the node's position; width 0 = no wrapping.
    void SetBox(Vec2 size) { _box = size; _dirty = true; }
    Vec2 Box() const { return _box; }
    float alpha = 1;
    int order = 0;
    int Layer() const { return _layer; }
    void SetLayer(int index) { _layer = index; }
    void SetLayer(std::string_view name);
    MaterialPtr material;   // null: default text material
    uint64_t CreationOrder() const { return _creation; }
    // Drawn once at each of these local offsets instead of once at the node (see
    // TextEmitParams::repeats): an outline of shifted copies as one drawable. Empty: once.
    void SetRepeats(std::vector<Vec2> offsets) { _repeats = std::move(offsets); }
    const std::vector<Vec2>& Repeats() const { return _repeats; }

    // The current layout (rebuilt when text, style, box or pixel scale changed).
    const TextLayout& Layout(float pixelsPerUnit) const;
    void Emit(DrawList& out, float pixelsPerUnit) const;

private:
    std::string _text;
    TextStyle _style;
    Vec2 _box{0, 0};
    int _layer;
    uint64_t _creation;
    std::vector<Vec2> _repeats;
    mutable TextLayout _layout;
    mutable bool _dirty = true;
    mutable float _layoutPpu = -1;
};

}  // namespace Engine
