/*
 * Puts timed, default-id and card-given buffs on pooled allies and reads the result through the
 * attack stat, which is 10 on an ally without buffs. Each test steps one frame after its first
 * spawn and then moves time by frames, so an expiry can only be seen at a frame boundary. The card
 * test also sets a source pointer shared by BuffController, which has to be in place before the
 * spawn and cleared before the local store goes away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SkillEffectFixture.h"
#include "Characters/Controller/IBuffCardSource.h"
#include "time/Time.h"

using namespace CharacterTest;
using namespace SkillTest;
using Characters::Common::BuffModifier;
using Characters::Common::CharacterType;
using Characters::Common::ModifierOperation;
using Characters::Common::StatsModifier;
using Characters::Common::StatsModifierPtr;
using Characters::Controller::Buff;
using Characters::Controller::BuffController;

namespace {

// Follows a merge or removal at once: the tests read it straight after AddBuff, with no frame
// between.
float Attack(Characters::Common::Character* c) { return c->stats->AttackOrigin(); }

// The operation stays at its default, which adds: value 5 turns 10 into 15. Callers here pass
// duration 0 and give the lifetime to AddBuff or RefreshOrAddBuff instead.
std::shared_ptr<const BuffModifier> AttackBuff(float value, float duration) {
    auto m = std::make_shared<BuffModifier>();
    m->statsName = Characters::Common::StatsType::Attack;
    m->value = value;
    m->duration = duration;
    return m;
}

// Runs frames until game time has moved by `seconds` (to the frame boundary at or past it).
void RunUntil(Engine::TestApp& app, double until) {
    while (Engine::Time::Now() < until - 1e-9) app.Step();
}

}  // namespace

TEST_F(SkillBattle, TimedBuffsExpireOnGameTimeAtTheFirstFrameAtOrAfterTheirEnd) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    // Taken with no frame before AddBuff, so the buff ends at exactly t0 + 3.
    const double t0 = Engine::Time::Now();
    a->buff->AddBuff("aura", StatsModifierPtr(AttackBuff(5, 0)), 3);
    EXPECT_FLOAT_EQ(Attack(a), 15);
    RunUntil(app, t0 + 2.9);
    EXPECT_TRUE(a->buff->ContainsBuff("aura"));
    EXPECT_FLOAT_EQ(Attack(a), 15);
    RunUntil(app, t0 + 3.0);
    EXPECT_FALSE(a->buff->ContainsBuff("aura")) << "removed in the first frame at or after its end";
    EXPECT_FLOAT_EQ(Attack(a), 10);
}

TEST_F(SkillBattle, APausedGameFreezesEveryBuff) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    a->buff->AddBuff("aura", StatsModifierPtr(AttackBuff(5, 0)), 1);
    // At scale 0 game time stands still, so RunUntil would loop forever; RunFor still returns. The
    // buff keeps its whole second and ends within the 1.1 seconds run after the scale is restored.
    Engine::Time::SetScale(0);
    app.RunFor(5);
    EXPECT_TRUE(a->buff->ContainsBuff("aura")) << "five real seconds of pause";
    Engine::Time::SetScale(1);
    app.RunFor(1.1);
    EXPECT_FALSE(a->buff->ContainsBuff("aura"));
}

TEST_F(SkillBattle, RefreshMovesTheExpiryOfARunningBuffInsteadOfGivingASecondCopy) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    const auto mods = std::vector<std::shared_ptr<const BuffModifier>>{AttackBuff(5, 0)};
    const double t0 = Engine::Time::Now();
    EXPECT_FALSE(a->buff->RefreshOrAddBuff("BARD_1A_BUFF", mods, 5)) << "first time: added";
    RunUntil(app, t0 + 2);
    EXPECT_TRUE(a->buff->RefreshOrAddBuff("BARD_1A_BUFF", mods, 5)) << "second time: refreshed";
    EXPECT_FLOAT_EQ(Attack(a), 15) << "one copy of the aura, not two";
    // A refresh counts from now: 2 + 5 = 7, not the old end plus 5, which would be 10. The tight
    // tolerance needs RunUntil to land on t0 + 2, so a frame step that does not divide a second
    // would break it.
    EXPECT_NEAR(a->buff->ExpiryOf("BARD_1A_BUFF")->time, t0 + 7, 1e-4);

    // Refreshing with 0 uses the buff's own duration; a negative duration or an id without
    // expiry is refused and changes nothing.
    RunUntil(app, t0 + 3);
    EXPECT_TRUE(a->buff->TryRefreshBuffTime("BARD_1A_BUFF", 0));
    // The own duration is the 5 given when the buff was added, not the modifier's 0, hence 3 + 5 =
    // 8.
    EXPECT_NEAR(a->buff->ExpiryOf("BARD_1A_BUFF")->time, t0 + 8, 1e-4);
    EXPECT_FALSE(a->buff->TryRefreshBuffTime("BARD_1A_BUFF", -1));
    EXPECT_NEAR(a->buff->ExpiryOf("BARD_1A_BUFF")->time, t0 + 8, 1e-4);
    a->buff->AddBuff("forever", StatsModifierPtr(AttackBuff(1, 0)), 0);
    EXPECT_FALSE(a->buff->TryRefreshBuffTime("forever", 3));
    EXPECT_FALSE(a->buff->TryRefreshBuffTime("nobody", 3));
    // Long enough to pass the aura's end at t0 + 8, and to show that the refused refresh gave
    // "forever" no expiry of 3 seconds.
    app.RunFor(30);
    EXPECT_TRUE(a->buff->ContainsBuff("forever")) << "a buff with duration 0 never expires";
    EXPECT_FALSE(a->buff->ContainsBuff("BARD_1A_BUFF"));
}

TEST_F(SkillBattle, DefaultIdBuffsStackAndEndOnTheirOwnWhileALaterShortModifierEndsItsWholeBuff) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    const double t0 = Engine::Time::Now();
    a->buff->AddBuff(Buff::DefaultID, Characters::Common::StatsType::Attack.data(), 10, 3, ModifierOperation::Add);
    RunUntil(app, t0 + 1);
    a->buff->AddBuff(Buff::DefaultID, Characters::Common::StatsType::Attack.data(), 10, 3, ModifierOperation::Add);
    // Equal values under the default id still make two buffs, 10 + 10 + 10. They end separately,
    // at t0 + 3 and t0 + 1 + 3.
    EXPECT_FLOAT_EQ(Attack(a), 30) << "two skill buffs stack";
    RunUntil(app, t0 + 3);
    EXPECT_FLOAT_EQ(Attack(a), 20);
    RunUntil(app, t0 + 4);
    EXPECT_FLOAT_EQ(Attack(a), 10);

    // The same modifier object again lands in the same default-id buff.
    auto shared = StatsModifierPtr(AttackBuff(1, 0));
    a->buff->AddBuff(Buff::DefaultID, shared, 5);
    a->buff->AddBuff(Buff::DefaultID, shared, 5);
    // Both earlier buffs have ended by now, so the count covers the shared modifier alone.
    EXPECT_EQ(a->buff->ActiveBuffCount(), 1u);

    // A second modifier with a shorter duration makes the whole buff end with it.
    const double t1 = Engine::Time::Now();
    a->buff->AddBuff("pair", StatsModifierPtr(AttackBuff(2, 0)), 10);
    // Under a named id both modifiers join one buff, which takes the earlier end, t1 + 2 rather
    // than t1 + 10.
    a->buff->AddBuff("pair", StatsModifierPtr(AttackBuff(3, 0)), 2);
    RunUntil(app, t1 + 2);
    EXPECT_FALSE(a->buff->ContainsBuff("pair"));
}

TEST_F(SkillBattle, RemoveBuffTakesOffTheMatchingSingleStatBuffOnly) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    const std::string attack(Characters::Common::StatsType::Attack);
    a->buff->AddBuff(Buff::DefaultID, attack, 4, 0, ModifierOperation::Add);
    a->buff->AddBuff(Buff::DefaultID, attack, 6, 0, ModifierOperation::Add);
    // The value must match one buff: 5 fits neither 4 nor 6. Removing 4 then leaves 10 + 6 = 16.
    EXPECT_FALSE(a->buff->RemoveBuff(attack, 5, ModifierOperation::Add));
    EXPECT_TRUE(a->buff->RemoveBuff(attack, 4, ModifierOperation::Add));
    EXPECT_FLOAT_EQ(Attack(a), 16);
    EXPECT_EQ(a->buff->ActiveBuffCount(), 1u);
}

namespace {
// A store holding what the side's buff cards gave, standing where the battle's store will.
struct TestCards : Characters::Controller::IBuffCardSource {
    std::vector<StatsModifierPtr> allyModifiers;
    std::vector<std::shared_ptr<ProjectileEffect>> allyEffects;
    // Null means the side has no cards. The pointer leads into this store, so the store must
    // outlive its use as the source.
    const std::vector<StatsModifierPtr>* GlobalModifiersOf(CharacterType side) const override {
        return side == CharacterType::Ally ? &allyModifiers : nullptr;
    }
    const std::vector<std::shared_ptr<ProjectileEffect>>* GlobalSkillEffectsOf(CharacterType side) const override {
        return side == CharacterType::Ally ? &allyEffects : nullptr;
    }
};
}  // namespace

TEST_F(SkillBattle, AReturnClearsTimedBuffsAndTakesOffTheSidesBuffCardEffects) {
    TestCards cards;
    // The stat name and operation keep their defaults, which add to attack: 10 + 7 = 17.
    auto global = std::make_shared<StatsModifier>();
    global->value = 7;
    global->sourceType = Characters::Common::ModifierSourceType::Global;
    cards.allyModifiers.push_back(global);
    cards.allyEffects.push_back(EffectFromJson(R"({"effectId": "chain", "projectileDatas": []})"));
    BuffController::SetBuffCardSource(&cards);

    AllyProbe* a = SpawnAlly();
    app.Step();
    EXPECT_FLOAT_EQ(Attack(a), 17) << "the card's modifier is merged at spawn";
    EXPECT_EQ(cards.allyEffects[0]->RegistrationCount(), 1u) << "the card's effect listens";
    EXPECT_EQ(a->buff->SkillEffects().size(), 1u);
    EXPECT_EQ(a->buff->SkillEffects()[0], cards.allyEffects[0]) << "the shared instance, not a copy";
    a->buff->AddBuff("BARD_1A_BUFF", StatsModifierPtr(AttackBuff(5, 0)), 8);

    a->DestroyCharacter(0);
    // Checked without a step, so the return itself must unregister the effect, not a later frame.
    EXPECT_EQ(cards.allyEffects[0]->RegistrationCount(), 0u) << "the effect no longer listens to it";
    EXPECT_TRUE(a->buff->SkillEffects().empty());

    AllyProbe* again = SpawnAlly();
    ASSERT_EQ(again, a);
    EXPECT_FALSE(again->buff->ContainsBuff("BARD_1A_BUFF")) << "no stale aura from the last life";
    EXPECT_FALSE(again->buff->TryRefreshBuffTime("BARD_1A_BUFF", 0));
    // A leftover aura would read 22 and a doubled card 24.
    EXPECT_FLOAT_EQ(Attack(again), 17) << "the card's modifier once, not twice";
    // Cleared while the store still exists, because the pointer would otherwise dangle into later
    // tests.
    BuffController::SetBuffCardSource(nullptr);
    again->DestroyCharacter(0);
}
