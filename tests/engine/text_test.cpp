// Text layout with the fixed-advance metrics (identical on every machine), the sprite tag, and the
// FreeType path when this machine has a Chinese face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "text/FloatingNumber.h"
#include "text/Text.h"
#include "time/Time.h"
#include "text/TextDrawable.h"

using namespace Engine;

namespace {

// Checks how text is split into lines, placed and drawn, how glyph pages fill, and how floating
// numbers rise, fade and go back to their pool. Tests build a TestApp and then set the shared font
// state: with fixed advances, expected widths are plain multiples of the font size. StubFonts
// undoes that state when it goes out of scope, and since it is declared after the app it is
// destroyed before it; tests that switch the stub metrics off call Fonts::Reset themselves.
// LayoutText fills a TextLayout owned by the caller, and the assertions read its lines, glyph
// quads and sprite quads.
struct StubFonts {
    StubFonts() { Fonts::SetStubMetrics(true); }
    ~StubFonts() { Fonts::Reset(); }
};

// A line holds a half-open byte range into the source, not a copy of its text, so pass the same
// string that was laid out. Comparing substrings also shows what a break dropped: for "hello world
// foo" at width 60 the space after "hello" is in neither line.
std::vector<std::string> LineTexts(std::string_view text, const TextLayout& l) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines) out.emplace_back(text.substr(line.byteBegin, line.byteEnd - line.byteBegin));
    return out;
}

}  // namespace

TEST(TextLayout, LineBreaking) {
    TestApp app;
    StubFonts stub;
    // size 10: every character advances 6 units.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // At 6 units a character, width 24 holds four characters and width 60 holds ten. "world foo"
    // is nine characters, 54 units, and fits; "hello world" would be 66 and does not. The comma
    // case gives up a fitting fourth character, so that it can go down together with the comma.
    const Case cases[] = {
        {"面包防线开始战斗", 24, {"面包防线", "开始战斗"}},     // CJK breaks anywhere
        {"hello world foo", 60, {"hello", "world foo"}},        // Latin at spaces, the space dropped
        {"hello world foo", 40, {"hello", "world", "foo"}},
        {"abcdefghij", 24, {"abcd", "efgh", "ij"}},              // a word wider than the line
        {"面包防线，开始", 24, {"面包防", "线，开始"}},           // the comma never starts a line
        {"开始 battle now", 60, {"开始 battle", "now"}},
        {"一\n二\n", 0, {"一", "二", ""}},                         // explicit breaks, no wrapping
        {"面包防线开始战斗", 0, {"面包防线开始战斗"}},             // width 0: never wraps
        {"", 30, {""}},
    };
    TextStyle style;
    style.size = 10;
    TextLayout l;
    // The layout object is shared by all cases, so LayoutText has to replace the previous lines,
    // not append to them.
    for (const Case& c : cases) {
        LayoutText(c.text, style, {0, 0, c.width, 100}, 1, l);
        EXPECT_EQ(LineTexts(c.text, l), c.lines) << c.text;
    }
}

