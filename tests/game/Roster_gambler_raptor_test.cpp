// The card and eagle allies on the real board, frame by frame: the Gambler's throws and beans,
// the Raptor's flight, carry and drop, and what happens when the eagle or its prey leaves early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Allies/Gambler_A1.h"
#include "Characters/Allies/Raptor_A1.h"
#include "Characters/Enemies/Cheems_E1.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Commons/CustomComponent/SpriteNumber.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Allies::Gambler_A1;
using Characters::Allies::Raptor_A1;
using Characters::Common::Ally;
using Characters::Common::Character;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Commons::Tools::PoolManager;
using Commons::Tools::SpawnFactory;

namespace Characters::Allies {
struct GamblerAccess {
    static void Draw(Gambler_A1& g, bool joker, bool blackJoker) {
        g._hasJoker = joker;
        g._hasBlackJoker = blackJoker;
    }
    static void Throw(Gambler_A1& g) { g.AttackHandle(); }
    static void Target(Gambler_A1& g, Character* c) { g._targetEnemy = Engine::Handle<Character>(c); }
};
}  // namespace Characters::Allies
using Characters::Allies::GamblerAccess;

namespace {

struct Pair : Field {
    void SetUp() override {
        Field::SetUp();
        pools->projectiles = Engine::Node::CreateRoot("Projectiles");
        Engine::Node::CreateRoot("ProjectileDriver")->Add<Commons::Tools::ProjectileMoveAnimator>();
        PoolManager::SetUnitClassifier([](Engine::Component& c) {
            switch (Character::TypeOf(dynamic_cast<const Character*>(&c))) {
                case Characters::Common::CharacterType::Ally: return PoolManager::UnitSide::Ally;
                case Characters::Common::CharacterType::Enemy: return PoolManager::UnitSide::Enemy;
                default: return PoolManager::UnitSide::None;
            }
        });
    }
    void TearDown() override {
        PoolManager::SetUnitClassifier(nullptr);
        Field::TearDown();
    }
    template <class T>
    T* Place(const std::string& id, int row, int col) {
        for (int i = 0; i < game->allyDataSO->Count(); ++i)
            if (game->allyDataSO->Item(i).charId == id)
                return dynamic_cast<T*>(SpawnFactory::SpawnAlly(game->allyDataSO->Item(i), *UI::CellManager::GetCell(row, col)));
        return nullptr;
    }
    Enemy* Cheems(int row, int col) {
        Enemy* e = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(row, col), "Cheems_E1");
        return e;
    }
};

}  // namespace

