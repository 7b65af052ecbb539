/*
 * Builds skill effects from short JSON texts, puts them on spawned characters and raises the
 * characters' events by hand, then compares lost health, stats and the miss counter with
 * worked-out values. In the usual path InstantEffect wraps a policy list, EffectFromJson reads it,
 * ApplyEffect or AddSkillEffect hooks the effect to a character, and NotifyOnAttackStart or
 * ReceiveDamage sets it off. Tests that need a certain roll install their own random source just
 * before it and uninstall it afterwards, because that source is shared state. The shipped assets,
 * the reader's handling of bad fields and the loading of stored projectiles are checked as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SkillEffectFixture.h"
#include "Items/Projectiles/ProjectileSO.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "random/Random.h"

using namespace CharacterTest;
using namespace SkillTest;
using Characters::Common::Character;

namespace {

// One instant policy run at once on the event's target.
std::string InstantEffect(const std::string& policies, const std::string& extra = "") {
    // `extra` is pasted in as raw text in front of the next field, so it must end with its own
    // comma, as in "projectileProbability": 0.2, and `policies` must be a whole JSON array, "[]"
    // for none. Otherwise the parser throws before the test checks anything.
    return R"({"effectId": "t", )" + extra + R"("projectileDatas": [{"isMovement": false, "applyPolicyMoment": "OnShoot"}],
              "policyDatas": )" + policies + "}";
}

// Real damage with critical hits off, so that one hit can be expected to cost exactly 10 health.
constexpr const char* kFixedDamage10 =
    R"([{"policyType": "Damage", "operation": "FixedValue", "value": 10, "isAreaEffect": false,
         "isRealDamage": true, "isDisableCrit": true}])";

// A running total and not the last hit: after two hits of 1 it gives 2, and an unchanged value
// shows that a later event did nothing.
float Lost(Character* c) { return c->stats->LostHealth(); }

}  // namespace

TEST_F(SkillBattle, TheTriggerChanceGrowsAfterEveryMissAndFallsBackOnAHit) {
    // The policy list is empty because IsTrigger is called directly here, without a character or
    // an event.
    auto effect = EffectFromJson(InstantEffect("[]", R"("projectileProbability": 0.2, )"));
    // After n misses the chance is 0.2 + 0.002 n, doubled at 100 misses and no further.
    struct Case {
        int misses;
        float draw;
        bool hit;
    };
    // The draws lie just on either side of the chance. Ten misses give 0.2 + 0.02 = 0.22, so 0.219
    // hits and 0.221 misses. After 150 misses the chance is still 0.4 and 0.401 misses; without
    // the limit it would be 0.5 and the draw would hit.
    const Case cases[] = {
        {0, 0.199f, true},  {0, 0.201f, false}, {10, 0.219f, true}, {10, 0.221f, false},
        {100, 0.399f, true}, {150, 0.401f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.misses << " misses, draw " << c.draw);
        // Each case needs a counter that starts at 0, so it works on its own copy and leaves
        // `effect` untouched.
        auto e = effect->Clone();
        // 0.999 lies above the highest chance this effect can reach, 0.4, so each call in the loop
        // is a miss whatever the counter says.
        Engine::Random::Install([] { return 0.999f; });
        for (int i = 0; i < c.misses; ++i) EXPECT_FALSE(e->IsTrigger(0.2f));
        EXPECT_EQ(e->Attempts(), std::min(c.misses, ProjectileEffect::MaxAttempts));
        Engine::Random::Install(Engine::Random::Scripted{c.draw});
        EXPECT_EQ(e->IsTrigger(0.2f), c.hit);
        if (c.hit) {
            EXPECT_EQ(e->Attempts(), 0) << "a hit resets the counter";
            // 0.21 tells a reset counter from a kept one: it misses at the base 0.2, but would hit
            // at the 0.22 that ten kept misses give.
            Engine::Random::Install(Engine::Random::Scripted{0.21f});
            EXPECT_FALSE(e->IsTrigger(0.2f)) << "back to the base chance";
        }
    }
    Engine::Random::Uninstall();
}

TEST_F(SkillBattle, PoliciesShareTheInstancesCounterButASurePolicyNeverRolls) {
    AllyProbe* a = SpawnAlly({-2, 0});
    EnemyProbe* e = SpawnEnemy({2, 0});
    // The half-chance policy runs first and misses; a sure policy that rolled would hit and reset
    // the shared counter.
    auto effect = EffectFromJson(InstantEffect(
        R"([{"policyType": "Damage", "operation": "FixedValue", "value": 1, "isAreaEffect": false, "isDisableCrit": true,
             "probability": 0.5},
            {"policyType": "Damage", "operation": "FixedValue", "value": 1, "isAreaEffect": false, "isDisableCrit": true}])"));
    effect->ApplyEffect(a);
    Engine::Random::Install([] { return 0.9f; });  // the sure trigger hits, the half chance misses
    a->eventManager->NotifyOnAttackStart({e}, 5);
    Engine::Random::Uninstall();
    // Had the sure policy drawn too, its 0.9 would have been a hit at chance 1 and the counter
    // would read 0.
    EXPECT_EQ(effect->Attempts(), 1) << "the policy's miss counts, and the sure policy drew nothing";
    EXPECT_NEAR(Lost(e), 1, 1e-4) << "only the sure policy dealt damage";
}

TEST_F(SkillBattle, PowerUpsRaiseTheTriggerChanceAndRepeatablePoliciesEvenBeforeTheFirstApplication) {
    auto authored = EffectFromJson(InstantEffect(
        R"([{"probability": 0.3, "probabilityIncrease": 0.05, "isUnique": false},
            {"probability": 0.3, "probabilityIncrease": 0.05, "isUnique": true},
            {"probability": 1, "probabilityIncrease": 0.05, "isUnique": false}])",
        R"("projectileProbability": 0.1, "projectileProbabilityIncrease": 0.05, )"));
    // The copy is powered up without an owner, so its active policies must exist before
    // ApplyEffect is ever called.
    auto copy = authored->Clone();
    copy->PowerUpEffect();  // a second buff card before any character of the side exists
    ASSERT_EQ(copy->ActivePolicies().size(), 3u);
    EXPECT_FLOAT_EQ(copy->ActivePolicies()[0].currentProbability, 0.35f);
    EXPECT_FLOAT_EQ(copy->ActivePolicies()[1].currentProbability, 0.3f) << "unique";
    EXPECT_FLOAT_EQ(copy->ActivePolicies()[2].currentProbability, 1.0f) << "sure already";
    // The effect's own chance rises by its own step, 0.1 + 0.05, apart from the policies' chances.
    EXPECT_FLOAT_EQ(copy->CurrentProjectileProbability(), 0.15f);
    AllyProbe* a = SpawnAlly();
    copy->ApplyEffect(a);
    // An application that rebuilt the active policies from the authored data would bring this back
    // to 0.3 and lose the card.
    EXPECT_FLOAT_EQ(copy->ActivePolicies()[0].currentProbability, 0.35f) << "kept by the application";
}

TEST_F(SkillBattle, AreaFalloffIsOneAtTheCentreAndAHalfFromHalfTheRadiusOut) {
    struct Case {
        float distance, radius, multiplier;
    };
    // The multiplier is 1 - distance / radius, but at least 0.5: 0.5 of 2 gives 0.75, while 1.5 of
    // 2 would give 0.25 and is raised to 0.5. With radius 0 there is nothing to divide by and the
    // result is 1, also at distance 3.
    const Case cases[] = {{0, 2, 1}, {0.5f, 2, 0.75f}, {1, 2, 0.5f}, {1.5f, 2, 0.5f}, {2, 2, 0.5f},
                          {0, 0, 1}, {3, 0, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ProjectileEffect::FalloffMultiplier(c.distance, c.radius), c.multiplier)
            << "distance " << c.distance << ", radius " << c.radius;
}

TEST_F(SkillBattle, AnAreaHitFallsOffWithDistanceAndActsOnceOnEachCharacter) {
    AllyProbe* a = SpawnAlly({-6, 0.5f});
    // A little further back than the others, so the query lists the centre after them: skipping
    // only the character handled last would hit it a second time.
    EnemyProbe* centre = SpawnEnemy({0.5f, 0.6f});
    EnemyProbe* near = SpawnEnemy({1.5f, 0.5f});   // half the radius
    EnemyProbe* edge = SpawnEnemy({2.4f, 0.5f});   // its body reaches into the circle
    EnemyProbe* far = SpawnEnemy({4.5f, 0.5f});
    auto effect = EffectFromJson(InstantEffect(
        R"([{"policyType": "Damage", "operation": "Multiply", "referenceStats": "Damage", "value": 1,
             "isAreaEffect": true, "effectRadius": 2, "hasFalloff": true, "isRealDamage": true, "isDisableCrit": true}])"));
    effect->ApplyEffect(a);
    app.Step();  // every character takes its depth from its height
    // Just the centre is handed over as a target; the others must be found by the area query. The
    // 20 is the "Damage" that the policy multiplies by 1.
    a->eventManager->NotifyOnAttackStart({centre}, 20);
    EXPECT_FLOAT_EQ(Lost(centre), 20) << "the centre once, at full damage";
    // A falloff applied twice would leave 5 here.
    EXPECT_FLOAT_EQ(Lost(near), 10) << "the hit's damage scaled once by 0.5";
    // At about 1.9 from the centre the plain falloff would be near 0.05 and the loss about 1; the
    // lower limit of 0.5 makes it 10.
    EXPECT_FLOAT_EQ(Lost(edge), 10);
    EXPECT_FLOAT_EQ(Lost(far), 0);
    EXPECT_FLOAT_EQ(Lost(a), 0) << "an ally's area finds only enemies";
}

TEST_F(SkillBattle, EachPolicyStartsFromTheHitsOwnTarget) {
    AllyProbe* a = SpawnAlly({-2, 0});
    EnemyProbe* e = SpawnEnemy({2, 0});
    auto effect = EffectFromJson(InstantEffect(
        R"([{"policyType": "Buff", "modifierTarget": "Owner", "modifierStatsName": "攻击力", "operation": "FixedValue",
             "value": 3, "duration": 2, "isAreaEffect": false},
            {"policyType": "Damage", "modifierTarget": "Target", "operation": "FixedValue", "value": 10,
             "isAreaEffect": false, "isRealDamage": true, "isDisableCrit": true}])"));
    // The owner policy stands first on purpose: if its change of target carried over to the next
    // policy, the damage would land on `a`.
    effect->ApplyEffect(a);
    a->eventManager->NotifyOnAttackStart({e}, 5);
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), 13) << "the owner got its buff";
    EXPECT_FLOAT_EQ(Lost(a), 0) << "and not the damage meant for the target";
    EXPECT_FLOAT_EQ(Lost(e), 10);
    // Just past the buff's duration of 2 seconds, so the attack value is back from 10 + 3 to 10.
    app.RunFor(2.1);
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), 10) << "the skill buff is timed";
}

TEST_F(SkillBattle, PrimaryDamageRaisesTheOwnersAttackEndOncePerTriggerAndSecondaryNever) {
    for (bool secondary : {false, true}) {
        SCOPED_TRACE(secondary ? "secondary" : "primary");
        AllyProbe* a = SpawnAlly({-2, 0});
        EnemyProbe* e1 = SpawnEnemy({2, 0});
        EnemyProbe* e2 = SpawnEnemy({2, 3});
        // onlySingleTarget is off so that one trigger hits both enemies, which is what tells one
        // attack end per trigger from one per victim.
        auto effect = EffectFromJson(
            InstantEffect(std::string(R"([{"policyType": "Damage", "operation": "FixedValue", "value": 1,
                                          "isAreaEffect": false, "isDisableCrit": true, "isSecondaryDamage": )") +
                              (secondary ? "true" : "false") + "}]",
                          R"("onlySingleTarget": false, )"));
        effect->ApplyEffect(a);
        // The handlers write to these locals, so each round counts from 0 with characters of its
        // own.
        int attackEnds = 0, received = 0;
        a->eventManager->OnAttackEnd.Add([&](const std::vector<Character*>&, float) { ++attackEnds; });
        e1->eventManager->OnReceiveDamage.Add([&](Character*, float) { ++received; });
        a->eventManager->NotifyOnAttackStart({e1, e2}, 5);
        // Two victims but one attack end; a count per victim would give 2.
        EXPECT_EQ(attackEnds, secondary ? 0 : 1);
        EXPECT_EQ(received, secondary ? 0 : 1) << "only primary damage lets the victim react";
        a->eventManager->NotifyOnAttackStart({e1}, 5);
        EXPECT_EQ(attackEnds, secondary ? 0 : 2) << "once more for the next trigger";
        // The next round spawns at the same places, so this round's characters have to leave
        // first.
        a->DestroyCharacter(0);
        e1->DestroyCharacter(0);
        e2->DestroyCharacter(0);
    }
}

TEST_F(SkillBattle, CounterEffectsThatHitBackWithPrimaryDamageDoNotPingPong) {
    AllyProbe* a = SpawnAlly({-1, 0});
    EnemyProbe* e = SpawnEnemy({1, 0});
    const std::string counter = R"({"effectId": "counter", "effectEventMoment": "OnReceiveDamage",
        "projectileDatas": [{"isMovement": false, "applyPolicyMoment": "OnShoot"}],
        "policyDatas": [{"policyType": "Damage", "operation": "FixedValue", "value": 1, "isAreaEffect": false,
                         "isRealDamage": true, "isDisableCrit": true, "isSecondaryDamage": false}]})";
    // Parsed twice, so that the two fighters share no counter or other state of an effect.
    auto ca = EffectFromJson(counter);
    auto ce = EffectFromJson(counter);
    ca->ApplyEffect(a);
    ce->ApplyEffect(e);
    Characters::Common::AttackInfo hit;
    hit.Attacker = Engine::Handle<Character>(a);
    hit.Damage = 1;
    hit.IsRealDamage = true;
    e->combat->ReceiveDamage(hit);  // e counters a, whose counter hits e back once, and it ends
    // The opening hit costs e 1, e's counter costs a 1, and a's counter costs e another 1. One
    // more answer from e would show here as 2.
    EXPECT_FLOAT_EQ(Lost(a), 1);
    EXPECT_FLOAT_EQ(Lost(e), 2);
}

TEST_F(SkillBattle, ASharedBuffCardEffectActsForTheCharacterWhoseEventFired) {
    AllyProbe* first = SpawnAlly({-4, 0});
    AllyProbe* last = SpawnAlly({-4, 3});
    EnemyProbe* e = SpawnEnemy({2, 0});
    auto shared = EffectFromJson(InstantEffect(
        R"([{"policyType": "Buff", "modifierTarget": "Owner", "modifierStatsName": "攻击力", "operation": "FixedValue",
             "value": 2, "duration": 5, "isAreaEffect": false},
            {"policyType": "Damage", "operation": "FixedValue", "value": 1, "isAreaEffect": false,
             "isDisableCrit": true, "isSecondaryDamage": false}])"));
    // Both characters get the same object and not clones. `last` is added after `first`, so an
    // effect that remembered just its latest owner would give the buff to `last` when `first`
    // attacks.
    first->buff->AddSkillEffect(shared, false);
    last->buff->AddSkillEffect(shared, false);
    Character* attacker = nullptr;
    e->eventManager->OnReceiveDamage.Add([&](Character* who, float) { attacker = who; });
    first->eventManager->NotifyOnAttackStart({e}, 5);
    EXPECT_FLOAT_EQ(first->stats->AttackOrigin(), 12) << "the owner policy went to the one that attacked";
    EXPECT_FLOAT_EQ(last->stats->AttackOrigin(), 10);
    EXPECT_EQ(attacker, first);
    // The one that left takes its registration with it; the other keeps triggering.
    last->DestroyCharacter(0);
    EXPECT_EQ(shared->RegistrationCount(), 1u);
    first->eventManager->NotifyOnAttackStart({e}, 5);
    // 10 + 2 + 2: no time has passed, so the first buff of 5 seconds still runs and the second
    // adds to it.
    EXPECT_FLOAT_EQ(first->stats->AttackOrigin(), 14);
}

TEST_F(SkillBattle, TriggersWithoutTargetsWarnAndAbsentEntriesAreSkipped) {
    AllyProbe* a = SpawnAlly({-2, 0});
    EnemyProbe* e = SpawnEnemy({2, 0});
    EnemyProbe* other = SpawnEnemy({2, 3});
    // onlySingleTarget is left out here, and the default acts on one target.
    auto effect = EffectFromJson(InstantEffect(kFixedDamage10));
    effect->ApplyEffect(a);
    Engine::LogCapture log;
    a->eventManager->NotifyOnAttackStart({}, 5);
    EXPECT_TRUE(log.Contains("触发特效失败：无目标"));
    EXPECT_EQ(effect->Attempts(), 0) << "no roll without a target";
    a->eventManager->NotifyOnAttackStart({nullptr, e, other}, 5);
    EXPECT_FLOAT_EQ(Lost(e), 10) << "the first present entry, and only that one";
    EXPECT_FLOAT_EQ(Lost(other), 0);
    effect->RemoveEffect(a);
    a->eventManager->NotifyOnAttackStart({e}, 5);
    EXPECT_FLOAT_EQ(Lost(e), 10) << "removed: listens no more";
}

TEST_F(SkillBattle, ShippedEffectsLoadWithoutComplaint) {
    // Set up before the first asset is fetched, so that complaints made while loading are counted.
    Engine::LogCapture log;
    auto melon = Engine::Assets::Get<Items::Projectiles::ProjectileSO>("SO/Projectiles/MelonProjectile");
    auto cards = Engine::Assets::Get<Items::Projectiles::ProjectileSO>("SO/Projectiles/CardProjectile");
    auto thorns = Engine::Assets::Get<ProjectileEffect>("SO/SkillEffects/equip_thorns");
    auto chain = Engine::Assets::Get<ProjectileEffect>("SO/SkillEffects/buff_chain");
    ASSERT_TRUE(melon && cards && thorns && chain);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].second);
    ASSERT_EQ(melon->effects.size(), 1u);
    const auto& m = (*melon->effects[0]->projectileDatas)[0];
    EXPECT_EQ(m.motionPath, Items::SkillEffects::MotionPath::TrackingParabola);
    EXPECT_EQ(m.sprites, std::vector<std::string>{"proj_melon"});
    EXPECT_FALSE((*melon->effects[0]->policyDatas)[0].isSecondaryDamage) << "victims of the melon react";
    EXPECT_EQ((*cards->effects[0]->projectileDatas)[0].sprites.size(), 54u);
    EXPECT_EQ(thorns->effectEventMoment, ProjectileEffect::EffectEventMoment::OnReceiveDamage);
    EXPECT_FLOAT_EQ(chain->projectileProbabilityIncrease, 0.05f);
}

TEST_F(SkillBattle, ThornsHitTheAttackerBackWithAThirdOfTheBlow) {
    auto thorns = Engine::Assets::Get<ProjectileEffect>("SO/SkillEffects/equip_thorns");
    ASSERT_TRUE(thorns);
    AllyProbe* wearer = SpawnAlly({-1, 0});
    EnemyProbe* attacker = SpawnEnemy({1, 0});
    // The fetched asset is left as it is; the application and the counter belong to this copy.
    auto mine = thorns->Clone();
    mine->ApplyEffect(wearer);
    Engine::Random::Install(Engine::Random::Scripted{0.0f});  // every roll hits
    Characters::Common::AttackInfo hit;
    hit.Attacker = Engine::Handle<Character>(attacker);
    hit.Damage = 30;
    // Real damage, so the wearer loses the full 30 and the share given back is easy to work out.
    hit.IsRealDamage = true;
    wearer->combat->ReceiveDamage(hit);
    Engine::Random::Uninstall();
    EXPECT_FLOAT_EQ(Lost(wearer), 30);
    // 30 % of the blow before defence, reduced by the attacker's defence 0: 9.
    EXPECT_NEAR(Lost(attacker), 9, 1e-3);
}

TEST_F(SkillBattle, BrokenEffectDataNamesTheFieldAndKeepsANeutralValue) {
    int errors = 0;
    Engine::LogCapture log;
    auto e = EffectFromJson(R"({"effectId": "bad", "projectileProbability": 7,
        "projectileDatas": [{"motionPath": "Zigzag", "startPoint": "Cell", "sprites": ["no_such_sprite"]}],
        "policyDatas": [{"policyType": "Buff", "modifierStatsName": "飞行高度", "effectRadius": -1}]})",
                            &errors);
    // A lower bound, so the test does not depend on how many complaints one bad field causes. The
    // reader still returns a usable effect, which the checks below rely on.
    EXPECT_GE(errors, 5);
    EXPECT_TRUE(log.Contains("projectileDatas[0].motionPath"));
    EXPECT_TRUE(log.Contains("policyDatas[0].modifierStatsName"));
    // Out-of-range numbers move to the nearest allowed value, 7 to 1 and the radius -1 to 0.25,
    // while the unknown path name falls back to Line.
    EXPECT_FLOAT_EQ(e->projectileProbability, 1);
    const auto& d = (*e->projectileDatas)[0];
    EXPECT_EQ(d.motionPath, Items::SkillEffects::MotionPath::Line);
    EXPECT_EQ(d.startPoint, Items::SkillEffects::PositionParent::Owner);
    EXPECT_TRUE(d.sprites.empty());
    EXPECT_FLOAT_EQ((*e->policyDatas)[0].effectRadius, 0.25f);
}

TEST(ProjectileAsset, AStoredAssetKeepsItsEffectsWhateverItsAuthoringFlagSays) {
    // The flag is tried as false and left out. The text carries its own comma, so the JSON stays
    // valid in both cases.
    for (const char* flag : {R"("initialized": false,)", ""}) {
        SCOPED_TRACE(flag);
        Engine::JsonDocument doc("melon.json", nlohmann::json::parse(std::string(R"({"projectileId": "p", )") + flag +
                                                                      R"("effects": [{"effectId": "a"}, {"effectId": "b"}]})"));
        Items::Projectiles::ProjectileSO so;
        Items::Projectiles::ProjectileSO::FromJson(doc.Root(), so);
        EXPECT_EQ(so.effects.size(), 2u);
    }
}