TEST(TextLayout, MetricsAlignmentAndMeasure) {
    TestApp app;
    StubFonts stub;
    TextStyle style;
    style.size = 20;
    EXPECT_FLOAT_EQ(MeasureText("ABC", style, 0).x, 36);       // 3 x 0.6 em
    EXPECT_FLOAT_EQ(MeasureText("开始战斗", style, 0).x, 48);
    // Width 30 holds two 12-unit characters; a third would need 36. Four characters therefore make
    // two lines, each 24 wide.
    const Vec2 two = MeasureText("开始战斗", style, 30);
    EXPECT_FLOAT_EQ(two.x, 24);
    EXPECT_FLOAT_EQ(two.y, 2 * 24);  // two lines of 1.2 em
    EXPECT_FLOAT_EQ(MeasureText("a  ", style, 0).x, 12) << "trailing spaces do not count";

    struct Case { TextAlignH h; TextAlignV v; float x; float top; };
    // "ABC" is 36 wide, so centring in 200 starts at 82 and right alignment at 164. Y grows
    // upwards: with a line height of 24, the top edge of the line is at 100, at 50 + 12 = 62, or
    // at 24 for the bottom.
    const Case cases[] = {
        {TextAlignH::Left, TextAlignV::Top, 0, 100},
        {TextAlignH::Center, TextAlignV::Middle, 100 - 18, 50 + 12},
        {TextAlignH::Right, TextAlignV::Bottom, 200 - 36, 24},
    };
    TextLayout l;
    for (const Case& c : cases) {
        style.alignH = c.h;
        style.alignV = c.v;
        LayoutText("ABC", style, {0, 0, 200, 100}, 1, l);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_FLOAT_EQ(l.lines[0].x, c.x);
        // Baseline = line top - lead - ascent (0.8 em, lead 0.1 em).
        EXPECT_FLOAT_EQ(l.lines[0].baseline, c.top - 2 - 16);
        ASSERT_EQ(l.glyphs.size(), 3u);
        EXPECT_TRUE(l.glyphs[0].box) << "no face: boxes";
        // Only a lower bound, because a box may start a little inside its advance.
        EXPECT_GE(l.glyphs[0].rect.x, c.x);
    }
}

TEST(TextLayout, SpriteTagIsTheOnlyParsedTag) {
    TestApp app;
    StubFonts stub;
    std::vector<uint8_t> px(40 * 20 * 4, 255);
    ASSERT_NE(Sprites::Add("crit_icon_test", 40, 20, px.data()), nullptr);
    TextStyle style;
    style.size = 10;
    style.color = Color{1, 1, 1, 0.5f};
    TextLayout l;
    const std::string text = "<sprite name=\"crit_icon_test\" color=\"#FFFFCC\">12";
    LayoutText(text, style, {0, 0, 0, 0}, 1, l);
    ASSERT_EQ(l.sprites.size(), 1u);
    const SpriteQuad& q = l.sprites[0];
    EXPECT_FLOAT_EQ(q.rect.h, l.lineHeight);
    EXPECT_FLOAT_EQ(q.rect.w, l.lineHeight * 2);  // keeps the sprite's 2:1 aspect
    // The tint has two sources. The tag gives the colour, with blue CC / FF = 204 / 255 = 0.8, but
    // it has no alpha digits, so the alpha of 0.5 comes from the style.
    EXPECT_NEAR(q.tint.b, 0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(q.tint.a, 0.5f);
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[0].codepoint, uint32_t('1'));
    EXPECT_NEAR(l.glyphs[0].rect.x - q.rect.x - q.rect.w, 0.6f, 1e-5f) << "digits follow the icon";

    // Literal tags print every non-space character.
    struct Literal { const char* text; size_t glyphs; };
    // An unknown attribute, a colour that is not hex digits or a missing closing bracket makes the
    // whole tag plain text. The counts leave spaces out: "<sprite" is 7 and name="a" is 8, which
    // gives the 15 of the unclosed tag.
    for (Literal c : {Literal{"<b>x</b>", 8}, Literal{"<sprite name=\"a\" size=\"3\">", 24},
                      Literal{"<sprite name=\"a\" color=\"red\">", 27}, Literal{"<sprite name=\"a\"", 15},
                      Literal{"a<b", 3}}) {
        LayoutText(c.text, style, {0, 0, 0, 0}, 1, l);
        EXPECT_TRUE(l.sprites.empty()) << c.text;
        EXPECT_EQ(l.glyphs.size(), c.glyphs) << c.text;
    }

    LogCapture log;
    // A well-formed tag naming an unknown sprite is still consumed: only the 5 is printed, and the
    // log carries the missing name.
    LayoutText("<sprite name=\"no_such_icon\">5", style, {0, 0, 0, 0}, 1, l);
    EXPECT_TRUE(l.sprites.empty());
    EXPECT_EQ(l.glyphs.size(), 1u);
    EXPECT_TRUE(log.Contains("no_such_icon"));
}