// Beans: a jokerless throw costs 5, a joker of either colour wins 5, both win 5 and one more lucky
// bonus for the rest of the life; at 0 the Gambler dies. The count is drawn as "<n>万".
TEST_F(Pair, GamblerBeansFollowTheJokers) {
    struct Draw {
        bool joker, black;
    };
    struct Case {
        int start;
        std::vector<Draw> throws;
        int beans;
        bool dies;
        int luck;  // lucky bonuses won
        const char* what;
    };
    const Case cases[] = {
        {5, {{false, false}}, 0, true, 0, "5 beans and no joker: dead at once"},
        {20, {{false, false}, {false, false}, {false, false}}, 5, false, 0, "three jokerless throws survived"},
        {20, {{false, false}, {false, false}, {false, false}, {false, false}}, 0, true, 0, "the fourth kills"},
        {20, {{true, false}}, 25, false, 0, "the joker"},
        {20, {{false, true}}, 25, false, 0, "the black joker"},
        {20, {{true, true}, {true, true}}, 30, false, 2, "both, twice: the luck stacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gambler_A1* g = Place<Gambler_A1>("Gambler_A1", 1, 1);
        ASSERT_NE(g, nullptr);
        app.Step();
        EXPECT_EQ(g->BeanCount(), Gambler_A1::DefaultBeanCount);
        const float crit = g->stats->CritRate();
        g->SetBeanCount(c.start);
        size_t i = 0;
        auto decide = g->eventManager->OnAttackStart.Add([&](const std::vector<Character*>&, float) {
            GamblerAccess::Draw(*g, c.throws[i].joker, c.throws[i].black);
        });
        for (i = 0; i < c.throws.size(); ++i) GamblerAccess::Throw(*g);
        EXPECT_EQ(g->BeanCount(), c.beans);
        EXPECT_EQ(g->isDeath(), c.dies);
        if (!c.dies) {
            EXPECT_NEAR(g->stats->CritRate(), crit + 0.05f * c.luck, 1e-5f);
            EXPECT_EQ(g->beanNumberText->Number(), std::to_string(c.beans) + "万");
            g->DestroyCharacter(0);
        } else {
            EXPECT_EQ(g->beanNumberText->Number(), "0");
        }
        g->eventManager->OnAttackStart.Remove(decide);
        app.Run(200);
        ASSERT_TRUE(g->IsInPool());
    }
}

TEST_F(Pair, TheBeanCountIsDrawnWithItsGlyphs) {
    Gambler_A1* g = Place<Gambler_A1>("Gambler_A1", 1, 1);
    ASSERT_NE(g, nullptr);
    std::vector<std::string> shown;
    for (const auto& d : g->beanNumberText->Digits())
        if (d.Get() && d->GetNode().IsActive() && d->GetSprite()) shown.push_back(d->GetSprite()->name);
    EXPECT_EQ(shown, (std::vector<std::string>{"2_bean_digit", "0_bean_digit", "万_bean_digit"}));
    g->SetBeanCount(1234);
    EXPECT_EQ(g->beanNumberText->Number(), "123") << "three glyphs at most";
}

// A real throw: 17 cards at the one enemy it found (in any row, right of it, on the board), and
// they hurt on arrival; an enemy to its left is not a target.
TEST_F(Pair, GamblerThrowsAFanOfCardsAtTheNearestEnemyInAnyRow) {
    Gambler_A1* g = Place<Gambler_A1>("Gambler_A1", 1, 1);
    ASSERT_NE(g, nullptr);
    ASSERT_GE(RunUntil([&] { return g->animator->animState() == AnimState::Idle; }), 0);
    Enemy* behind = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(3, 0), "Cheems_E1");
    ASSERT_NE(behind, nullptr);
    behind->animator->SetAnimState(AnimState::Idle);  // a Cheems has no Idle hook: it stands still
    app.Run(60);
    EXPECT_EQ(g->animator->animState(), AnimState::Idle) << "nothing to its right";

    Enemy* e = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(4, 7), "Cheems_E1");
    ASSERT_NE(e, nullptr);
    std::vector<size_t> fans;
    g->eventManager->OnAttackStart.Add([&](const std::vector<Character*>& targets, float) {
        fans.push_back(targets.size());
        for (Character* t : targets) EXPECT_EQ(t, e);
    });
    ASSERT_GE(RunUntil([&] { return e->stats->LostHealth() > 0; }, 900), 0) << "cards landed";
    ASSERT_FALSE(fans.empty());
    EXPECT_EQ(fans[0], 17u);
    EXPECT_EQ(g->animator->animState(), AnimState::Action);
    EXPECT_EQ(behind->stats->LostHealth(), 0);
}

// The eagle flies to the Cheems' head, grabs it (restrained), carries it right and up, drops it
// onto its row and strikes as it lands; the Cheems then walks on and the eagle flies home.
TEST_F(Pair, RaptorCarriesAnEnemyAwayAndDropsIt) {
    Raptor_A1* r = Place<Raptor_A1>("Raptor_A1", 2, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }), 0);
    const Engine::Vec3 home = r->SkeletonNode()->Position();
    Enemy* e = Cheems(2, 6);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(RunUntil([&] { return r->IsCarrying(); }, 1200), 0) << "grabbed";
    EXPECT_EQ(r->AttackTarget(), e);
    EXPECT_EQ(e->animator->animState(), AnimState::Restrained);
    EXPECT_FALSE(e->Selectable());
    const Engine::Vec2 grabbed = e->position2D();
    float highest = grabbed.y;
    ASSERT_GE(RunUntil([&] {
        highest = std::max(highest, e->position2D().y);
        return !r->IsCarrying();
    }, 600), 0);
    EXPECT_GT(e->position2D().x, grabbed.x + 1) << "carried back";
    EXPECT_GT(highest, grabbed.y + 1.5f) << "and up";
    ASSERT_GE(RunUntil([&] { return e->stats->LostHealth() > 0; }, 300), 0) << "struck on landing";
    EXPECT_NEAR(e->position2D().y, UI::CellManager::GetCellPosition(2, 0).y, 0.05f) << "back on its row";
    EXPECT_TRUE(e->Selectable());
    ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }, 600), 0) << "home again";
    EXPECT_NEAR(r->SkeletonNode()->Position().x, home.x, 1e-3f);
    EXPECT_TRUE(r->Selectable());
}

