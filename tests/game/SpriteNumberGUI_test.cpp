/*
 * Checks where a sprite number puts its glyphs and which characters it keeps. Each test number is
 * cloned from a template onto one canvas, given a text and read back through the positions of its
 * visible glyphs. The glyph sprites must be registered before a number is set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UI/Components/SpriteNumberGUI.h"
#include "app/TestApp.h"
#include "render/Sprites.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

using UI::Components::HorizontalAlignment;
using UI::Components::SpriteNumberGUI;

namespace {

// Glyphs 1 canvas unit wide (2 px at 200 px per unit) for "0".."9" and "万" under a test prefix.
void AddGlyphs() {
    // Sprites are registered under global names, so a repeated call must not add them twice.
    static bool added = false;
    if (added) return;
    added = true;
    std::vector<uint8_t> px(2 * 2 * 4, 255);
    for (char c = '0'; c <= '9'; ++c) Engine::Sprites::Add(std::string("test_glyph_") + c, 2, 2, px.data());
}

// The settings go on the template before cloning, so the returned copy starts with them.
SpriteNumberGUI* Make(Engine::Node* canvas, HorizontalAlignment alignment, int maxDigits) {
    Engine::Node* templ = Engine::Node::CreateTemplateRoot("Number");
    templ->Add<Engine::Ui::Rectangle>()->SetSize({100, 40});
    auto* t = templ->Add<SpriteNumberGUI>();
    t->glyphPrefix = "test_glyph_";
    t->alignment = alignment;
    t->maxDigits = maxDigits;
    t->size = 1;
    t->spacing = 0.5f;
    return Engine::Clone(*templ, canvas, "Number")->Find<SpriteNumberGUI>();
}

// Skips glyph objects that are missing or switched off, since a shorter text can leave unused ones
// behind.
std::vector<float> ShownX(const SpriteNumberGUI* n) {
    std::vector<float> xs;
    for (const auto& h : n->Glyphs())
        if (h && h->GetNode().ActiveFlag()) xs.push_back(h->GetNode().Find<Engine::Ui::Rectangle>()->AnchoredPosition().x);
    return xs;
}

}  // namespace

TEST(SpriteNumberGUI, PlacesGlyphsByAlignmentAndCutsToMaxDigits) {
    Engine::TestApp app;
    AddGlyphs();
    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();

    SpriteNumberGUI* centre = Make(canvas, HorizontalAlignment::Center, 3);
    ASSERT_NEAR(centre->CharWidth(), 1, 1e-5f);
    centre->SetNumber("12");
    // Two glyphs of 1 unit with a 0.05 gap span 2.05: centred at -0.525 and 0.525.
    std::vector<float> xs = ShownX(centre);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], -0.525f, 1e-4f);
    EXPECT_NEAR(xs[1], 0.525f, 1e-4f);

    // The first three digits are kept and the rest dropped.
    centre->SetNumber("1234");
    EXPECT_EQ(centre->Number(), "123");
    EXPECT_EQ(ShownX(centre).size(), 3u);

    // A character without a glyph leaves its place empty; the next keeps its place.
    SpriteNumberGUI* left = Make(canvas, HorizontalAlignment::Left, 3);
    // Places are 1.05 apart, so the 2 sits at 0.5 + 2.1 = 2.6, with the gap at 1.55.
    left->SetNumber("1x2");
    xs = ShownX(left);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 0.5f, 1e-4f);
    EXPECT_NEAR(xs[1], 0.5f + 2 * 1.05f, 1e-4f);

    SpriteNumberGUI* right = Make(canvas, HorizontalAlignment::Right, 4);
    right->SetNumber("75");
    xs = ShownX(right);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[1], -0.5f, 1e-4f) << "the last glyph ends on the origin";
    right->SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(right->Glyphs()[0]->GetColor(), (Engine::Color{0.5f, 0.5f, 0.5f, 1}));
}
