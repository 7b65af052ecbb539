/*
 * Keeps a world text's layout cached and turns it into draw items. Activation enters the drawable
 * in the renderer's live text list, and deactivation or destruction takes it out. Emit snaps the
 * pixel scale, asks Layout for the glyph positions, which are rebuilt only when stale, and hands
 * them to EmitText with the node's transform.
 */
#include "text/TextDrawable.h"

#include <algorithm>
#include <cmath>

#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "render/RendererInternal.h"

namespace Engine {

TextDrawable::TextDrawable() : _layer(DrawLayers::Find("Foreground")), _creation(Render::NextCreationOrder()) {
    _style.alignH = TextAlignH::Center;
    _style.alignV = TextAlignV::Middle;
    _style.size = 0.5f;
    _style.wrap = false;
    Render::EnsureHooked();
}

// The cached layout is left out, so the copy starts dirty and lays itself out on first use.
// liveIndex also keeps its default, since the source's place in the live list is not the copy's.
TextDrawable::TextDrawable(const TextDrawable& o)
    : Component(o), alpha(o.alpha), order(o.order), material(o.material ? o.material->Copy() : nullptr),
      _text(o._text), _style(o._style), _box(o._box), _layer(o._layer), _creation(Render::NextCreationOrder()),
      _repeats(o._repeats) {}

TextDrawable::~TextDrawable() { RenderInternal::DelistLive(RenderInternal::TextList(), this); }

void TextDrawable::OnActivate() { RenderInternal::EnlistLive(RenderInternal::TextList(), this); }
void TextDrawable::OnDeactivate() { RenderInternal::DelistLive(RenderInternal::TextList(), this); }

void TextDrawable::SetLayer(std::string_view name) { _layer = DrawLayers::Index(name); }

const TextLayout& TextDrawable::Layout(float pixelsPerUnit) const {
    if (_dirty || std::fabs(_layoutPpu - pixelsPerUnit) > 1e-3f) {
        TextStyle s = _style;
        s.wrap = _style.wrap && _box.x > 0;
        // Centres the box on the node: a 4 x 2 box starts at (-2, -1).
        LayoutText(_text, s, {-_box.x * 0.5f, -_box.y * 0.5f, _box.x, _box.y}, pixelsPerUnit, _layout);
        _dirty = false;
        _layoutPpu = pixelsPerUnit;
    }
    return _layout;
}

namespace {
// World texts change pixel size whenever the camera zooms; rasterising every size would fill glyph
// pages without end. Sizes snap to a ladder (exact up to 24 px, then steps of 4, then 8).
float SnappedPixelsPerUnit(float size, float ppu) {
    if (!(size > 0) || !(ppu > 0)) return ppu;
    float px = std::round(size * ppu);
    if (px > 64) px = std::round(px / 8) * 8;
    else if (px > 24) px = std::round(px / 4) * 4;
    // For size 0.5 at 100 pixels per unit, 50 px snaps to 52 and the result is 104.
    return std::max(px, 1.0f) / size;
}
}  // namespace

void TextDrawable::Emit(DrawList& out, float pixelsPerUnit) const {
    const Node& node = GetNode();
    const Vec3 pos = node.Position();
    const Vec3 scale = node.WorldScale();
    const float r = node.Rotation() * Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    // A mirrored node has a negative scale: the absolute value keeps the pixel scale positive,
    // while the axes below keep the sign.
    const TextLayout& layout = Layout(SnappedPixelsPerUnit(_style.size, pixelsPerUnit * std::fabs(scale.y)));
    TextEmitParams p;
    p.format = VertexFormat::World;
    p.origin = {pos.x, pos.y};
    p.axisX = Vec2{c, s} * scale.x;
    p.axisY = Vec2{-s, c} * scale.y;
    p.z = pos.z;
    p.alpha = alpha;
    p.material = material;
    p.layer = _layer;
    p.order = order;
    p.creation = _creation;
    p.node = Handle<Node>(const_cast<Node*>(&node));
    p.repeats = _repeats;
    EmitText(layout, _style, p, out);
}

}  // namespace Engine
