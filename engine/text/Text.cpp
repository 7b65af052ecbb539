/*
 * Lays out UTF-8 text in a box and turns the result into draw items. LayoutText picks a raster
 * scale, splits the text into elements, breaks them into lines and places glyph and sprite quads
 * in layout units with y pointing up. EmitText later maps those quads through the caller's origin
 * and axes, grouping neighbouring glyphs that share a page. MeasureText runs the same layout and
 * keeps only its size. The element and line buffers are per thread and reused from call to call.
 */
#include "text/Text.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"
#include "text/Glyphs.h"

namespace Engine {

namespace {

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD one byte at a time.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    // Needs i inside the string, and moves it on by at least one byte, so the caller's loop ends.
    // Example: E4 B8 87 gives 0x4000 + 0xE00 + 0x07 = U+4E07.
    const auto b0 = uint8_t(s[i]);
    auto cont = [&](size_t k) { return i + k < s.size() && (uint8_t(s[i + k]) & 0xC0) == 0x80; };
    if (b0 < 0x80) { i += 1; return b0; }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        uint32_t cp = (uint32_t(b0 & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F);
        i += 2;
        // A value that would have fitted a shorter sequence is refused: C0 80 becomes one U+FFFD
        // and both bytes are consumed. The longer forms below do the same.
        return cp >= 0x80 ? cp : 0xFFFD;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        uint32_t cp = (uint32_t(b0 & 0x0F) << 12) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 6) | (uint8_t(s[i + 2]) & 0x3F);
        i += 3;
        return cp >= 0x800 ? cp : 0xFFFD;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        uint32_t cp = (uint32_t(b0 & 0x07) << 18) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 12) |
                      (uint32_t(uint8_t(s[i + 2]) & 0x3F) << 6) | (uint8_t(s[i + 3]) & 0x3F);
        i += 4;
        return cp >= 0x10000 && cp <= 0x10FFFF ? cp : 0xFFFD;
    }
    // A stray or cut-off sequence costs one byte only, so a valid character right after it still
    // decodes.
    i += 1;
    return 0xFFFD;
}

// Characters between which a line may break without a space.
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Never at the start of a line.
bool IsClosing(uint32_t c) {
    switch (c) {
        case 0xFF0C: case 0x3002: case 0xFF01: case 0xFF1F: case 0x3001: case 0xFF1B: case 0xFF1A:
        case 0x2026: case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x300B: case 0x201D:
        case 0x2019: case ',': case '.': case '!': case '?': case ';': case ':': case ')': case ']':
            return true;
        default:
            return false;
    }
}
// Never at the end of a line.
bool IsOpening(uint32_t c) {
    switch (c) {
        case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x300A: case 0x201C: case 0x2018:
        case '(': case '[':
            return true;
        default:
            return false;
    }
}
// U+3000 is the full-width space. It also lies inside the IsCjk ranges, so BreakBefore has to test
// for spaces first.
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// The smallest unit that line breaking keeps whole: a character, a whole sprite tag or a newline.
// The byte range points into the source text. A tag whose sprite is unknown keeps a null sprite
// and zero advance.
struct Element {
    enum Kind : uint8_t { Char, SpriteTag, Newline } kind = Char;
    uint32_t cp = 0;
    uint32_t byteBegin = 0, byteEnd = 0;
    float advance = 0;
    const Sprite* sprite = nullptr;
    Color tint = Color::White();
};

// <sprite name="..."> or <sprite name="..." color="#RRGGBB">, exactly; anything else is literal.
bool ParseSpriteTag(std::string_view s, size_t at, size_t& end, std::string& name, Color& tint, bool& hasColor) {
    // The outputs count only when this returns true; name and hasColor may already have changed by
    // the time a later check fails.
    std::string_view rest = s.substr(at);
    constexpr std::string_view open = "<sprite name=\"";
    if (rest.substr(0, open.size()) != open) return false;
    size_t q = rest.find('"', open.size());
    if (q == std::string_view::npos) return false;
    name = std::string(rest.substr(open.size(), q - open.size()));
    // An angle bracket inside the name means the quote found belongs to some later text, so the
    // tag is taken as literal.
    if (name.empty() || name.find_first_of("<>") != std::string::npos) return false;
    size_t p = q + 1;
    hasColor = false;
    constexpr std::string_view col = " color=\"";
    if (rest.substr(p, col.size()) == col) {
        size_t q2 = rest.find('"', p + col.size());
        if (q2 == std::string_view::npos) return false;
        std::string hex(rest.substr(p + col.size(), q2 - p - col.size()));
        Color c;
        if (!Color::FromHex(hex.c_str(), c)) return false;
        tint = c;
        hasColor = true;
        p = q2 + 1;
    }
    if (p >= rest.size() || rest[p] != '>') return false;
    // For <sprite name="hp"> at offset 5 the closing quote is at 16 and the bracket at 17 within
    // the tag, so end is 23, the first byte after it.
    end = at + p + 1;
    return true;
}

