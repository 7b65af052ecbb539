/*
 * Checks the short-lived numbers shown in the game: damage numbers for a struck character and gain
 * or loss texts on a canvas. Both are spawned from a template, change while the app steps frames,
 * and go back to a pool from which later spawns take them. The tests therefore spawn, run the app
 * for a known time and look at the text, colour, drawn vertices or pool counts. Gain texts share
 * one static pool, which is given a template before the first spawn and reset afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Commons/CustomComponent/AssetChangeText.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Manager/SceneManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "render/Renderer.h"
#include "text/TextDrawable.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using namespace CharacterTest;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterType;
using Commons::CustomComponent::AssetChangeText;
using Commons::CustomComponent::DamageText;

namespace {

// Members are built in the order they are declared, so the app exists before the template is made
// and is destroyed after the other member.
struct DamageFixture {
    Engine::TestApp app;
    DamageText* tmpl = DamageText::BuildTemplate(nullptr);

    // Fills in just the fields these tests vary and spawns at the fixed point (1, 2), which the
    // jitter checks rely on.
    DamageText* Hit(CharacterType victim, float damage, bool crit = false, bool real = false) {
        AttackInfo info;
        info.Damage = damage;
        info.IsCrit = crit;
        info.IsRealDamage = real;
        return tmpl->Spawn(victim, {1, 2}, info);
    }
};

}  // namespace

TEST(DamageText, RoundsHalvesToEvenAndColoursBySideAndKind) {
    DamageFixture f;
    struct Case { CharacterType side; float damage; bool real; const char* shown; Engine::Color color; };
    // 12.5 and 13.5 lie halfway and go to the even neighbours 12 and 14, and 0.5 goes to 0. The
    // colour depends on two things, the victim's side and whether the damage is real.
    const Case cases[] = {
        {CharacterType::Enemy, 12.5f, false, "12", DamageText::EnemyDamageColor},
        {CharacterType::Enemy, 13.5f, false, "14", DamageText::EnemyDamageColor},
        {CharacterType::Enemy, 7.49f, true, "7", DamageText::EnemyRealDamageColor},
        {CharacterType::Ally, 0.5f, false, "0", DamageText::AllyDamageColor},
        {CharacterType::Ally, 99.51f, true, "100", DamageText::AllyRealDamageColor},
    };
    for (const Case& c : cases) {
        DamageText* t = f.Hit(c.side, c.damage, false, c.real);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ShownText(), c.shown) << c.damage;
        EXPECT_EQ(t->color, c.color) << c.damage;
        EXPECT_FALSE(t->leftTextEnabled);
        // Started within the jitter of the victim's chest.
        const Engine::Vec3 p = t->GetNode().Position();
        EXPECT_LE(std::abs(p.x - 1), DamageText::RandomOffset + 1e-5f);
        EXPECT_LE(std::abs(p.y - 2), DamageText::RandomOffset + 1e-5f);
    }
    // There is no colour for a neutral victim, so the spawn throws instead of showing a number in
    // some default colour.
    EXPECT_THROW(f.Hit(CharacterType::Neutral, 5), std::out_of_range);
}

TEST(DamageText, CriticalHitShowsTheTintedIconAndTheOutlineFollowsTheNumber) {
    DamageFixture f;
    DamageText* t = f.Hit(CharacterType::Ally, 20, /*crit=*/true, /*real=*/true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->leftTextEnabled);
    EXPECT_EQ(t->leftText, "<sprite name=\"crit_icon\" color=\"#FFFFCC\">");
    EXPECT_EQ(t->color, DamageText::AllyRealDamageColor);
    // The icon is a tag in front of the digits within one string, so the shown text is the tag
    // followed by the number.
    EXPECT_EQ(t->ShownText(), t->leftText + "20");
    // A frame has to pass before the outline's text and the draw list of the last frame can be
    // read.
    f.app.Step();
    Engine::Node& n = t->GetNode();
    ASSERT_EQ(n.ChildCount(), 1u);
    Engine::Node& outline = *n.ChildAt(0);
    EXPECT_EQ(outline.Find<Engine::TextDrawable>()->GetText(), t->ShownText());
    EXPECT_EQ(outline.Find<Engine::TextDrawable>()->Repeats().size(), 8u);

    // Drawn: the outline's glyph item holds eight copies of the number's quads, the first shifted
    // left by the outline offset, the second right; the icon is outlined the same way.
    const Engine::DrawList& list = Engine::Render::LastFrame().passes[size_t(Engine::RenderPass::World)].list;
    // Items are sorted by the node that drew them: the number itself or its outline child. Both
    // lists keep draw order, so equal positions can be compared as pairs.
    std::vector<const Engine::DrawItem*> mine, shade;
    for (const Engine::DrawItem& it : list.Items()) {
        if (it.node.Get() == &n) mine.push_back(&it);
        if (it.node.Get() == &outline) shade.push_back(&it);
    }
    ASSERT_EQ(mine.size(), 2u);  // the digits and the icon
    ASSERT_EQ(shade.size(), mine.size());
    // The offset is given in the text's local units while the vertices are in world space, hence
    // the scale.
    const float step = DamageText::OutlineOffset * n.WorldScale().x;
    for (size_t k = 0; k < mine.size(); ++k) {
        // The copies lie one after another, so copy c of vertex v is at firstVertex + c x
        // vertexCount + v. If the digits had 8 vertices, the outline item would have 64, with the
        // left copy at 0 and the right one at 8.
        ASSERT_EQ(shade[k]->vertexCount, 8 * mine[k]->vertexCount);
        for (uint32_t v = 0; v < mine[k]->vertexCount; ++v) {
            const Engine::Vec3 p = list.WorldVertices()[mine[k]->firstVertex + v].position;
            const Engine::Vec3 left = list.WorldVertices()[shade[k]->firstVertex + v].position;
            const Engine::Vec3 right = list.WorldVertices()[shade[k]->firstVertex + mine[k]->vertexCount + v].position;
            EXPECT_NEAR(left.x, p.x - step, 1e-4f);
            EXPECT_NEAR(right.x, p.x + step, 1e-4f);
            EXPECT_NEAR(left.y, p.y, 1e-4f);
        }
    }
}