TEST(RaptorFlight, DurationIsTheDistanceAtEagleSpeedButAtLeastAFifthOfASecond) {
    EXPECT_FLOAT_EQ(Raptor_A1::GetFlyDuration(8), 1.0f);
    EXPECT_FLOAT_EQ(Raptor_A1::GetFlyDuration(0.5f), 0.2f);
    EXPECT_FLOAT_EQ(Raptor_A1::GetFlyDuration(-3), 0.2f);
    EXPECT_FLOAT_EQ(Raptor_A1::GetFlyDuration({0, 0, 0}, {0, 16, 0}), 2.0f);
}

// What leaves in the middle of a carry: the eagle dies (its prey falls, gets up unhurt and
// unrestrained); the prey is removed (the eagle lets go and flies home); the eagle is sent home
// (it lands, walks into the house, and stays untouchable on the way).
TEST_F(Pair, ACarryEndsCleanlyWhenTheEagleOrItsPreyLeaves) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which == 0 ? "the eagle dies" : which == 1 ? "the prey is removed" : "the eagle is sent home");
        Raptor_A1* r = Place<Raptor_A1>("Raptor_A1", 2, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }), 0);
        Enemy* e = Cheems(2, 6);
        ASSERT_NE(e, nullptr);
        ASSERT_GE(RunUntil([&] { return r->IsCarrying(); }, 1200), 0);
        app.Run(5);
        if (which == 0) {
            r->KillSelf();
            ASSERT_GE(RunUntil([&] { return e->animator->animState() == AnimState::Move; }, 300), 0) << "it got up";
            EXPECT_EQ(e->stats->LostHealth(), 0) << "unhurt by the eagle";
            EXPECT_TRUE(e->Selectable());
            EXPECT_NEAR(e->position2D().y, UI::CellManager::GetCellPosition(2, 0).y, 0.05f);
        } else if (which == 1) {
            e->DestroyCharacter(0);
            ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }, 600), 0);
            EXPECT_TRUE(e->IsInPool());
            EXPECT_FALSE(e->Selectable()) << "a pooled prey is not revived";
            r->DestroyCharacter(0);
        } else {
            r->animator->ReturnToSpawnPoint();
            int touchable = 0;
            ASSERT_GE(RunUntil([&] {
                if (r->Selectable()) ++touchable;
                return r->IsInPool();
            }, 2400), 0) << "it walked into the house";
            EXPECT_EQ(touchable, 0);
            EXPECT_FALSE(e->isDeath());
            EXPECT_NE(e->animator->animState(), AnimState::Restrained) << "the prey was let go";
        }
        if (!e->IsInPool()) e->DestroyCharacter(0);
        app.Run(200);
    }
}

