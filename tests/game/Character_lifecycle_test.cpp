/*
 * These tests take a battle character through its whole life: spawn, first frame, damage, death,
 * return to the pool and reuse by the next spawn. The probe characters log each lifecycle hook by
 * name in one shared list, read through Hooks(), and a test clears that list just before the part
 * it wants to judge. Spawning alone does not finish the set-up, so tests usually step the app once
 * before they hurt, kill or destroy a character. Listeners on the character's event manager count
 * what gets announced, next to what the hooks record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "CharacterFixture.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EffectsController.h"
#include "UI/Cell.h"
#include "scenes/Scenes.h"

using namespace CharacterTest;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterType;
using Characters::Controller::AnimState;
using Commons::Tools::PoolType;
using Strings = std::vector<std::string>;

namespace {
// Counts the entries since the list was last cleared, because the comparison adds 1 for a match
// and 0 otherwise. A hook that never ran gives 0.
int Count(const std::string& what) {
    int n = 0;
    for (const auto& h : Hooks()) n += h == what;
    return n;
}
}  // namespace

TEST_F(Battle, LifeCycleRunsInOrderAndTheFirstFrameStepOnlyOncePerObject) {
    AllyProbe* a = SpawnAlly();
    ASSERT_NE(a, nullptr);
    // Creation, spawn and initialise happen at once; before-first-frame waits for the next frame.
    EXPECT_EQ(Hooks(), (Strings{"awake", "spawn", "stats"}));
    app.Step();
    EXPECT_EQ(Hooks(), (Strings{"awake", "spawn", "stats", "start"}));
    EXPECT_EQ(static_cast<uint32_t>(a->attackTargetLayer), Engine::Layers::Mask({"Enemy"}));

    a->DestroyCharacter(0);  // no natural death: straight back to the pool
    EXPECT_EQ(Hooks().back(), "death");
    EXPECT_TRUE(a->IsInPool());
    EXPECT_FALSE(a->GetNode().ActiveFlag());

    Hooks().clear();
    AllyProbe* again = SpawnAlly();
    EXPECT_EQ(again, a) << "the pool hands the same object out again";
    // Two frames give a wrongly repeated first-frame step the chance to show up in the list before
    // it is compared.
    app.Run(2);
    EXPECT_EQ(Hooks(), (Strings{"spawn", "stats"})) << "no second creation or first-frame step";
    EXPECT_FALSE(a->isDeath());
    EXPECT_TRUE(a->rayCollider->Enabled());
}

TEST_F(Battle, ReturnOrderRunsEveryStepOnceAndClearsTheLife) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    // Some health is lost first, so that the zero checked after the return proves a reset and not
    // an untouched value.
    a->stats->LostHealth(30);
    int handlerCalls = 0;
    a->eventManager->OnStatsChanged.Add([&] { ++handlerCalls; });
    Hooks().clear();
    a->DestroyCharacter(0);
    // Return happens inside the pool's recycle, before the death hooks of the same call.
    EXPECT_EQ(Hooks(), (Strings{"return", "death"}));
    EXPECT_FALSE(a->currentCell);
    EXPECT_FLOAT_EQ(a->stats->LostHealth(), 0);
    EXPECT_EQ(a->animator->pathList().size(), 0u);

    // The next life starts with no listener of the last one.
    SpawnAlly();
    // The pool hands out the same object again, so notifying through the old pointer reaches the
    // new life. The count stays 0 only if the return dropped the listener.
    a->eventManager->NotifyOnStatsChanged();
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(Battle, ACharacterDiesOncePerLife) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    int deaths = 0;
    a->eventManager->OnDeath.Add([&](bool) { ++deaths; });

    // Four further blows follow the first death or repeat it by another route: a second
    // HandleDeath, KillSelf and a hit of 1000. The counters must stay at 1, so each route has to
    // respect the death already under way.
    a->HandleDeath(true, true);
    a->HandleDeath(true, true);
    a->KillSelf();
    AttackInfo late;
    late.Damage = 1000;
    late.IsRealDamage = true;
    a->combat->ReceiveDamage(late);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Count("death"), 1);
    EXPECT_EQ(a->animator->animState(), AnimState::Death);
    EXPECT_FALSE(a->rayCollider->Enabled());
    EXPECT_FALSE(a->buttonCollider->Enabled());

    // The fade takes a second, then the corpse is back in its pool; a stale hit then changes nothing.
    app.RunFor(1.1);
    EXPECT_TRUE(a->IsInPool());
    a->combat->ReceiveDamage(late);
    a->HandleDeath(false, true);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Count("return"), 1);
    EXPECT_FLOAT_EQ(a->stats->LostHealth(), 0) << "no lost health carried into the next life";
}

TEST_F(Battle, KillSelfIsARealSecondaryHitOfFullHealth) {
    EnemyProbe* e = SpawnEnemy({5, 0});
    app.Step();
    int hitsSeen = 0;
    bool natural = false;
    // The two listeners tell the effects apart: the death must be announced as natural, while the
    // damage event stays silent although health was lost.
    e->eventManager->OnReceiveDamage.Add([&](Characters::Common::Character*, float) { ++hitsSeen; });
    e->eventManager->OnDeath.Add([&](bool isNatural) { natural = isNatural; });
    e->KillSelf();
    EXPECT_TRUE(e->isDeath());
    EXPECT_TRUE(natural);
    EXPECT_EQ(hitsSeen, 0) << "a secondary hit raises no received-damage event";
}

TEST_F(Battle, DestroyingPooledObjectsDoesNotReturnThemAgain) {
    AllyProbe* a = SpawnAlly();
    AllyProbe* b = SpawnAlly({-4, 0});
    app.Step();
    a->DestroyCharacter(0);
    // The return of the first ally is already logged by now. Clearing the list leaves room for the
    // second one's return alone, so a count of 1 also proves that the pooled object was not
    // returned twice.
    Hooks().clear();
    Engine::Destroy(&a->GetNode());  // the pool's cap destroys the object it just took back
    Engine::Destroy(&b->GetNode());  // a living one is returned once on destruction
    app.Step();
    EXPECT_EQ(Count("return"), 1);
}

TEST_F(Battle, SceneTeardownReturnsEachLivingCharacterOnce) {
    Engine::Scenes::Register("Test.CharacterBattle", [] {});
    Engine::Scenes::Register("Test.Elsewhere", [] {});
    ASSERT_TRUE(Engine::Scenes::LoadNow("Test.CharacterBattle"));
    // The test framework has already called SetUp once before this body. It is called again
    // because loading a scene replaces the place those services lived in, and the spawns below
    // need them.
    SetUp();  // the battle's services belong to the scene just loaded
    AllyProbe* alive = SpawnAlly();
    AllyProbe* pooled = SpawnAlly({-3, 0});
    app.Step();
    pooled->DestroyCharacter(0);
    Hooks().clear();
    bool sawTeardown = false;
    // The flag can only turn true if a death is announced while the scene is being torn down,
    // which is the case ruled out here.
    alive->eventManager->OnDeath.Add([&](bool) { sawTeardown = Engine::Scenes::IsTearingDown(); });
    ASSERT_TRUE(Engine::Scenes::LoadNow("Test.Elsewhere"));
    EXPECT_EQ(Count("return"), 1);
    EXPECT_FALSE(sawTeardown) << "teardown is no death";
}

TEST_F(Battle, SelectableSwitchesBothCollidersAndACorpseStaysOff) {
    AllyProbe* a = SpawnAlly();
    app.Step();
    a->Selectable(false);
    EXPECT_FALSE(a->Selectable());
    EXPECT_FALSE(a->rayCollider->Enabled());
    EXPECT_FALSE(a->buttonCollider->Enabled());
    a->Selectable(true);
    EXPECT_TRUE(a->Selectable());
    EXPECT_TRUE(a->rayCollider->Enabled());
    EXPECT_TRUE(a->buttonCollider->Enabled());

    // With true as its first argument the death leaves the corpse on the field for its animation.
    // Neither selecting it nor lifting the restraint may switch its colliders back on in that
    // time.
    a->HandleDeath(true, true);
    a->Selectable(true);
    a->animator->Restrained(false);
    EXPECT_FALSE(a->Selectable());
    EXPECT_FALSE(a->rayCollider->Enabled());
}

TEST_F(Battle, AnAllyDyingWithoutACellWarnsAndCarriesOn) {
    Engine::LogCapture log;
    AllyProbe* a = SpawnAlly();
    app.Step();
    // With false as its first argument there is no animation to wait for, so the character is in
    // the pool as soon as the call returns. The missing cell costs a log message and does not stop
    // that return.
    a->HandleDeath(false, true);
    EXPECT_TRUE(log.Contains("currentCell is null"));
    EXPECT_TRUE(a->IsInPool());
}

TEST_F(Battle, ANeutralCharacterHasNoOppositeSide) {
    class NeutralProbe : public Probe<CharacterType::Neutral> {
        BF_COMPONENT(NeutralProbe)
    };
    EXPECT_EQ(Characters::Common::Character::TypeOf(nullptr), CharacterType::Neutral);
    NeutralProbe* templ = MakeTemplate<NeutralProbe>("Neutral_Probe", "Neutral");
    NeutralProbe* n = SpawnAt(templ, PoolType::SceneObject, {1, 1});
    ASSERT_NE(n, nullptr);
    // The spawn itself succeeds. The exception comes from the first frame, the same step after
    // which an ally has its attack layer set to the enemy side.
    EXPECT_THROW(app.Step(), std::out_of_range);
}

TEST_F(Battle, DepthFollowsTheFeetAndEnemiesStandInFront) {
    AllyProbe* a = SpawnAlly({-2, 1.0f});
    EnemyProbe* e = SpawnEnemy({2, 1.0f});
    app.Run(2);
    // At height 1 the ally's depth is 0.1. The enemy at the same height gets 0.1 less, so 0, and
    // the smaller depth is the one in front.
    EXPECT_NEAR(a->GetNode().Position().z, 0.1f, 0.0011f);
    EXPECT_NEAR(e->GetNode().Position().z, 0.1f - 0.1f, 0.0011f);
}

TEST_F(Battle, HeadPositionMovesTheWholeCharacter) {
    AllyProbe* a = SpawnAlly({-2, 0});
    a->HeadPosition({3, 4, 0});
    EXPECT_NEAR(a->HeadPosition().x, 3, 1e-5f);
    EXPECT_NEAR(a->HeadPosition().y, 4, 1e-5f);
    // The head sits 1.5 above the character's position, so placing the head at height 4 must leave
    // the position at 2.5.
    EXPECT_NEAR(a->position2D().y, 2.5f, 1e-5f);
}
