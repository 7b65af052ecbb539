#pragma once
// A UTF-8 label in a rectangle: size, colour, alignment, wrapping to the rectangle's width and
// inline sprite tags. Laid out again only when the string, style or rectangle changes.
#include <string>
#include <string_view>

#include "text/Text.h"
#include "ui/Graphic.h"

namespace Engine::Ui {

class Text : public Graphic {
    BF_COMPONENT(Text)
public:
    Text();
    const std::string& GetText() const { return _text; }
    void SetText(std::string_view utf8);
    const TextStyle& Style() const { return _style; }
    void SetStyle(const TextStyle& s);
    void SetFontSize(float size);
    void SetAlignment(TextAlignH h, TextAlignV v);
    void SetWrap(bool wrap);
    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr m) { _material = std::move(m); }
    // A ring of copies in `color`, `width` canvas units around the glyphs (0 switches it off),
    // for white labels that must read on the busy board.
    void SetOutline(Color color, float width);
    float OutlineWidth() const { return _outlineWidth; }
    Color OutlineColor() const { return _outlineColor; }
    // One copy offset by `offset` under the glyphs (alpha 0 switches it off).
    void SetShadow(Color color, Vec2 offset);
    Color ShadowColor() const { return _shadowColor; }
    Vec2 ShadowOffset() const { return _shadowOffset; }

    // The size the text needs at the current width (wrapping) or unbounded.
    Vec2 PreferredSize() const;
    // The layout for the current rectangle (re-laid if stale).
    const TextLayout& Layout();

protected:
    // Texts draw through the glyph emitter, not as one textured mesh; the mesh stays empty and the
    // rectangle still takes hits when pointerTarget is on.
    void Build(VertexStream&, const ::Engine::Rect&) override {}

private:
    std::string _text;
    TextStyle _style;
    MaterialPtr _material;
    Color _outlineColor{0.231f, 0.165f, 0.125f, 1};
    float _outlineWidth = 0;
    Color _shadowColor{0, 0, 0, 0};
    Vec2 _shadowOffset{3, -3};
    TextLayout _layout;
    bool _layoutDirty = true;
    uint32_t _layoutRevision = 0;
    float _layoutPpu = 0;
};

}  // namespace Engine::Ui