// The prey dies in the eagle's claws (a killing hit), or a marked Cheems shapeshifts there and is
// gone: the eagle lets go and flies home; a corpse still falls but is not revived, struck again or
// killed a second time, and still fades back into its pool; the dog the Cheems turned into walks
// free and unhurt.
TEST_F(Pair, APreyThatDiesOrShapeshiftsInTheClawsIsNeitherRevivedNorStruck) {
    for (const bool shapeshift : {false, true}) {
        SCOPED_TRACE(shapeshift ? "the prey shapeshifts" : "the prey dies");
        Raptor_A1* r = Place<Raptor_A1>("Raptor_A1", 2, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }), 0);
        Enemy* e = Cheems(2, 6);
        ASSERT_NE(e, nullptr);
        auto* cheems = dynamic_cast<Characters::Enemies::Cheems_E1*>(e);
        ASSERT_NE(cheems, nullptr);
        cheems->SetTransformEnable(shapeshift);
        int deaths = 0, hitsAfter = 0;
        bool gone = false;
        e->eventManager->OnDeath.Add([&](bool) { ++deaths; });
        e->eventManager->OnReceiveDamage.Add([&](Character*, float) { hitsAfter += gone; });
        ASSERT_GE(RunUntil([&] { return r->IsCarrying(); }, 1200), 0);
        app.Run(5);
        Characters::Common::AttackInfo hit;
        hit.Damage = shapeshift ? 240 : 10000;  // 240 leaves it under a tenth of its health
        e->combat->ReceiveDamage(hit);
        Enemy* dog = nullptr;
        if (shapeshift) {
            hit.Damage = 1;  // the hit that finds it at its threshold
            e->combat->ReceiveDamage(hit);
            app.Run(2);
            EXPECT_TRUE(e->IsInPool()) << "the Cheems is gone";
            for (const auto& h : pools->ActiveEnemies())
                if (auto* d = dynamic_cast<Enemy*>(h.Get()); d && d->charId == "BuffDoge_E1") dog = d;
            ASSERT_NE(dog, nullptr) << "it turned into the dog";
        } else {
            EXPECT_TRUE(e->isDeath());
        }
        gone = true;
        bool revived = false;
        ASSERT_GE(RunUntil([&] {
            // A pooled object is parked with its colliders as they were; only this life counts.
            if (!e->IsInPool()) revived = revived || e->Selectable() || e->rayCollider->Enabled();
            return r->animator->animState() == AnimState::Idle && e->IsInPool();
        }, 900), 0) << "the eagle is home and the Cheems has left";
        EXPECT_FALSE(r->IsCarrying());
        EXPECT_TRUE(r->Selectable());
        EXPECT_EQ(deaths, 1) << "never a second death";
        EXPECT_FALSE(revived) << "neither a corpse nor a pooled Cheems comes back";
        EXPECT_EQ(hitsAfter, 0) << "nor is it struck as it lands";
        if (dog) {
            EXPECT_NE(dog->animator->animState(), AnimState::Restrained);
            EXPECT_EQ(dog->stats->LostHealth(), 0) << "the eagle did not strike the dog for the Cheems";
            dog->DestroyCharacter(0);
        }
        r->DestroyCharacter(0);
        app.Run(200);
    }
}

// The eagle sent home on its way out to the prey or on its way back: its cell is gone, so it
// lands where it is, walks into the house untouchable all the way, and leaves the prey free.
TEST_F(Pair, AnEagleSentHomeInFlightLandsAndWalksHome) {
    for (const AnimState moment : {AnimState::Action, AnimState::GoBack}) {
        SCOPED_TRACE(moment == AnimState::Action ? "flying out" : "flying back");
        Raptor_A1* r = Place<Raptor_A1>("Raptor_A1", 2, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(RunUntil([&] { return r->animator->animState() == AnimState::Idle; }), 0);
        Enemy* e = Cheems(2, 6);
        ASSERT_NE(e, nullptr);
        ASSERT_GE(RunUntil([&] { return r->animator->animState() == moment && !r->IsCarrying(); }, 1500), 0);
        app.Run(3);
        r->animator->ReturnToSpawnPoint();
        r->Selectable(true);  // what the end of its return flight would have done
        int touchable = 0;
        ASSERT_GE(RunUntil([&] {
            if (r->Selectable()) ++touchable;
            return r->IsInPool();
        }, 2400), 0) << "it walked into the house";
        EXPECT_EQ(touchable, 0);
        EXPECT_FALSE(e->isDeath());
        app.Run(120);
        EXPECT_NE(e->animator->animState(), AnimState::Restrained) << "the prey is free";
        e->DestroyCharacter(0);
        app.Run(200);
    }
}
