#pragma once
// Text layout and glyphs. Strings are UTF-8. Layout works in the caller's units (canvas units for
// interface texts, world units for world texts); `pixelsPerUnit` says how many screen pixels one unit
// covers, which picks the rasterised pixel size (size x pixelsPerUnit, rounded) so glyphs are sharp.
//
// Line breaking: at '\n'; when wrapping, between any two CJK characters, and at spaces elsewhere; a
// word wider than the line breaks between characters. Closing punctuation (，。！？、；：…）」』)
// never starts a line. Only the tag <sprite name="..." color="#RRGGBB"> is parsed (drawn tinted,
// one line high, as wide as its aspect gives); any other tag prints literally.
//
// Fonts: a FreeType face found through fontconfig for Simplified Chinese ("zh-cn"), or the file named
// by BREADFRONT_FONT. Without a face the metrics fall back to a fixed 0.6 em advance (headless layout
// stays testable) and glyphs draw as boxes; a missing font is logged once as an error.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "core/Math.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/Sprites.h"
#include "render/Texture.h"

namespace Engine {

enum class TextAlignH : uint8_t { Left, Center, Right };
enum class TextAlignV : uint8_t { Top, Middle, Bottom };

struct TextStyle {
    float size = 36;               // em size in layout units
    Color color = Color::White();
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = true;              // wrap to the box width
    float lineSpacing = 1.0f;      // multiplies the font's line height
};

struct GlyphQuad {
    Rect rect;                      // layout units, y up
    Vec4 uv;                        // (u min, v min, u max, v max) in `page`
    std::shared_ptr<Texture> page;  // R8 glyph page; null for boxes (no face) and blanks
    uint32_t codepoint = 0;
    int line = 0;
    bool box = false;               // no face or no glyph: draw a hollow box
};

struct SpriteQuad {
    Rect rect;
    const Sprite* sprite = nullptr;
    Color tint = Color::White();
    int line = 0;
};

struct TextLine {
    uint32_t byteBegin = 0, byteEnd = 0;  // the source bytes shown on this line (no break, no trailing spaces)
    float width = 0;                       // advance width of the line, layout units
    float x = 0;                           // left edge after alignment
    float baseline = 0;                    // y of the baseline
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    std::vector<SpriteQuad> sprites;
    std::vector<TextLine> lines;
    Vec2 size;                 // widest line x total height
    float lineHeight = 0;
    void Clear() { glyphs.clear(); sprites.clear(); lines.clear(); size = {}; lineHeight = 0; }
};

// Lays `utf8` out into `box` (x, y bottom-left; w, h). With style.wrap lines break to box.w; a box
// width of 0 or less never wraps. Alignment places the lines inside the box.
void LayoutText(std::string_view utf8, const TextStyle& style, Rect box, float pixelsPerUnit,
                TextLayout& out);
// Size the text needs: the widest line and the total height (wrapWidth <= 0: no wrapping).
Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth, float pixelsPerUnit = 1);

// Where and how a layout is drawn. Layout point p maps to origin + axisX * p.x + axisY * p.y.
struct TextEmitParams {
    VertexFormat format = VertexFormat::Interface;
    Vec2 origin;
    Vec2 axisX{1, 0};
    Vec2 axisY{0, 1};
    float z = 0;
    float alpha = 1;               // multiplies every colour's alpha
    MaterialPtr material;          // null: the default "text" material
    // Sort key of the emitted items (the world pass sorts by it; overlays keep submission order).
    int layer = 0;
    int order = 0;
    uint64_t creation = 0;
    bool scissorOn = false;
    ScissorRect scissor;
    Handle<Node> node;
    // Draws the text once at each of these offsets (along axisX and axisY from origin) instead of
    // once at origin, all copies in the same items: an outline made of shifted copies costs one
    // item per glyph page, not one drawable and item per copy.
    std::span<const Vec2> repeats;
};
// Appends glyph runs (one item per glyph page run) and the inline sprites.
void EmitText(const TextLayout& layout, const TextStyle& style, const TextEmitParams& params, DrawList& out);

namespace Fonts {
// The font file in use ("" when none was found). Found on first use.
const std::string& FacePath();
bool HasFace();
// By default the fixed-advance metrics are used whenever no GPU device is installed (headless runs
// and tests lay out identically on every machine) and the face otherwise. true forces the stub,
// false forces the face even headless; Reset() returns to the default.
void SetStubMetrics(bool on);
bool UsingStub();
// Loads a specific font file (true on success); resets the glyph cache.
bool LoadFace(const std::string& path);
// Finds the face through fontconfig (lang zh-cn), honouring BREADFRONT_FONT first.
std::string LocateDefaultFace();
// Finds and reads the default face on another thread (where the platform has threads), so a
// program can open its window meanwhile; the first use then only opens it. Same face as without.
void Prefetch();
// Glyph pages so far (R8, 1024x1024).
const std::vector<std::shared_ptr<Texture>>& Pages();
int PageSize();
// Forgets the face, the glyph cache and the stub flag (test isolation).
void Reset();
}  // namespace Fonts

}  // namespace Engine