TEST(TextLayout, OutOfRangeSizesAreNeutral) {
    TestApp app;
    TextLayout l;
    for (float size : {std::nanf(""), -5.0f, 0.0f, std::numeric_limits<float>::infinity()}) {
        TextStyle style;
        style.size = size;
        style.lineSpacing = size;
        LayoutText("面包 ab", style, {0, 0, 100, 100}, 1, l);
        EXPECT_FLOAT_EQ(l.size.x, 0) << size;
        EXPECT_FLOAT_EQ(l.size.y, 0) << size;
    }
    // A huge pixel scale must not reach the rasteriser unbounded.
    Fonts::SetStubMetrics(false);
    TextStyle style;
    style.size = 10;
    // Size 10 at 25.6 pixels per unit is exactly 256 pixels. A scale of 1e9 has to measure the
    // same as that.
    LayoutText("面", style, {0, 0, 0, 0}, 1e9f, l);
    EXPECT_NEAR(l.size.x, MeasureText("面", style, 0, 25.6f).x, 1e-3f) << "capped at 256 px";
    Fonts::Reset();
}

TEST(TextLayout, MalformedUtf8DoesNotBreakLayout) {
    TestApp app;
    StubFonts stub;
    TextStyle style;
    style.size = 10;
    TextLayout l;
    // E5 9D is a three-byte sequence cut after two bytes, F0 9F a four-byte one cut after two, and
    // FF never occurs in UTF-8. The literal is split before the b because b is a hex digit and
    // would be read as part of the \x9D escape.
    const std::string bad = std::string("a\xE5\x9D") + "b\xFF" + "\xF0\x9F";  // truncated and stray bytes
    LayoutText(bad, style, {0, 0, 0, 0}, 1, l);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].byteEnd, bad.size());
    for (const GlyphQuad& g : l.glyphs) EXPECT_TRUE(g.codepoint == 'a' || g.codepoint == 'b' || g.codepoint == 0xFFFD);
}

