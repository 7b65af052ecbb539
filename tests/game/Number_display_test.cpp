/*
 * Checks how numbers are turned into glyphs, in the world by SpriteNumber and on a canvas by
 * OptimizedImageNumber, and that EmptyImage takes pointer hits without drawing. Glyph sprites are
 * built in memory, so expected positions follow from known sizes. The fixture sets the glyph list
 * and digit limit on an inactive node, activates it and calls OnTest; tests then call SetNumber
 * and read the result through Shown. SpriteNumber answers within SetNumber, while the image strip
 * needs another frame, so its test steps the app before reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commons/CustomComponent/SpriteNumber.h"
#include "UI/Components/EmptyImage.h"
#include "UI/Components/OptimizedImageNumber.h"
#include "app/TestApp.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"

using UI::Components::HorizontalAlignment;
using Commons::CustomComponent::SpriteNumber;

namespace {

// Glyphs 1 world unit wide (200 px at 200 px per unit) named like the authored ones.
const Engine::Sprite* Glyph(const std::string& name, int widthPx = 200) {
    // Four bytes per pixel, all 255, give an opaque white glyph; the default width takes 200 * 40
    // * 4 = 32000 bytes.
    std::vector<uint8_t> px(size_t(widthPx) * 40 * 4, 255);
    return Engine::Sprites::Add(name, widthPx, 40, px.data());
}

struct SpriteNumberFixture {
    Engine::TestApp app;
    SpriteNumber* number = nullptr;

    explicit SpriteNumberFixture(int maxDigits, bool withWan = true) {
        Engine::Node* n = Engine::Node::CreateRoot("Beans");
        // Created inactive so the authored fields are in place before the component measures.
        n->Activate(false);
        number = n->Add<SpriteNumber>();
        // The leading character of a sprite's name ties it to the character it draws, so "7_glyph"
        // is used for 7.
        for (int d = 0; d <= 9; ++d) number->numberSprites.push_back(Glyph(std::to_string(d) + "_glyph"));
        if (withWan) number->numberSprites.push_back(Glyph("万_glyph"));
        number->maxDigits = maxDigits;
        n->Activate(true);
        number->OnTest();
    }
    // The glyph names and x positions of the shown digits, in order.
    std::vector<std::pair<std::string, float>> Shown() const {
        std::vector<std::pair<std::string, float>> out;
        // Digits() also holds entries that are not in use. Dead handles and inactive nodes are
        // skipped, so "7" with a limit of three yields one entry.
        for (const auto& h : number->Digits())
            if (auto* d = h.Get(); d && d->GetNode().IsActive())
                out.emplace_back(d->GetSprite()->name, d->GetNode().LocalPosition().x);
        return out;
    }
};

}  // namespace

TEST(SpriteNumber, CutsToMaxDigitsByCharactersNotBytes) {
    SpriteNumberFixture f(3);
    ASSERT_EQ(f.number->Digits().size(), 3u);
    // This is three characters but five bytes in UTF-8, as 万 takes three. Cutting after three
    // bytes would keep "20" and a broken piece of 万.
    f.number->SetNumber("20万");
    EXPECT_EQ(f.number->Number(), "20万");
    auto shown = f.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].first, "万_glyph");

    f.number->SetNumber("15万");
    shown = f.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "1_glyph");
    EXPECT_EQ(shown[1].first, "5_glyph");

    f.number->SetNumber("1234");
    // Number() returns the text after the cut, not what was passed in, and the cut keeps the
    // leading characters.
    EXPECT_EQ(f.number->Number(), "123");
    shown = f.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].first, "3_glyph");

    f.number->SetNumber("7");
    EXPECT_EQ(f.Shown().size(), 1u);  // the earlier digits are hidden again
}

TEST(SpriteNumber, AlignmentPlacesGlyphsAroundTheOrigin) {
    struct Case { HorizontalAlignment a; float first, second; };
    // 1-unit glyphs, spacing 0.5 tenths: two characters span 2.05 units, one step is 1.05.
    for (const Case& c : {Case{HorizontalAlignment::Center, -0.525f, 0.525f},
                          Case{HorizontalAlignment::Left, 0.5f, 1.55f},
                          Case{HorizontalAlignment::Right, -1.55f, -0.5f}}) {
        // Centred, the span runs from -1.025 to 1.025, so the first glyph's middle is at -1.025 +
        // 0.5 = -0.525. Left-aligned, it starts at the origin: 0.5, then 0.5 + 1.05 = 1.55.
        // Right-aligned is the mirror image.
        SpriteNumberFixture f(2);
        // The alignment is set before SetNumber, so the glyphs are placed with it.
        f.number->alignment = c.a;
        f.number->SetNumber("42");
        const auto shown = f.Shown();
        ASSERT_EQ(shown.size(), 2u) << int(c.a);
        EXPECT_NEAR(shown[0].second, c.first, 1e-5) << int(c.a);
        EXPECT_NEAR(shown[1].second, c.second, 1e-5) << int(c.a);
    }
}

TEST(SpriteNumber, CharacterWithoutGlyphLeavesAGapOfOneStep) {
    SpriteNumberFixture f(3, /*withWan=*/false);
    f.number->SetNumber("1万2");
    const auto shown = f.Shown();
    ASSERT_EQ(shown.size(), 2u);
    // The missing 万 still takes up its place: from 1 to 2 is two steps, 2.1 units, not one.
    EXPECT_NEAR(shown[1].second - shown[0].second, 2 * 1.05f, 1e-5);
}