constexpr int kMaxRasterPx = 256;

// Ties the whole-pixel size at which glyphs are rasterised to the layout units in which they are
// placed.
struct Scale {
    int px = 1;            // raster size
    float unitsPerPx = 1;  // layout units per raster pixel
    bool face = false;
    Glyphs::Metrics m;     // in pixels
};

Scale MakeScale(const TextStyle& style, float pixelsPerUnit) {
    Scale sc;
    // NaN and negative sizes count as 0; absurd scales are capped (glyphs beyond 256 px gain
    // nothing and would blow up the rasteriser).
    const float size = style.size > 0 && std::isfinite(style.size) ? style.size : 0.0f;
    const float ppu = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 1;
    sc.face = Glyphs::UseFace();
    // The stub works in layout units directly so its advances are exactly 0.6 em.
    sc.px = sc.face ? int(std::clamp(std::round(size * ppu), 1.0f, float(kMaxRasterPx))) : 1;
    // Divides by the rounded and capped raster size, so the text keeps its asked size. At 100
    // pixels per unit, size 0.5 gives 50 px and 0.01 units per pixel; size 4 would need 400 px, is
    // held at 256 and gives 0.015625.
    sc.unitsPerPx = sc.face ? size / float(sc.px) : size;
    sc.m = Glyphs::MetricsAt(sc.px);
    if (!sc.face) sc.m = {0.8f, 0.2f, 1.2f};
    return sc;
}

void Tokenise(std::string_view s, const TextStyle& style, const Scale& sc, float lineH, std::vector<Element>& out) {
    out.clear();
    size_t i = 0;
    std::string name;
    while (i < s.size()) {
        Element e;
        e.byteBegin = uint32_t(i);
        // A '<' that does not begin a well-formed tag falls through and is decoded as an ordinary
        // character.
        if (s[i] == '<') {
            size_t end = 0;
            Color tint = style.color;
            bool hasColor = false;
            if (ParseSpriteTag(s, i, end, name, tint, hasColor)) {
                e.kind = Element::SpriteTag;
                e.sprite = Sprites::Get(name);
                // A sprite without its own colour stays white rather than taking the text colour,
                // but in both cases its alpha follows the style.
                e.tint = hasColor ? tint.WithAlpha(style.color.a) : Color::White().WithAlpha(style.color.a);
                if (e.sprite && e.sprite->pixelSize.y > 0)
                    e.advance = lineH * e.sprite->pixelSize.x / e.sprite->pixelSize.y;
                i = end;
                e.byteEnd = uint32_t(i);
                out.push_back(e);
                continue;
            }
        }
        uint32_t cp = DecodeUtf8(s, i);
        e.byteEnd = uint32_t(i);
        // Dropped without an element, so CR LF counts as one newline.
        if (cp == '\r') continue;
        if (cp == '\n') { e.kind = Element::Newline; out.push_back(e); continue; }
        e.cp = cp;
        if (sc.face) {
            const Glyphs::Glyph* g = Glyphs::GlyphAt(sc.px, cp);
            e.advance = (g ? g->advance : 0.6f * float(sc.px)) * sc.unitsPerPx;
        } else {
            e.advance = 0.6f * sc.unitsPerPx;
        }
        if (cp == '\t') e.advance *= 4;
        out.push_back(e);
    }
}

// The order of the tests sets their priority. After a space a break is allowed only before a
// non-space, so in "a  b" it falls before b and the spaces stay on the earlier line. The closing
// and opening rules then override what sprites and CJK characters would permit. Two neighbouring
// Latin letters reach the last line and give false, which keeps words whole.
bool BreakBefore(const Element& prev, const Element& cur) {
    if (prev.kind == Element::Char && IsSpace(prev.cp)) return !(cur.kind == Element::Char && IsSpace(cur.cp));
    if (cur.kind == Element::Char && IsClosing(cur.cp)) return false;
    if (prev.kind == Element::Char && IsOpening(prev.cp)) return false;
    if (cur.kind == Element::SpriteTag || prev.kind == Element::SpriteTag) return true;
    return IsCjk(cur.cp) || IsCjk(prev.cp);
}

