#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "prefs/Prefs.h"

using namespace CharacterTest;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterHealthBar;

namespace {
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
    void TearDown() override { Engine::Prefs::WriteInt("HealthBarVisible", 1); }
};
}  // namespace

TEST_F(Bar, ShowingAgainDuringAFadeOutKeepsTheBarShown) {
    bar->Spawn();
    app.RunFor(0.3);
    EXPECT_FLOAT_EQ(bar->Alpha(), 1);
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(false);
    app.RunFor(0.1);
    Commons::Tools::GlobalEvents::NotifyOnHealthBarVisibilityChanged(true);
    app.RunFor(0.4);
    EXPECT_TRUE(bar->GetNode().ActiveFlag()) << "the old fade-out must not hide the bar";
    EXPECT_FLOAT_EQ(bar->Alpha(), 1);
    EXPECT_FLOAT_EQ(fill->color.a, 1);
    bar->Return();
}

TEST_F(Bar, ABarSpawnedWhileTheSettingIsOffStartsHidden) {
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
    for (const Case& c : {Case{0, 100, 1}, Case{25, 100, 0.75f}, Case{150, 100, 0}, Case{-10, 100, 1}}) {
        bar->UpdateHealth(c.lost, c.max);
        EXPECT_FLOAT_EQ(bar->fillTrans->LocalScale().x, c.scale) << c.lost;
    }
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
    app.RunFor(0.32);
    EXPECT_FALSE(a->effector->IsFlashingWhite());
    EXPECT_FLOAT_EQ(a->effector->FillPhase(), 0);
}

TEST_F(Battle, HighlightTwiceIsOnceAndReturnRemovesIt) {
    AllyProbe* a = SpawnAlly();
    const int ownLayer = a->GetNode().Layer();
    a->effector->SetHighlight(true);
    a->effector->SetHighlight(true);
    EXPECT_EQ(a->GetNode().Layer(), Engine::Layers::Index("UI"));
    EXPECT_TRUE(a->effector->OutlineOn());
    EXPECT_EQ(a->rayCollider->GetNode().Layer(), Engine::Layers::Index("Ally")) << "the body keeps its layer";
    a->DestroyCharacter(0);
    EXPECT_FALSE(a->effector->OutlineOn());
    EXPECT_FALSE(a->effector->isHighlight);
    EXPECT_EQ(a->GetNode().Layer(), ownLayer);
}