TEST(DamageText, ColorToHexTruncatesAndClampsChannels) {
    struct Case { Engine::Color c; const char* hex; };
    const float inf = std::numeric_limits<float>::infinity();
    // Channels are scaled by 255 and cut off: 0.9 gives 229.5, so 229 or E5, and 0.25 gives 63.75,
    // so 63 or 3F. Values of 2 and -1 are clamped to FF and 00, infinity becomes 00, and alpha is
    // left out of the text.
    for (const Case& c : {Case{{0.9f, 0.9f, 0, 1}, "#E5E500"}, Case{{1, 0.4f, 0.25f, 0.1f}, "#FF663F"},
                          Case{{2, -1, inf, 1}, "#FF0000"}, Case{{1, 1, 0.8f, 1}, "#FFFFCC"}})
        EXPECT_EQ(DamageText::ColorToHex(c.c), c.hex);
}

// The jitter must not draw from the battle's generator: switching damage numbers on or off would
// otherwise change every later roll of a seeded battle.
TEST(DamageText, JitterLeavesTheBattleRandomSequenceAlone) {
    DamageFixture f;
    Engine::Random::Seed(7);
    // The comma seeds again and then takes the first roll, which is the value the battle should
    // still get after the numbers are spawned.
    const float expected = (Engine::Random::Seed(7), Engine::Random::Unit());
    Engine::Random::Seed(7);
    for (int i = 0; i < 5; ++i) f.Hit(CharacterType::Enemy, 3);
    EXPECT_EQ(Engine::Random::Unit(), expected);
}

TEST_F(Battle, AHitShowsItsNumberOnlyWhileTheSettingIsOn) {
    auto* game = Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
    game->damageNumber = DamageText::BuildTemplate(nullptr);
    // The setting is static and outlives the test, so its old value is kept and restored below.
    const bool before = Manager::SceneManager::DamageNumberVisible;
    EnemyProbe* e = SpawnEnemy({3, 0});
    AttackInfo hit;
    hit.Damage = 6.5f;

    Manager::SceneManager::DamageNumberVisible = true;
    e->combat->ReceiveDamage(hit);
    ASSERT_EQ(game->damageNumber.Get()->LiveCount(), 1);
    Manager::SceneManager::DamageNumberVisible = false;
    e->combat->ReceiveDamage(hit);
    // No frame has run between the two hits, so the first number is still live and a second one
    // would have made the count 2.
    EXPECT_EQ(game->damageNumber.Get()->LiveCount(), 1);
    Manager::SceneManager::DamageNumberVisible = before;

    // Numbers are pooled: after they finish, a second burst reuses them.
    app.RunFor(1.0);
    EXPECT_EQ(game->damageNumber.Get()->LiveCount(), 0);
    EXPECT_EQ(game->damageNumber.Get()->PooledCount(), 1);
}