struct LineRange {
    size_t begin, end;  // elements [begin, end), without the break
};

void BreakLines(const std::vector<Element>& el, float maxWidth, std::vector<LineRange>& lines) {
    lines.clear();
    size_t start = 0;
    // The <= lets empty text through once, so it still yields one empty line and one line of
    // height.
    while (start <= el.size()) {
        // Wrapped lines do not begin with the spaces they broke at.
        float width = 0;
        // The last place in this line where a break was allowed.
        size_t lastBreak = 0;
        bool hasBreak = false;
        size_t i = start;
        bool broke = false;
        for (; i < el.size(); ++i) {
            const Element& e = el[i];
            if (e.kind == Element::Newline) break;
            if (i > start && BreakBefore(el[i - 1], e)) { lastBreak = i; hasBreak = true; }
            const bool space = e.kind == Element::Char && IsSpace(e.cp);
            // Spaces may hang past the edge without forcing a wrap. The i > start test gives each
            // wrapped line at least one element, however narrow the box, and without it the loop
            // would not move on. The small tolerance keeps text laid out at its own measured width
            // from wrapping through rounding.
            if (maxWidth > 0 && !space && i > start && width + e.advance > maxWidth + 1e-4f) {
                // With advances of 3 and a width of 10, "ab cd" reaches 12 at c and is cut before
                // it. A word with no allowed break is cut where it overflows.
                size_t cut = hasBreak ? lastBreak : i;
                lines.push_back({start, cut});
                start = cut;
                while (start < el.size() && el[start].kind == Element::Char && IsSpace(el[start].cp)) ++start;
                broke = true;
                break;
            }
            width += e.advance;
        }
        if (broke) continue;
        lines.push_back({start, i});
        if (i >= el.size()) break;
        start = i + 1;  // past the newline
        // Text ending in a newline gets a final empty line: "a" plus a newline yields the ranges
        // [0, 1) and [2, 2).
        if (start == el.size()) { lines.push_back({start, start}); break; }
    }
}

// Trailing spaces are not counted, so centred and right-aligned lines are placed by what is
// visible.
float LineWidth(const std::vector<Element>& el, const LineRange& r) {
    size_t end = r.end;
    while (end > r.begin && el[end - 1].kind == Element::Char && IsSpace(el[end - 1].cp)) --end;
    float w = 0;
    for (size_t i = r.begin; i < end; ++i) w += el[i].advance;
    return w;
}

// Kept between calls to save allocations. A layout in progress owns them, so LayoutText must not
// be entered again on the same thread from inside itself.
thread_local std::vector<Element> t_elements;
thread_local std::vector<LineRange> t_lines;

}  // namespace

