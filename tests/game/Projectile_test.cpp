/*
 * Checks the flight of thrown projectiles, from the path formulas up to whole throws in a battle.
 * The formula tests call the movement functions directly on a hand-made context whose timer picks
 * the moment to look at. The battle tests build an effect from JSON, apply it to an ally and then
 * report an attack, which launches one projectile per target. The driver moves these frame by
 * frame, runs the policies on arrival and hands the objects back to their pool. Where a test
 * scripts the shared random source, it does so just around the launch and uninstalls it at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkillEffectFixture.h"
#include "Commons/Particles/EffectsManager.h"
#include "Core/Animation/Path/BezierCurve.h"
#include "Items/Projectiles/Projectile.h"
#include "random/Random.h"
#include "time/Time.h"

using namespace CharacterTest;
using namespace SkillTest;
using Characters::Common::Character;
using Commons::Tools::ProjectileContext;
using Items::SkillEffects::MotionPath;
using Items::SkillEffects::ProjectileData;

namespace {

// Builds a context as it would be `timer` seconds into a flight. It stores the address of `d`, so
// the data must outlive the context.
ProjectileContext Flight(const ProjectileData& d, Engine::Vec2 from, Engine::Vec2 to, float speed, float timer) {
    ProjectileContext c;
    c.data = &d;
    c.startPosition = c.currentPosition = from;
    c.endPosition = to;
    c.speed = speed;
    c.timer = timer;
    return c;
}

// A thrown ball with one fixed-damage policy on arrival; `path` and `extra` fill in the rest.
std::string Thrown(const std::string& path, const std::string& extra = "", const std::string& policies = "") {
    // The pieces are pasted together as text, so `extra` has to begin with a comma. `policies`
    // replaces the whole array: an empty string means the default 10 damage, while "[]" means no
    // policies at all.
    return R"({"effectId": "ball", "onlySingleTarget": false,
      "projectileDatas": [{"sprites": ["test_ball"], "isMovement": true, "applyPolicyMoment": "OnHit",
        "motionPath": ")" + path + R"(", "hitBodyPart": "Chest", "startPoint": "Owner", "endPoint": "Target",
        "endParticleDatas": [{"effectName": "Skill_MelonExplosion", "bodyPart": "Chest"}] )" + extra + R"(}],
      "policyDatas": )" +
           (policies.empty() ? R"([{"policyType": "Damage", "operation": "FixedValue", "value": 10, "isAreaEffect": false,
                                  "isRealDamage": true, "isDisableCrit": true}])"
                             : policies) +
           "}";
}

float Lost(Character* c) { return c->stats->LostHealth(); }

}  // namespace

TEST(ProjectilePaths, LineParabolaAndCurveFollowTheirFormulas) {
    ProjectileData line;
    line.motionPath = MotionPath::Line;
    {
        // A distance of 4 at speed 8 takes 0.5 s, so a timer of 0.25 is half-way, at x 2.
        auto c = Flight(line, {0, 0}, {4, 0}, 8, 0.25f);
        auto s = Items::SkillEffects::ProjectileEffect::LineMovement(c);
        EXPECT_FLOAT_EQ(s.duration, 0.5f);
        EXPECT_FLOAT_EQ(s.progress, 0.5f);
        EXPECT_FLOAT_EQ(s.position.x, 2);
        // With the target to the left the line path reports progress 1 even at timer 0, so such a
        // throw has no visible flight.
        auto left = Flight(line, {0, 0}, {-4, 0}, 8, 0);
        EXPECT_FLOAT_EQ(Items::SkillEffects::ProjectileEffect::LineMovement(left).progress, 1) << "arrives at once";
    }
    struct Arc {
        float dx, T, apex;
    };
    // At speed 8 a distance of 4 takes 1 s and rises 1, and a distance of 16 takes 2 s and rises
    // 4. Four times the distance means twice the time and four times the height.
    for (Arc a : {Arc{4, 1, 1}, Arc{16, 2, 4}}) {
        SCOPED_TRACE(a.dx);
        ProjectileData d;
        d.motionPath = MotionPath::TrackingParabola;
        auto c = Flight(d, {0, 0}, {a.dx, 0}, 8, a.T / 2);
        auto s = Items::SkillEffects::ProjectileEffect::TrackingParabolaMovement(c);
        EXPECT_FLOAT_EQ(s.duration, a.T);
        EXPECT_NEAR(s.position.y, a.apex, 1e-4) << "the top of the arc half-way";
        EXPECT_NEAR(s.position.x, a.dx / 2, 1e-4);
    }
    {
        ProjectileData d;
        // The horizontal distance is 0 here. The result must still be a finite point, since NaN or
        // infinity would end up in the node's position.
        auto above = Flight(d, {0, 0}, {0, 3}, 8, 0);
        auto s = Items::SkillEffects::ProjectileEffect::TrackingParabolaMovement(above);
        EXPECT_EQ(s.progress, 1) << "straight above: arrives in its first frame";
        EXPECT_TRUE(std::isfinite(s.position.y));
    }
    // The curve's control point sits 1 or 2 units off the middle, on either side.
    Engine::Random::Seed(7);
    int left = 0, right = 0;
    for (int i = 0; i < 200; ++i) {
        ProjectileData d;
        d.motionPath = MotionPath::TrackingCurve;
        d.maxAngleVariation = 30;
        auto c = Flight(d, {0, 0}, {6, 0}, 10, 0);
        // Alternates between 1 and 2, so that both offsets are checked on both sides of the line.
        c.curveIntensity = static_cast<float>(1 + i % 2);
        // The call writes the control point and the speed variation into the context, which is why
        // the checks read `c` and not the returned state.
        Items::SkillEffects::ProjectileEffect::TrackingCurveMovement(c);
        EXPECT_NEAR(c.curveControlPoint.x, 3, 1e-4);
        EXPECT_NEAR(std::abs(c.curveControlPoint.y), c.curveIntensity, 1e-4);
        EXPECT_GE(c.speedVariation, 0.8f);
        EXPECT_LE(c.speedVariation, 1.2f);
        (c.curveControlPoint.y > 0 ? left : right)++;
    }
    // An even split of 200 would be 100 each. The fixed seed makes the result repeatable, and 70
    // leaves room for an uneven draw.
    EXPECT_GT(left, 70);
    EXPECT_GT(right, 70);
}

TEST_F(SkillBattle, AParabolaFollowsAMovingTargetAndLandsOnIt) {
    AllyProbe* a = SpawnAlly({-4, 0.5f});
    EnemyProbe* e = SpawnEnemy({3, 0.5f});
    auto effect = EffectFromJson(Thrown("TrackingParabola"));
    // The effect has to be on the ally before the attack is reported, because that event is what
    // launches the projectile.
    effect->ApplyEffect(a);
    a->eventManager->NotifyOnAttackStart({e}, 5);
    app.Step();
    ASSERT_EQ(driver->InFlight(), 1u);
    float top = -1e9f;
    // At most 240 frames, 4 s, so a projectile that never lands fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 240 && driver->InFlight() > 0; ++i) {
        e->GetNode().Translate({-0.02f, 0, 0});  // walking left towards the thrower
        app.Step();
        // The lookup gives null once the projectile has landed and left the parent, so the height
        // is sampled just while one is there.
        if (auto* p = pools->projectiles->FindBelow<Items::Projectiles::Projectile>())
            top = std::max(top, p->spriteRenderer->GetNode().Position().y);
    }
    EXPECT_EQ(driver->InFlight(), 0u);
    EXPECT_FLOAT_EQ(Lost(e), 10) << "the policies ran on arrival";
    EXPECT_GT(top, 1.45f) << "it flew an arc, at least 1 above the launch point";
    EXPECT_EQ(pools->PooledCount(Items::Projectiles::Projectile::PoolKey), 1u) << "back in its pool";
}

TEST_F(SkillBattle, ASpinningProjectileTurns540DegreesASecond) {
    AllyProbe* a = SpawnAlly({-4, 0.5f});
    EnemyProbe* e = SpawnEnemy({4, 0.5f});
    auto effect = EffectFromJson(Thrown("Line", R"(, "speed": 8, "hasSpin": true)"));
    effect->ApplyEffect(a);
    // 0.5 is the middle of the jitter range and adds nothing. The speed is drawn during the attack
    // event, so the script can be removed right after it.
    Engine::Random::Install(Engine::Random::Scripted{0.5f});  // no speed jitter
    a->eventManager->NotifyOnAttackStart({e}, 5);
    Engine::Random::Uninstall();
    app.Run(16);  // it leaves in the first of these frames, which counts as flown
    auto* p = pools->projectiles->FindBelow<Items::Projectiles::Projectile>();
    ASSERT_NE(p, nullptr);
    const float flown = 16.0f / 60.0f;
    // 540 * 16 / 60 is 144 degrees, turned in the negative direction. The remainder brings the
    // angle into -180 to 180, where -144 stays as it is.
    EXPECT_NEAR(p->spriteRenderer->GetNode().Rotation(), std::remainder(-540 * flown, 360.0f), 0.5f);
}

TEST_F(SkillBattle, ATargetKilledOrRecycledMidFlightGetsNothingWhileOwnerPoliciesStillRun) {
    const std::string policies =
        R"([{"policyType": "Buff", "modifierTarget": "Owner", "modifierStatsName": "攻击力", "operation": "FixedValue",
             "value": 4, "duration": 0, "isAreaEffect": false},
            {"policyType": "Damage", "modifierTarget": "Target", "operation": "FixedValue", "value": 10,
             "isAreaEffect": false, "isRealDamage": true, "isDisableCrit": true}])";
    for (bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycled and spawned again" : "killed");
        AllyProbe* a = SpawnAlly({-4, 0.5f});
        EnemyProbe* e = SpawnEnemy({3, 0.5f});
        auto effect = EffectFromJson(Thrown("TrackingParabola", "", policies));
        effect->ApplyEffect(a);
        a->eventManager->NotifyOnAttackStart({e}, 5);
        app.Run(10);
        // Taken before the target leaves, since this is the point where the projectile should
        // still come down.
        const Engine::Vec2 aimed = e->ChestPosition();
        if (recycle) {
            e->ReturnToPool();
            EnemyProbe* again = SpawnEnemy({3, 0.5f});
            // The pool returns the same address, so a pointer comparison can't tell the old target
            // from the new one. The projectile has to notice that the life it aimed at is over.
            ASSERT_EQ(again, e) << "the same object, a new life";
        } else {
            e->KillSelf();
        }
        // Read after the kill or the respawn, because either can change the health on its own.
        // What counts is that the landing adds nothing.
        const float lostAfter = Lost(e);
        Engine::Vec2 last{};
        for (int i = 0; i < 240 && driver->InFlight() > 0; ++i) {
            if (auto* p = pools->projectiles->FindBelow<Items::Projectiles::Projectile>())
                last = p->spriteRenderer->GetNode().Position().xy();
            // The body keeps moving away. If the projectile still tracked it, the landing point
            // would be off by far more than the allowed 0.3.
            e->GetNode().Translate({-0.05f, 0, 0});
            app.Step();
        }
        EXPECT_EQ(driver->InFlight(), 0u);
        EXPECT_FLOAT_EQ(Lost(e), lostAfter) << "nothing applied to the target";
        EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), 14) << "the owner's policy ran";
        EXPECT_NEAR(last.x, aimed.x, 0.3f) << "landed where the target was";
        a->DestroyCharacter(0);
        // Both characters are put away so that the second round starts with fresh ones. The check
        // avoids returning an enemy that is already in the pool.
        if (!e->IsInPool()) e->ReturnToPool();
    }
}

TEST_F(SkillBattle, TheJitteredSpeedNeverStopsAProjectile) {
    AllyProbe* a = SpawnAlly({-1, 0.5f});
    EnemyProbe* e = SpawnEnemy({0.5f, 0.5f});
    auto effect = EffectFromJson(Thrown("TrackingParabola", R"(, "speed": 2)"));
    effect->ApplyEffect(a);
    Engine::Random::Install(Engine::Random::Scripted{0.0f});  // the jitter draws -2: speed 0
    a->eventManager->NotifyOnAttackStart({e}, 5);
    Engine::Random::Uninstall();
    // Far longer than a normal flight, because the slowest allowed speed still has to reach the
    // target.
    app.RunFor(20);
    EXPECT_EQ(driver->InFlight(), 0u) << "a speed of at least 0.1 arrives";
    EXPECT_FLOAT_EQ(Lost(e), 10);
}

TEST_F(SkillBattle, ManyTargetsLaunchOneProjectileEachWithGrowingDelays) {
    AllyProbe* a = SpawnAlly({-4, 0.5f});
    EnemyProbe* e1 = SpawnEnemy({3, 0.5f});
    EnemyProbe* e2 = SpawnEnemy({3, 1.5f});
    EnemyProbe* e3 = SpawnEnemy({3, 2.5f});
    auto effect = EffectFromJson(Thrown("TrackingCurve", R"(, "speed": 10)"));
    effect->ApplyEffect(a);
    a->eventManager->NotifyOnAttackStart({e1, e2, e3}, 5);
    // Projectiles still waiting for their delay count as in flight, although they have no object
    // under the parent yet.
    EXPECT_EQ(driver->InFlight(), 3u);
    app.Step();
    EXPECT_LT(ProjectilesUnderParent(), 3u) << "the third waits at least 0.02 s, more than a frame";
    app.Run(5);
    EXPECT_EQ(ProjectilesUnderParent(), 3u);
    app.RunFor(2);
    // Each target loses 10, the default damage, so one projectile that missed or hit twice would
    // change the sum.
    EXPECT_FLOAT_EQ(Lost(e1) + Lost(e2) + Lost(e3), 30);
}

TEST_F(SkillBattle, ProjectileAndParticlePoolsStayBoundedOverAThousandThrows) {
    pools->particleSystems = Engine::Node::CreateRoot("Particles");
    auto* effects = Engine::Node::CreateRoot("Effects")->Add<Commons::Particles::EffectsManager>();
    ASSERT_NE(effects, nullptr);
    AllyProbe* a = SpawnAlly({-4, 0.5f});
    EnemyProbe* e = SpawnEnemy({3, 0.5f});
    e->stats->LostHealth(0);
    // No policies, so the enemy takes no damage and stays a valid target for all thousand throws.
    auto effect = EffectFromJson(Thrown("TrackingParabola", "", "[]"));
    effect->ApplyEffect(a);
    size_t peak = 0;
    // Five throws a frame for 200 frames. A flight lasts longer than 20 frames, so more than 100
    // are in the air at once.
    for (int throwN = 0; throwN < 1000; throwN += 5) {
        for (int k = 0; k < 5; ++k) a->eventManager->NotifyOnAttackStart({e}, 5);
        app.Step();
        peak = std::max(peak, driver->InFlight());
    }
    app.RunFor(3);
    EXPECT_EQ(driver->InFlight(), 0u);
    EXPECT_GT(peak, 100u) << "many flew at once";
    EXPECT_LE(pools->PooledCount(Items::Projectiles::Projectile::PoolKey),
              static_cast<size_t>(Commons::Tools::PoolManager::MaxPoolSize));
    EXPECT_LE(ProjectilesUnderParent(), static_cast<size_t>(Commons::Tools::PoolManager::MaxPoolSize))
        << "the objects beyond the pool's size are gone";
    // The peak is read after the step, when some may have landed already. The five thrown in that
    // frame are the margin.
    EXPECT_LE(driver->SpareContexts(), peak + 5) << "contexts are reused, not piled up";
    EXPECT_LE(pools->particleSystems->ChildCount(), 8u) << "explosions on one spot are capped and pooled";
}

TEST(BezierCurvePath, WalksItsSamplesAtItsSpeedAndStopsAtTheEnd) {
    Engine::TestApp app;
    Engine::Node* p0 = Engine::Node::CreateRoot("P0");
    Engine::Node* p1 = Engine::Node::CreateRoot("P1");
    Engine::Node* p2 = Engine::Node::CreateRoot("P2");
    p1->SetPosition({1, 2, 0});
    p2->SetPosition({2, 0, 0});
    Core::Animation::Path::BezierCurve curve({p0->GetHandle(), p1->GetHandle(), p2->GetHandle()}, 4, 6);
    // Four segments need five points, both ends included. The middle one is a quarter of each end
    // plus half of the control point, which gives (1, 1).
    ASSERT_EQ(curve.PathPoints().size(), 5u);
    EXPECT_NEAR(curve.PathPoints()[2].x, 1, 1e-5);
    EXPECT_NEAR(curve.PathPoints()[2].y, 1, 1e-5) << "the middle sample is half-way to the control point";
    Engine::Node* walker = Engine::Node::CreateRoot("Walker");
    for (int i = 0; i < 600 && curve.IsMoving(); ++i) {
        app.Step();
        curve.MoveAlongPath(*walker);
    }
    EXPECT_FALSE(curve.IsMoving());
    // At speed 6 a frame covers 0.1, so the walker may stop up to one step away from the end
    // point.
    EXPECT_NEAR(walker->Position().x, 2, 0.11f);
    EXPECT_NEAR(walker->Position().y, 0, 0.11f);
    // The last segment runs from (1.5, 0.75) to (2, 0), so the heading is about -56 degrees.
    EXPECT_LT(walker->Rotation(), 0) << "heading down the last segment";
}