namespace {

// Prepares a canvas and a pool whose template hangs under it. The order matters: the canvas comes
// first, then the pool, then a step before a test spawns anything.
struct GainFixture {
    Engine::TestApp app;
    Engine::Node* canvas = nullptr;
    GainFixture() {
        canvas = Engine::Node::CreateRoot("TopCanvas");
        canvas->Add<Engine::Ui::Canvas>();
        AssetChangeText::InitializePool(AssetChangeText::BuildTemplate(canvas, Engine::Color{1, 0.85f, 0.3f, 1}));
        app.Step();
    }
    ~GainFixture() {
        // The destructor body runs before the app member is destroyed, so the static pool lets go
        // of its texts while the engine still exists. Time is set running again because one test
        // stops it.
        AssetChangeText::InitializePool(nullptr);
        Engine::Time::SetScale(1);
    }
};

std::string TextOf(AssetChangeText* t) { return t->GetNode().Find<Engine::Ui::Text>()->GetText(); }

}  // namespace

TEST(AssetChangeText, FormatsGainsAndLosses) {
    std::string s;
    // The smallest int cannot be negated within an int, so its digits need separate care. Zero
    // counts as a gain. The same string is used throughout, so the function must replace its
    // content, not append.
    for (auto [v, text] : {std::pair{25, "+ 25"}, std::pair{-5, "- 5"}, std::pair{0, "+ 0"},
                           std::pair{INT_MIN, "- 2147483648"}}) {
        AssetChangeText::FormatChange(v, s);
        EXPECT_EQ(s, text);
    }
}

TEST(AssetChangeText, OverlappingGainsUseTwoTextsAndALaterOneReusesTheFirstQueued) {
    GainFixture f;
    AssetChangeText* a = AssetChangeText::Spawn(25, {400, 300});
    f.app.RunFor(0.5);
    AssetChangeText* b = AssetChangeText::Spawn(10, {400, 300});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetNode().Name(), "AssetChangeText_25");
    EXPECT_EQ(TextOf(a), "+ 25");
    // By now the first text has had 2 seconds and the second 1.5, enough for both to finish. The
    // first one finished earlier and stands at the front of the queue, so the next spawn takes it.
    f.app.RunFor(1.5);
    EXPECT_FALSE(a->GetNode().IsActive());
    EXPECT_EQ(AssetChangeText::AvailableCount(), 2u);

    AssetChangeText* c = AssetChangeText::Spawn(-5, {400, 300});
    EXPECT_EQ(c, a);
    EXPECT_EQ(TextOf(c), "- 5");
    // A reused text starts again from nothing, in its authored colour.
    f.app.Step();
    EXPECT_LT(c->GetNode().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(c->GetNode().Find<Engine::Ui::Text>()->GetAlpha(), 1.0f);
}

TEST(AssetChangeText, RisesAndFadesWhileTheGameIsPaused) {
    GainFixture f;
    AssetChangeText* a = AssetChangeText::Spawn(25, {400, 300});
    const float startY = a->GetNode().Position().y;
    // A scale of 0 stops game time, so any movement seen from here on must come from unscaled
    // time.
    Engine::Time::SetScale(0);
    f.app.RunFor(0.8);
    EXPECT_GT(a->GetNode().Position().y, startY + 10);
    EXPECT_LT(a->GetNode().Find<Engine::Ui::Text>()->GetAlpha(), 1.0f);
    f.app.RunFor(0.6);
    // After 1.4 seconds in total the text has finished and is back in the pool, still without game
    // time moving.
    EXPECT_EQ(AssetChangeText::AvailableCount(), 1u);
}

TEST(AssetChangeText, TheBreadCounterShowsItsGainsAtItsSpawnPoint) {
    GainFixture f;
    Engine::Node* n = f.canvas->CreateChild("BreadCounter");
    n->Add<Engine::Ui::Rectangle>()->SetSize({300, 90});
    n->Add<Engine::Ui::Group>();
    auto* bread = n->Add<UI::Counter::BreadCounterPopup>();
    Engine::Node* at = n->CreateChild("FloatTextSpawnPoint");
    at->Add<Engine::Ui::Rectangle>();
    bread->floatTextSpawnPoint = at;
    f.app.Step();
    bread->AddBread(25);
    bread->AddBread(-10);  // a payment shows no text
    f.app.Step();
    int shown = 0;
    // Spawned texts are children of the canvas, next to the counter. They are recognised by the
    // start of their name, which ends in the amount, so a text for the payment of 10 would raise
    // the count to 2.
    for (size_t i = 0; i < f.canvas->ChildCount(); ++i)
        if (f.canvas->ChildAt(i)->Name().rfind("AssetChangeText_", 0) == 0) {
            ++shown;
            EXPECT_EQ(f.canvas->ChildAt(i)->Name(), "AssetChangeText_25");
        }
    EXPECT_EQ(shown, 1);
}