void LayoutText(std::string_view utf8, const TextStyle& style, Rect box, float pixelsPerUnit, TextLayout& out) {
    out.Clear();
    const Scale sc = MakeScale(style, pixelsPerUnit);
    // A negative, infinite or NaN spacing counts as 0, which collapses the lines onto each other
    // instead of spreading bad numbers through the layout.
    const float spacing = style.lineSpacing > 0 && std::isfinite(style.lineSpacing) ? style.lineSpacing : 0.0f;
    const float lineH = sc.m.lineHeight * sc.unitsPerPx * spacing;
    const float ascent = sc.m.ascent * sc.unitsPerPx;
    out.lineHeight = lineH;
    auto& el = t_elements;
    auto& lines = t_lines;
    // The line height has to be known before this step, because the width of a sprite depends on
    // it.
    Tokenise(utf8, style, sc, lineH, el);
    // A width of 0 means no wrapping, so a box without width leaves the lines whole even with wrap
    // on.
    BreakLines(el, style.wrap ? box.w : 0, lines);

    const float total = lineH * float(lines.size());
    // The box's y is its bottom edge. For a box from 0 to 10 and 4 units of text, the first line's
    // top is at 10 for top, 7 for middle and 4 for bottom alignment; text taller than the box runs
    // out of it.
    const float top = box.y + box.h;
    float firstTop = top;
    if (style.alignV == TextAlignV::Middle) firstTop = top - (box.h - total) * 0.5f;
    else if (style.alignV == TextAlignV::Bottom) firstTop = box.y + total;
    // The line box is taller than ascent + descent; centre the glyphs in it.
    const float lead = (lineH - (sc.m.ascent + sc.m.descent) * sc.unitsPerPx) * 0.5f;

    float widest = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineRange& r = lines[li];
        TextLine line;
        line.width = LineWidth(el, r);
        widest = std::max(widest, line.width);
        size_t visibleEnd = r.end;
        while (visibleEnd > r.begin && el[visibleEnd - 1].kind == Element::Char && IsSpace(el[visibleEnd - 1].cp))
            --visibleEnd;
        if (r.begin < visibleEnd) {
            line.byteBegin = el[r.begin].byteBegin;
            line.byteEnd = el[visibleEnd - 1].byteEnd;
        } else {
            // A line with nothing visible gets an empty byte range at its own start, or at the end
            // of the text when no element is left.
            line.byteBegin = line.byteEnd = r.begin < el.size() ? el[r.begin].byteBegin : uint32_t(utf8.size());
        }
        line.x = box.x;
        if (style.alignH == TextAlignH::Center) line.x = box.x + (box.w - line.width) * 0.5f;
        else if (style.alignH == TextAlignH::Right) line.x = box.x + box.w - line.width;
        // With firstTop 7, line height 1.2, ascent 0.8 and descent 0.2, lead is 0.1 and the
        // baselines fall at 6.1 and 4.9.
        line.baseline = firstTop - float(li) * lineH - lead - ascent;
        float pen = line.x;
        for (size_t i = r.begin; i < r.end; ++i) {
            const Element& e = el[i];
            if (e.kind == Element::SpriteTag) {
                if (e.sprite) {
                    SpriteQuad q;
                    // The rectangle is anchored at its lower left and fills the whole line box,
                    // not just the space above the baseline.
                    q.rect = {pen, firstTop - float(li + 1) * lineH, e.advance, lineH};
                    q.sprite = e.sprite;
                    q.tint = e.tint;
                    q.line = int(li);
                    out.sprites.push_back(q);
                }
                pen += e.advance;
                continue;
            }
            if (!IsSpace(e.cp)) {
                GlyphQuad g;
                g.codepoint = e.cp;
                g.line = int(li);
                const Glyphs::Glyph* gl = sc.face ? Glyphs::GlyphAt(sc.px, e.cp) : nullptr;
                if (gl && !gl->missing) {
                    // A glyph that exists but has no page, such as a blank, draws nothing and only
                    // moves the pen.
                    if (gl->page) {
                        // bearingY is the glyph's top above the baseline, so subtracting the
                        // height gives its bottom: 20 minus 24 puts it 4 pixels below.
                        g.rect = {pen + gl->bearingX * sc.unitsPerPx,
                                  line.baseline + (gl->bearingY - float(gl->height)) * sc.unitsPerPx,
                                  float(gl->width) * sc.unitsPerPx, float(gl->height) * sc.unitsPerPx};
                        g.uv = gl->uv;
                        g.page = gl->page;
                        out.glyphs.push_back(g);
                    }
                } else {
                    // The box for a missing glyph leaves a tenth of the advance free on each side
                    // and stands on the baseline, 0.7 em high.
                    const float em = style.size;
                    g.rect = {pen + e.advance * 0.1f, line.baseline, e.advance * 0.8f, em * 0.7f};
                    g.box = true;
                    out.glyphs.push_back(g);
                }
            }
            pen += e.advance;
        }
        out.lines.push_back(line);
    }
    out.size = {widest, total};
}

// A wrapWidth of zero or less measures unwrapped text. The alignment and the zero box height do
// not affect the size, which is the widest line by the sum of the line heights.
Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth, float pixelsPerUnit) {
    TextStyle s = style;
    s.wrap = wrapWidth > 0;
    s.alignH = TextAlignH::Left;
    s.alignV = TextAlignV::Top;
    static thread_local TextLayout layout;
    LayoutText(utf8, s, {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0}, pixelsPerUnit, layout);
    return layout.size;
}

namespace {
void PushQuad(DrawList& out, const TextEmitParams& p, Vec2 origin, Rect r, Vec4 uv, Color c, uint32_t& n) {
    // Corners run from the lower left through lower right and upper right to upper left, and the
    // texture coordinates must keep the same order.
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    for (int k = 0; k < 4; ++k) {
        const Vec2 q = origin + p.axisX * corners[k].x + p.axisY * corners[k].y;
        if (p.format == VertexFormat::World) {
            WorldVertex v;
            v.position = {q.x, q.y, p.z};
            v.color = c;
            v.uv0 = uvs[k];
            out.Push(v);
        } else {
            UiVertex v;
            v.position = {q.x, q.y, p.z};
            v.color = c;
            v.uv0 = {uvs[k].x, uvs[k].y, 0, 0};
            out.Push(v);
        }
    }
    // n is the number of vertices already pushed in the open item. Callers start it at 0 for each
    // item, otherwise the indices would point at the wrong vertices.
    out.PushQuadIndices(n);
    n += 4;
}

// Leaves the item open: the caller pushes the quads and then calls EndItem.
void BeginTextItem(DrawList& out, const TextEmitParams& p, std::shared_ptr<Texture> tex, MaterialPtr mat) {
    DrawItem& it = out.BeginItem(p.format);
    it.layer = p.layer;
    it.order = p.order;
    it.z = p.z;
    it.creation = p.creation;
    it.texture = std::move(tex);
    it.material = std::move(mat);
    it.scissorOn = p.scissorOn;
    it.scissor = p.scissor;
    it.node = p.node;
}
}  // namespace

