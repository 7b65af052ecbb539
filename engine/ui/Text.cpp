/*
 * Holds a label's string and style and caches its glyph layout. Setters that affect glyph
 * placement flag the layout as stale, and Layout rebuilds it on the next request. Outline and
 * shadow are applied when the text is drawn, so changing them leaves the cached layout alone.
 */
#include "ui/Text.h"

#include <cmath>

#include "log/Log.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"

namespace Engine::Ui {

// A label takes no pointer hits by default, so it does not block a widget beneath it.
Text::Text() { SetPointerTarget(false); }

void Text::SetText(std::string_view utf8) {
    if (utf8 == _text) return;
    _text.assign(utf8.begin(), utf8.end());
    _layoutDirty = true;
    MarkDirty();
}

void Text::SetStyle(const TextStyle& s) {
    TextStyle v = s;
    // A bad size is replaced by the current one, while the rest of the new style still applies.
    if (!(std::isfinite(v.size) && v.size > 0)) {
        Log::Warning("Text {}: font size {} refused, kept {}", GetNode().Path(), v.size, _style.size);
        v.size = _style.size;
    }
    if (!(std::isfinite(v.lineSpacing) && v.lineSpacing > 0)) v.lineSpacing = 1;
    _style = v;
    _layoutDirty = true;
    MarkDirty();
}

void Text::SetFontSize(float size) {
    TextStyle s = _style;
    s.size = size;
    SetStyle(s);
}

void Text::SetAlignment(TextAlignH h, TextAlignV v) {
    _style.alignH = h;
    _style.alignV = v;
    _layoutDirty = true;
}

void Text::SetOutline(Color color, float width) {
    if (!std::isfinite(width) || width < 0) {
        Log::Warning("Text {}: outline width {} refused", GetNode().Path(), width);
        return;
    }
    _outlineColor = color;
    _outlineWidth = width;
}

void Text::SetShadow(Color color, Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::Warning("Text {}: shadow offset must be finite", GetNode().Path());
        return;
    }
    _shadowColor = color;
    _shadowOffset = offset;
}

void Text::SetWrap(bool wrap) {
    _style.wrap = wrap;
    _layoutDirty = true;
}

namespace {
float PixelsPerUnit(const Node& n) {
    // Glyphs are rasterised at the size they cover on screen: canvas scale times node scale.
    const Vec3 s = n.WorldScale();
    // The absolute value keeps mirrored nodes positive, and the 0.01 floor below keeps a zero
    // scale from yielding a zero density.
    const float k = std::fabs(s.y);
    const Canvas* c = n.FindAbove<Canvas>();
    if (c && c->Mode() == CanvasMode::World) return std::max(0.01f, k * 100.0f);
    return std::max(0.01f, k);
}
}  // namespace

Vec2 Text::PreferredSize() const {
    const Rectangle* r = Rect();
    const float wrapWidth = _style.wrap && r ? r->Width() : 0;
    return MeasureText(_text, _style, wrapWidth, NodePtr() ? PixelsPerUnit(GetNode()) : 1);
}

const TextLayout& Text::Layout() {
    Rectangle* r = Rect();
    const uint32_t rev = r ? r->Revision() : 0;
    const float ppu = PixelsPerUnit(GetNode());
    // The revision catches a changed rectangle, and the tolerance ignores rounding noise in the
    // scale.
    if (_layoutDirty || rev != _layoutRevision || std::fabs(ppu - _layoutPpu) > 1e-4f) {
        TextStyle style = _style;
        // Colour is not part of the stale test; drawing passes the current colour again.
        style.color = GetColor();
        LayoutText(_text, style, r ? r->LocalRect() : ::Engine::Rect{}, ppu, _layout);
        _layoutDirty = false;
        _layoutRevision = rev;
        _layoutPpu = ppu;
    }
    return _layout;
}

}  // namespace Engine::Ui
