/*
 * These tests check what the player sees of a character: its health bar, hit flash, highlight,
 * death fade and shadow. They work at three levels: a bare bar with only a fill, a bar built by
 * the character template, and characters in play, either probes or a real ally standing on a cell.
 * Effects run over time, so tests advance the app by part of an effect's length and sample it
 * halfway or just past its end. The bar's visibility comes from a stored setting when it spawns
 * and from a global event afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/Equipments/EquipmentData.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "skeleton/Skeleton.h"
#include "Commons/Tools/GlobalEvents.h"
#include "prefs/Prefs.h"

using namespace CharacterTest;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterHealthBar;

namespace {
// The smallest bar that can show health: one node with a fill child. The fill is assigned by hand
// because no template builds this bar.
struct Bar : ::testing::Test {
    Engine::TestApp app;
    CharacterHealthBar* bar = nullptr;
    Engine::SpriteDrawable* fill = nullptr;
    void SetUp() override {
        Engine::Prefs::UseMemory();
        Engine::Node* n = Engine::Node::CreateRoot("HealthBar");
        Engine::Node* f = n->CreateChild("Fill");
        fill = f->Add<Engine::SpriteDrawable>();
        bar = n->Add<CharacterHealthBar>();
        bar->fillTrans = f;
    }
    // The setting is not part of the fixture and would outlast it, so it is put back to visible.
    // Otherwise a test that switched it off would make the next bar start hidden.
    void TearDown() override { Engine::Prefs::WriteInt("HealthBarVisible", 1); }
};
}  // namespace

TEST_F(Bar, ShowingAgainDuringAFadeOutKeepsTheBarShown) {
    bar->Spawn();
    app.RunFor(0.3);
    EXPECT_FLOAT_EQ(bar->Alpha(), 1);
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(false);
    // A tenth of a second stops in the middle of the fade-out, so the bar is asked to show again
    // while the old fade is still running.
    app.RunFor(0.1);
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(true);
    // This wait is longer than the rest of the old fade-out. If that fade had not been cancelled,
    // it would have deactivated the node by now.
    app.RunFor(0.4);
    EXPECT_TRUE(bar->GetNode().ActiveFlag()) << "the old fade-out must not hide the bar";
    EXPECT_FLOAT_EQ(bar->Alpha(), 1);
    EXPECT_FLOAT_EQ(fill->color.a, 1);
    // The return ends the bar's subscription to the global event, so that later notifications no
    // longer reach this bar.
    bar->Return();
}

TEST_F(Bar, ABarSpawnedWhileTheSettingIsOffStartsHidden) {
    // The setting is written before the spawn and no event is sent, so the hidden start can only
    // come from reading the setting.
    Engine::Prefs::WriteInt("HealthBarVisible", 0);
    bar->Spawn();
    EXPECT_FALSE(bar->GetNode().ActiveFlag());
    EXPECT_FLOAT_EQ(fill->color.a, 0);
    bar->Return();
    // Returned, it no longer follows the setting.
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(true);
    EXPECT_FALSE(bar->GetNode().ActiveFlag());
}

TEST_F(Bar, HealthIsTheFillsWidth) {
    struct Case {
        float lost, max, scale;
    };
    // The width is one minus lost over maximum, held between 0 and 1. Losing 25 of 100 gives 0.75,
    // losing 150 would give -0.5 and becomes 0, and a negative loss would give 1.1 and becomes 1.
    for (const Case& c : {Case{0, 100, 1}, Case{25, 100, 0.75f}, Case{150, 100, 0}, Case{-10, 100, 1}}) {
        bar->UpdateHealth(c.lost, c.max);
        EXPECT_FLOAT_EQ(bar->fillTrans->LocalScale().x, c.scale) << c.lost;
    }
    // A zero maximum allows no division, so the call is ignored. The 1 expected here is what the
    // last case of the loop left behind.
    bar->UpdateHealth(10, 0);  // no maximum: unchanged
    EXPECT_FLOAT_EQ(bar->fillTrans->LocalScale().x, 1);
}

TEST_F(Battle, AFlashLastsHalfASecondAndASecondHitDoesNotRestartIt) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    AttackInfo hit;
    hit.Damage = 1;
    a->combat->ReceiveDamage(hit);
    EXPECT_FLOAT_EQ(a->effector->FillPhase(), 1);
    app.RunFor(0.2);
    a->combat->ReceiveDamage(hit);
    EXPECT_LT(a->effector->FillPhase(), 1) << "the running flash goes on";
    // The total is now 0.52 seconds after the first hit, just past the half second. A flash
    // restarted by the second hit at 0.2 would still run until 0.7 and fail the check.
    app.RunFor(0.32);
    EXPECT_FALSE(a->effector->IsFlashingWhite());
    EXPECT_FLOAT_EQ(a->effector->FillPhase(), 0);
}

TEST_F(Battle, HighlightTwiceIsOnceAndReturnRemovesIt) {
    AllyProbe* a = SpawnAlly();
    // The layer is noted before the highlight. If the second SetHighlight call took the UI layer
    // for the character's own, the return would restore the wrong one and the last check would
    // fail.
    const int ownLayer = a->GetNode().Layer();
    a->effector->SetHighlight(true);
    a->effector->SetHighlight(true);
    EXPECT_EQ(a->GetNode().Layer(), Engine::Layers::Index("UI"));
    EXPECT_TRUE(a->effector->OutlineOn());
    EXPECT_EQ(a->rayCollider->GetNode().Layer(), Engine::Layers::Index("Ally")) << "the body keeps its layer";
    // The character is destroyed while still highlighted, so it is the return that has to undo the
    // outline, the flag and the layer.
    a->DestroyCharacter(0);
    EXPECT_FALSE(a->effector->OutlineOn());
    EXPECT_FALSE(a->effector->isHighlight);
    EXPECT_EQ(a->GetNode().Layer(), ownLayer);
}

// ---- the bar's level digits and equipment icons, on the bar every character template builds ----

namespace {
// Takes the bar out of a figure made by the template builder, so digits, slots and their places
// are the ones characters really get. If no bar is found, the fatal check in SetUp keeps the test
// body from running.
struct BuiltBar : ::testing::Test {
    Engine::TestApp app;
    CharacterHealthBar* bar = nullptr;
    void SetUp() override {
        Engine::Prefs::UseMemory();
        Engine::Node* root = Engine::Node::CreateRoot("Figure");
        Characters::Common::CharacterTemplateBuilder::Parts parts;
        Characters::Common::CharacterTemplateBuilder::Build(*root, parts);
        bar = root->FindBelow<CharacterHealthBar>(true);
        ASSERT_NE(bar, nullptr);
    }
    // Gives an empty name both for a missing drawable and for one without a sprite, so a hidden
    // digit or icon can be compared like a shown one.
    static std::string Shown(const Engine::SpriteDrawable* d) {
        return d && d->GetSprite() ? d->GetSprite()->name : "";
    }
};
}  // namespace

TEST_F(BuiltBar, LevelDigitsOneCentredOrTwoApartAndOutOfRangeLevelsChangeNothing) {
    Engine::SpriteDrawable* first = bar->digitRenderers[0].Get();
    Engine::SpriteDrawable* second = bar->digitRenderers[1].Get();
    // A single digit uses the first renderer, moved to the centre at x 0, and leaves the second
    // empty. Level 18 splits into 1 and 8, and the first renderer then has to move to the tens
    // position.
    bar->UpdateLevel(7);
    EXPECT_EQ(Shown(first), "card_digit_7");
    EXPECT_EQ(Shown(second), "");
    EXPECT_FLOAT_EQ(first->GetNode().LocalPosition().x, 0);
    bar->UpdateLevel(18);
    EXPECT_EQ(Shown(first), "card_digit_1");
    EXPECT_EQ(Shown(second), "card_digit_8");
    EXPECT_FLOAT_EQ(first->GetNode().LocalPosition().x, CharacterHealthBar::TensDigitPos.x);
    EXPECT_FLOAT_EQ(second->GetNode().LocalPosition().x, CharacterHealthBar::UnitsDigitPos.x);
    // Two renderers cannot show 100, and -1 has no digits to show. Both calls must leave the 1 and
    // 8 of the last valid level in place.
    for (int bad : {100, -1}) {
        bar->UpdateLevel(bad);
        EXPECT_EQ(Shown(first), "card_digit_1") << bad;
        EXPECT_EQ(Shown(second), "card_digit_8") << bad;
    }
    bar->UpdateLevel(9);
    EXPECT_EQ(Shown(first), "card_digit_9");
    EXPECT_EQ(Shown(second), "") << "the units digit of 18 does not linger";
}

TEST_F(BuiltBar, EquipmentIconsShowTheFirstThreePiecesAndNoneHidesEverySlot) {
    std::vector<Characters::Common::Equipment*> pieces;
    // Four pieces are made for three slots. The fourth finds no place in the full list and is used
    // alone further down.
    for (const char* sprite : {"equip_sword", "equip_shield", "equip_armor", "equip_gloves"}) {
        auto data = std::make_shared<Items::Equipments::EquipmentData>();
        data->sprite = sprite;
        Engine::Node* n = Engine::Node::CreateRoot(sprite);
        auto* piece = n->Add<Characters::Common::Equipment>();
        piece->data = data;
        pieces.push_back(piece);
    }
    // A slot is the parent of its icon's node and is hidden by a scale of 0, so the scale tells
    // whether it is shown.
    auto slotScale = [&](size_t i) { return bar->equipRenderers[i]->GetNode().Parent()->LocalScale().x; };
    bar->UpdateEquip(pieces);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Shown(bar->equipRenderers[i].Get()), pieces[i]->data->sprite) << i;
        EXPECT_FLOAT_EQ(slotScale(i), 1) << i;
    }
    // A shorter list has to clean up after a longer one: the first slot changes its icon, and the
    // slots used before but not now go back to scale 0.
    bar->UpdateEquip({pieces[3]});
    EXPECT_EQ(Shown(bar->equipRenderers[0].Get()), "equip_gloves");
    EXPECT_FLOAT_EQ(slotScale(1), 0) << "slots past the list are hidden again";
    bar->UpdateEquip({});
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(slotScale(i), 0) << i;
        EXPECT_EQ(Shown(bar->equipRenderers[i].Get()), "") << i;
    }
}

TEST(BarLook, EachSideColoursItsFillAndBadgeAndPlacesItsEquipmentRow) {
    Engine::TestApp app;
    // Both sides go through the same builder, so the differences in colour and position can only
    // come from the side given in the parts.
    for (auto side : {Characters::Common::CharacterType::Ally, Characters::Common::CharacterType::Enemy}) {
        Engine::Node* root = Engine::Node::CreateRoot("Figure");
        Characters::Common::CharacterTemplateBuilder::Parts parts;
        parts.side = side;
        Characters::Common::CharacterTemplateBuilder::Build(*root, parts);
        auto* bar = root->FindBelow<CharacterHealthBar>(true);
        const bool ally = side == Characters::Common::CharacterType::Ally;
        const Engine::Color want = ally ? CharacterHealthBar::AllyHealthBarColor : CharacterHealthBar::EnemyHealthBarColor;
        for (const char* part : {"Fill", "LevelFrame"}) {
            const Engine::Color c = bar->GetNode().Child(part)->Find<Engine::SpriteDrawable>()->color;
            EXPECT_FLOAT_EQ(c.r, want.r) << part;
            EXPECT_FLOAT_EQ(c.g, want.g) << part;
        }
        // The equipment row stays at 0 for an ally and moves to 1.334 for an enemy.
        EXPECT_FLOAT_EQ(bar->GetNode().Child("EquipSlotGroup")->LocalPosition().x, ally ? 0.0f : 1.334f);
    }
}

TEST_F(Bar, SwitchingTheSettingOffFadesEverySpawnedBarOutAndDeactivatesIt) {
    Engine::Node* other = Engine::Node::CreateRoot("HealthBar2");
    // This bar gets no fill assigned, so its fade is judged by its alpha and its active flag
    // alone.
    auto* second = other->Add<CharacterHealthBar>();
    bar->Spawn();
    second->Spawn();
    app.RunFor(0.3);
    Engine::Prefs::WriteInt("HealthBarVisible", 0);
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(false);
    // The fade is sampled twice: after 0.1 seconds the alpha must be somewhere in between with the
    // node still active, and after 0.25 seconds the node must be off. Deactivating at once would
    // fail the first sample.
    app.RunFor(0.1);
    for (CharacterHealthBar* b : {bar, second}) {
        EXPECT_GT(b->Alpha(), 0.2f);
        EXPECT_LT(b->Alpha(), 0.8f);
        EXPECT_TRUE(b->GetNode().ActiveFlag()) << "still fading";
    }
    app.RunFor(0.15);
    for (CharacterHealthBar* b : {bar, second}) EXPECT_FALSE(b->GetNode().ActiveFlag());
    bar->Return();
    second->Return();
}

// ---- the flash, the death fade and the shadow on a real character ----

namespace {
struct Figures : Field {
    // Looks the ally up by its id and spawns it on the given cell. The result is null if the id is
    // not in the list or the cell does not exist.
    Characters::Common::Ally* PlaceBaker(int row, int col) {
        const auto& list = *game->allyDataSO;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i).charId == "Baker_A1")
                if (UI::Cell* cell = UI::CellManager::GetCell(row, col))
                    return Commons::Tools::SpawnFactory::SpawnAlly(list.Item(i), *cell);
        return nullptr;
    }
    Characters::Common::Ally* Standing(int row, int col) {
        Characters::Common::Ally* a = PlaceBaker(row, col);
        EXPECT_NE(a, nullptr);
        // A placed ally first walks to its cell. Waiting for its arrival keeps that walk out of
        // the timings measured later; a negative result means it never arrived.
        EXPECT_GE(RunUntil([&] { return a->animator->isReached(); }), 0);
        return a;
    }
};
AttackInfo Hit(float damage) {
    AttackInfo hit;
    hit.Damage = damage;
    hit.IsRealDamage = true;
    return hit;
}
}  // namespace

// The flash belongs to the life it started in: it runs out on a corpse as on a living character,
// and a character returned mid-flash comes back unflashed.
TEST_F(Figures, AFlashEndsEvenIfTheCharacterDiesMidFlash) {
    Characters::Common::Ally* a = Standing(2, 3);
    a->combat->ReceiveDamage(Hit(1));
    ASSERT_TRUE(a->effector->IsFlashingWhite());
    app.RunFor(0.1);
    a->KillSelf();  // dies with its death animation, mid-flash
    ASSERT_TRUE(a->isDeath());
    // Together with the 0.1 before death this makes 0.55 seconds, past the flash's half second.
    // The corpse is still playing its death animation then, so the flash ended by its own timer
    // and not through a return to the pool.
    app.RunFor(0.45);
    EXPECT_FALSE(a->effector->IsFlashingWhite());
    EXPECT_FLOAT_EQ(a->effector->FillPhase(), 0);

    Characters::Common::Ally* b = Standing(3, 3);
    b->combat->ReceiveDamage(Hit(1));
    app.RunFor(0.1);
    Engine::Node* object = &b->GetNode();
    // The return comes 0.1 seconds into the flash, with most of it still to run, so any part that
    // carried over would be visible on the next life.
    b->ReturnToPool();
    Characters::Common::Ally* again = PlaceBaker(4, 3);
    // The checks below mean something only if the pool gave back the very object that was
    // flashing.
    ASSERT_EQ(&again->GetNode(), object);
    EXPECT_FALSE(again->effector->IsFlashingWhite());
    EXPECT_FLOAT_EQ(again->effector->FillPhase(), 0);
}

// A death with its animation: the character goes back to its pool one second after the
// animation ends, its figure, bar and shadow fading together.
TEST_F(Figures, TheDeathFadeTakesTheBarAndShadowAlongAndEndsOneSecondAfterTheAnimation) {
    Characters::Common::Ally* a = Standing(2, 5);
    a->KillSelf();
    // RunUntil gives the number of frames it took, and at 60 frames a second the 1.1 seconds
    // expected are about 66 frames.
    int animEnd = RunUntil([&] { return a->effector->IsFadingOut(); });
    ASSERT_GE(animEnd, 0);
    EXPECT_NEAR(animEnd / 60.0, 1.1, 0.05) << "the Baker's death animation";
    // Half of the one-second fade has passed, so the figure should be about half transparent.
    app.RunFor(0.5);
    const float figure = a->animator->SkeletonAlpha();
    EXPECT_NEAR(figure, 0.5f, 0.05f);
    // The bar and the shadow are compared with the figure's own alpha, not with 0.5, because they
    // have to match it at each moment and not merely fade at a similar pace.
    EXPECT_FLOAT_EQ(a->healthBar->Alpha(), figure);
    EXPECT_FLOAT_EQ(a->shadow->GetNode().Find<Engine::SpriteDrawable>()->color.a, figure);
    const int rest = RunUntil([&] { return a->IsInPool(); });
    // The half second already waited is added back, so the whole fade is measured against one
    // second.
    EXPECT_NEAR(0.5 + rest / 60.0, 1.0, 0.05);
}

// The shadow sits under the drawn figure, as wide as it plus the padding, and stays on the
// ground while the figure is lifted and its height locked.
TEST_F(Figures, TheShadowFollowsTheFeetAndStaysOnTheGroundWhenLocked) {
    Characters::Common::Ally* a = Standing(3, 4);
    auto* fitter = a->shadow.Get();
    Engine::Node& shadow = fitter->GetNode();
    const auto* skeleton = a->SkeletonNode()->FindBelow<Engine::Skeleton>(true);
    ASSERT_NE(skeleton, nullptr);
    // The ground line is noted before the figure is lifted, as the later checks need the height of
    // a standing figure.
    const float groundY = shadow.Position().y;
    // The figure moves sideways as well as up, so one step tests both rules: the shadow must
    // follow in x and ignore the change in y.
    a->SkeletonNode()->Translate({0.6f, 1.5f, 0});
    fitter->LockedY(true);
    app.Run(2);
    const Engine::Rect b = skeleton->DrawnBounds();
    // The drawn bounds start at their left edge, so half the width is added to get the middle of
    // the figure.
    EXPECT_NEAR(shadow.Position().x, b.x + 0.5f * b.w, 1e-3f);
    EXPECT_NEAR(shadow.Position().y, groundY, 1e-4f) << "locked on the ground";
    EXPECT_NEAR(shadow.LocalScale().x, (b.w + Characters::Controller::CharShadowFitter::ShadowPadding) * 0.9f, 1e-3f);
    fitter->LockedY(false);
    app.Run(2);
    // The figure has not been lowered again, so the shadow keeps its height here even without the
    // lock.
    EXPECT_NEAR(shadow.Position().y, groundY, 1e-4f) << "unlocked, it sits on its parent's ground line";
}

// Switches for measuring the board with and without flashes and shadows.
TEST_F(Figures, FlashesAndShadowsCanBeSwitchedOffAndOnAgain) {
    using Characters::Controller::CharShadowFitter;
    using Characters::Controller::EffectsController;
    Characters::Common::Ally* a = Standing(2, 2);
    auto* shadow = a->shadow->GetNode().Find<Engine::SpriteDrawable>();
    const Engine::Sprite* picture = shadow->GetSprite();
    // Both switches are static and so apply to every character. They are set back to true further
    // down, since a false value would carry over into later tests.
    EffectsController::IsFlashEnabled = false;
    CharShadowFitter::IsShadowEnabled = false;
    a->combat->ReceiveDamage(Hit(1));
    app.Step();
    EXPECT_FALSE(a->effector->IsFlashingWhite());
    // A switched-off shadow loses its sprite on the next frame while its node stays. Switching it
    // on again must bring back the same picture, which is why the pointer was kept.
    EXPECT_EQ(shadow->GetSprite(), nullptr);
    EffectsController::IsFlashEnabled = true;
    CharShadowFitter::IsShadowEnabled = true;
    app.Step();
    EXPECT_EQ(shadow->GetSprite(), picture);
    // The hit taken while flashes were off started none, so a new hit is needed to see one.
    a->combat->ReceiveDamage(Hit(1));
    EXPECT_TRUE(a->effector->IsFlashingWhite());
}