void EmitText(const TextLayout& layout, const TextStyle& style, const TextEmitParams& p, DrawList& out) {
    const Color color = style.color.WithAlpha(style.color.a * p.alpha);
    const MaterialPtr& textMat = p.material ? p.material : Materials::Default("text");
    // Glyph runs: one item per run of glyphs on the same page; boxes use the white texture. Drawn
    // for real, a missing glyph is a hollow box; recorded only (headless), one quad stands for it.
    const bool hollow = Render::HasGpu();
    const std::shared_ptr<Texture>& white = Textures::White();
    auto pageOf = [&](const GlyphQuad& g) { return g.box ? white.get() : g.page.get(); };
    // Each copy is the same quads from its own origin; without repeats, the one copy at origin.
    Vec2 at = p.origin;
    const size_t copies = p.repeats.empty() ? 1 : p.repeats.size();
    // Repeat offsets are measured from p.origin along the text's axes, not from the previous copy.
    auto place = [&](size_t k) {
        if (!p.repeats.empty()) at = p.origin + p.axisX * p.repeats[k].x + p.axisY * p.repeats[k].y;
    };
    size_t i = 0;
    // Glyphs on pages A, A, B make two items, while A, B, A make three, because only neighbours
    // are joined and the order of the layout is kept.
    while (i < layout.glyphs.size()) {
        const auto& first = layout.glyphs[i];
        const Texture* page = pageOf(first);
        BeginTextItem(out, p, first.box ? white : first.page, textMat);
        size_t end = i;
        while (end < layout.glyphs.size() && pageOf(layout.glyphs[end]) == page) ++end;
        uint32_t n = 0;
        // Copies are written inside the run, so three repeats of a one-page text still make a
        // single item.
        for (size_t k = 0; k < copies; ++k) {
            place(k);
            for (size_t gi = i; gi < end; ++gi) {
                const GlyphQuad& g = layout.glyphs[gi];
                if (g.box && !hollow) {
                    // The middle of the white texture is sampled, so the quad shows the plain text
                    // colour.
                    PushQuad(out, p, at, g.rect, {0.5f, 0.5f, 0.5f, 0.5f}, color, n);
                } else if (g.box) {
                    // A hollow box: four bars.
                    const float t = std::max(style.size * 0.06f, 1e-4f);
                    const Rect r = g.rect;
                    const Vec4 uv{0.5f, 0.5f, 0.5f, 0.5f};
                    PushQuad(out, p, at, {r.x, r.y, r.w, t}, uv, color, n);
                    PushQuad(out, p, at, {r.x, r.y + r.h - t, r.w, t}, uv, color, n);
                    // The side bars stop short of the top and bottom bars. Overlapping corners
                    // would show darker or brighter when the text is translucent.
                    PushQuad(out, p, at, {r.x, r.y + t, t, r.h - 2 * t}, uv, color, n);
                    PushQuad(out, p, at, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, uv, color, n);
                } else {
                    PushQuad(out, p, at, g.rect, g.uv, color, n);
                }
            }
        }
        out.EndItem();
        i = end;
    }
    const MaterialPtr& spriteMat =
        Materials::Default(p.format == VertexFormat::World ? "sprite" : "interface");
    // Sprites follow all glyph items, one item each, since each brings its own texture. LayoutText
    // adds a quad only for a sprite that was found, so the pointer is set.
    for (const SpriteQuad& s : layout.sprites) {
        BeginTextItem(out, p, s.sprite->texture, spriteMat);
        uint32_t n = 0;
        for (size_t k = 0; k < copies; ++k) {
            place(k);
            PushQuad(out, p, at, s.rect, s.sprite->uv, s.tint.WithAlpha(s.tint.a * p.alpha), n);
        }
        out.EndItem();
    }
}

}  // namespace Engine