TEST(SpriteNumber, ACloneOwnsItsOwnDigitsAndTheFirstGlyphOfACharacterWins) {
    SpriteNumberFixture f(2);
    // A second "1…" sprite later in the list is ignored.
    f.number->numberSprites.push_back(Glyph("1_other"));
    // Runs again after the list has grown, so that the extra sprite has had its chance to replace
    // the first one.
    f.number->OnTest();
    f.number->SetNumber("11");
    for (const auto& [name, x] : f.Shown()) EXPECT_EQ(name, "1_glyph");

    Engine::Handle<Engine::Node> copy = Engine::Clone(f.number->GetNode(), nullptr, "Beans (1)");
    f.app.Step();  // the template's copied digits are destroyed at the end of the frame
    auto* other = copy.Get()->Find<SpriteNumber>();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->Digits().size(), 2u);
    // Counts the drawing children themselves, not the Digits() list. Copied digits that were left
    // behind would bring this to four.
    size_t renderers = 0;
    for (size_t i = 0; i < copy.Get()->ChildCount(); ++i)
        if (copy.Get()->ChildAt(i)->Find<Engine::SpriteDrawable>()) ++renderers;
    EXPECT_EQ(renderers, 2u);
    // Handles still pointing at the original's digits would have the wrong parent here.
    for (const auto& h : other->Digits()) EXPECT_EQ(h.Get()->GetNode().Parent(), copy.Get());
}

TEST(OptimizedImageNumber, PadsWithZerosAndShowsLeadingDigitsFromTheNextFrame) {
    Engine::TestApp app;
    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();
    Engine::Node* n = canvas->CreateChild("Strip");
    n->Add<Engine::Ui::Rectangle>();
    auto* strip = n->Add<UI::Components::OptimizedImageNumber>();
    // The strip is 400 px wide and holds ten digits side by side, 40 px for each.
    std::vector<uint8_t> px(400 * 56 * 4, 255);
    strip->numberAtlas = Engine::Sprites::Add("digit_strip_test", 400, 56, px.data());
    strip->digits = 3;
    app.Step();
    ASSERT_EQ(strip->DigitImages().size(), 3u);

    strip->SetNumber(7);
    // -1 marks a place that has not been given a digit yet.
    EXPECT_EQ(strip->ShownDigits(), (std::vector<int>{-1, -1, -1}));  // not before the next frame
    app.Step();
    EXPECT_EQ(strip->ShownDigits(), (std::vector<int>{0, 0, 7}));
    strip->SetNumber(1234);
    app.Step();
    // Too long a number loses its last digits: 1234 in three places shows 123, not 234.
    EXPECT_EQ(strip->ShownDigits(), (std::vector<int>{1, 2, 3}));
    // Each image shows its tenth of the strip's own uv box.
    const Engine::Vec4 uv = strip->numberAtlas->uv;
    // The third image shows a 3, so its left edge lies three tenths of the way along the strip.
    // The offset is taken within the sprite's own uv range, as the strip need not fill its
    // texture.
    const Engine::Rect third = strip->DigitImages()[2].Get()->UvRect();
    EXPECT_NEAR(third.x, uv.x + 0.3f * (uv.z - uv.x), 1e-6);
    EXPECT_NEAR(third.w, 0.1f * (uv.z - uv.x), 1e-6);
}

TEST(EmptyImage, DrawsNothingButTakesPointerHits) {
    Engine::TestApp app;
    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();
    Engine::Node* n = canvas->CreateChild("HitArea");
    n->Add<Engine::Ui::Rectangle>()->SetSize({200, 200});
    auto* image = n->Add<UI::Components::EmptyImage>();
    app.Step();
    EXPECT_TRUE(image->Mesh().empty());
    std::vector<Engine::Ui::Hit> hits;
    // The point lies inside the 200 x 200 area in the middle of the screen. The area must be the
    // first hit although its mesh is empty.
    Engine::Ui::Pointer::HitAll({960, 540}, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().node, n);
}