TEST(TextDrawable, DrawsInTheWorldPassAtItsLayer) {
    TestApp app;
    StubFonts stub;
    Node* n = Node::CreateRoot("label");
    n->SetPosition({2, 1, 0});
    auto* t = n->Add<TextDrawable>();
    t->SetText("面包");
    t->Style().size = 0.5f;
    t->SetLayer("Foreground");
    t->order = 100;
    // A drawable without text adds no draw item, which the count of one below relies on.
    Node::CreateRoot("empty")->Add<TextDrawable>();
    app.Step();
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    ASSERT_EQ(p.order.size(), 1u);
    const DrawItem& it = p.Sorted(0);
    EXPECT_EQ(it.order, 100);
    EXPECT_EQ(it.node->Name(), "label");
    // Two boxes (one quad each when nothing is drawn), centred on the node: 2 x 0.3 units wide.
    ASSERT_EQ(it.vertexCount, 2u * 4);
    float minX = 1e9f, maxX = -1e9f;
    for (uint32_t v = 0; v < it.vertexCount; ++v) {
        const float x = p.list.WorldVertices()[it.firstVertex + v].position.x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    EXPECT_NEAR((minX + maxX) * 0.5f, 2.0f, 1e-4f);
    // Each character advances 0.6 x 0.5 = 0.3, so the pair lies between x = 1.7 and 2.3. Boxes may
    // be narrower than their advance, hence only an upper limit.
    EXPECT_LE(maxX - minX, 0.6f + 1e-4f);
}

TEST(TextFonts, FreeTypeGlyphsFillTheR8AtlasOnDemand) {
    TestApp app;
    Fonts::Reset();
    Fonts::SetStubMetrics(false);
    if (!Fonts::HasFace()) {
        // GTEST_SKIP returns from the test, so the font state has to be reset before it.
        Fonts::Reset();
        GTEST_SKIP() << "no Simplified Chinese font on this machine";
    }
    TextStyle style;
    style.size = 32;
    TextLayout l;
    LayoutText("面包防线 ABC", style, {0, 0, 0, 0}, 1, l);
    // Eight characters but seven quads: the space only advances.
    ASSERT_EQ(l.glyphs.size(), 7u);
    for (const GlyphQuad& g : l.glyphs) {
        EXPECT_FALSE(g.box) << g.codepoint;
        ASSERT_NE(g.page, nullptr);
        EXPECT_EQ(g.page->Format(), TextureFormat::R8);
        EXPECT_EQ(g.page->Width(), Fonts::PageSize());
        EXPECT_GT(g.rect.w, 0);
    }
    const size_t pages = Fonts::Pages().size();
    // Same size again: nothing new rasterised; a new size goes into the same page.
    LayoutText("面包防线", style, {0, 0, 0, 0}, 2, l);
    // Size 32 at scale 2 needs 64-pixel glyphs where the first layout needed 32-pixel ones; they
    // still have to fit without opening another page.
    EXPECT_EQ(Fonts::Pages().size(), pages);
    EXPECT_GT(l.glyphs[0].rect.w, 0);
    Fonts::Reset();
}

TEST(TextFonts, MissingFontFileIsLoggedAndTextDrawsAsBoxes) {
    TestApp app;
    LogCapture log;
    Fonts::SetStubMetrics(false);
    EXPECT_FALSE(Fonts::LoadFace("/nonexistent/font.ttf"));
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
    TextStyle style;
    TextLayout l;
    LayoutText("开", style, {0, 0, 0, 0}, 1, l);
    ASSERT_EQ(l.glyphs.size(), 1u);
    // This holds even on a machine with a usable system font: after the failed load no other face
    // steps in.
    EXPECT_TRUE(l.glyphs[0].box);
    Fonts::Reset();
}

TEST(FloatingNumber, RisesFadesOnScaledTimeAndReturnsToItsPool) {
    TestApp app({.dt = 0.05});
    StubFonts stub;
    Node* tmpl = Node::CreateTemplateRoot("DamageNumber");
    auto* number = tmpl->Add<FloatingNumber>();
    auto* label = tmpl->Add<TextDrawable>();
    label->SetLayer("Foreground");
    label->order = 100;

    FloatingNumber* a = number->Spawn({1, 2, 0}, 12, Color(1, 0.4f, 0.25f, 1), "<sprite name=\"crit\">");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ShownText(), "<sprite name=\"crit\">12");
    EXPECT_EQ(number->LiveCount(), 1);
    auto* text = a->GetNode().Find<TextDrawable>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Style().color, Color(1, 0.4f, 0.25f, 1));

    app.Run(8);  // 0.4 s: half way, out-quad gives 0.75 of the rise
    // Out-quad at half way is 1 - 0.5 x 0.5 = 0.75, so y is 2 + 0.45 = 2.45.
    EXPECT_NEAR(a->GetNode().Position().y, 2 + 0.6f * 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(text->alpha, 1);
    Time::SetScale(0);
    app.Run(10);
    EXPECT_NEAR(a->GetNode().Position().y, 2 + 0.6f * 0.75f, 1e-3f) << "paused with the game";
    Time::SetScale(1);
    app.Run(5);  // 0.65 s: half way through the fade
    // The ten paused frames do not count. With the end at 0.8 s and the middle of the fade at 0.65
    // s, fading starts at 0.5 s, which is why alpha was still 1 at 0.4 s.
    EXPECT_NEAR(text->alpha, 0.5f, 0.02f);
    app.Run(3);  // 0.8 s: done
    EXPECT_FALSE(a->GetNode().IsActive());
    EXPECT_EQ(number->LiveCount(), 0);
    EXPECT_EQ(number->PooledCount(), 1);

    // The reused copy last showed a crit tag. Spawning without a left text has to clear it, or the
    // old icon would stand in front of 7.5.
    FloatingNumber* b = number->Spawn({0, 0, 0}, 7.5, Color::White());
    EXPECT_EQ(b, a) << "the pooled copy is reused";
    EXPECT_EQ(b->ShownText(), "7.5");
    EXPECT_FALSE(b->leftTextEnabled);
    FloatingNumber* c = number->Spawn({0, 0, 0}, 3, Color::White());
    EXPECT_NE(c, b) << "overlapping numbers use separate copies";
    EXPECT_EQ(number->LiveCount(), 2);
}
