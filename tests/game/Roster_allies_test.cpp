// The guitar, melon and bread allies on the real board, frame by frame: each one's action
// happens, on its timers, and only what it should touch changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Allies/Baker_A1.h"
#include "Characters/Allies/Bard_A1.h"
#include "Characters/Allies/Lobber_A1.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"

using namespace CharacterTest;
using Characters::Allies::Baker_A1;
using Characters::Allies::Bard_A1;
using Characters::Allies::Lobber_A1;
using Characters::Common::Ally;
using Characters::Common::Enemy;
using Characters::Common::StatsType;
using Characters::Controller::AnimState;
using Commons::Tools::SpawnFactory;
using UI::Counter::BreadCounterPopup;

namespace {

struct Roster : Field {
    BreadCounterPopup* bread = nullptr;
    std::vector<int> flights;  // bread count of every flight that left a Baker

    void SetUp() override {
        Field::SetUp();
        pools->projectiles = Engine::Node::CreateRoot("Projectiles");
        Engine::Node::CreateRoot("ProjectileDriver")->Add<Commons::Tools::ProjectileMoveAnimator>();
        Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
        canvas->Add<Engine::Ui::Canvas>();
        Engine::Node* n = canvas->CreateChild("BreadCounter");
        n->Add<Engine::Ui::Rectangle>()->SetSize({300, 90});
        n->Add<Engine::Ui::Group>();
        bread = n->Add<BreadCounterPopup>();
        bread->defaultBreadCount = 0;
        // The picture lands a second after it leaves.
        BreadCounterPopup::SetItemFlight([this](const std::string&, Engine::Vec2, std::function<void()> arrive) {
            flights.push_back(0);
            Engine::Tweens::After(1.0f, std::move(arrive));
        });
        app.Step();
    }
    void TearDown() override {
        BreadCounterPopup::SetItemFlight({});
        Field::TearDown();
    }
    const Characters::Common::AllyData& Record(const std::string& id) {
        for (int i = 0; i < game->allyDataSO->Count(); ++i)
            if (game->allyDataSO->Item(i).charId == id) return game->allyDataSO->Item(i);
        ADD_FAILURE() << id << " is not in the ally list";
        return game->allyDataSO->Item(0);
    }
    template <class T = Ally>
    T* Place(const std::string& id, int row, int col) {
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        Ally* a = cell ? SpawnFactory::SpawnAlly(Record(id), *cell) : nullptr;
        return dynamic_cast<T*>(a);
    }
    bool Arrived(Ally* a) { return a->animator->isReached(); }
};

}  // namespace

TEST_F(Roster, EveryAllyCardPlacesItsOwnCharacter) {
    EXPECT_NE(Place<Bard_A1>("Bard_A1", 0, 2), nullptr);
    EXPECT_NE(Place<Lobber_A1>("Lobber_A1", 1, 2), nullptr);
    EXPECT_NE(Place<Baker_A1>("Baker_A1", 2, 2), nullptr);
}

// A fresh Bard releases in its first frame at its cell, to the allies within one row and column
// only; the next release refreshes instead of stacking; once the Bard is gone the buff runs out.
// A Bard reused from the pool waits a fifth of its interval (2 s) for its first release.
TEST_F(Roster, BardBuffsItsNeighboursRefreshesAndTheBuffExpires) {
    Ally* right = Place("Baker_A1", 2, 4);
    Ally* below = Place("Baker_A1", 3, 3);
    Ally* far = Place("Baker_A1", 2, 6);
    ASSERT_TRUE(right && below && far);
    ASSERT_GE(RunUntil([&] { return Arrived(right) && Arrived(below) && Arrived(far); }), 0);
    const float speed = right->stats->AttSpeed();

    Bard_A1* bard = Place<Bard_A1>("Bard_A1", 2, 3);
    ASSERT_NE(bard, nullptr);
    ASSERT_GE(RunUntil([&] { return bard->animator->animState() == AnimState::Action; }), 0);
    app.Step();  // its first frame of play
    EXPECT_TRUE(right->buff->ContainsBuff(Bard_A1::BuffName));
    EXPECT_TRUE(below->buff->ContainsBuff(Bard_A1::BuffName));
    EXPECT_FALSE(far->buff->ContainsBuff(Bard_A1::BuffName)) << "three columns away";
    EXPECT_FALSE(bard->buff->ContainsBuff(Bard_A1::BuffName)) << "not itself";
    EXPECT_NEAR(right->stats->AttSpeed(), speed * 1.2f, 1e-4f);

    // Ten seconds later the second release restarts the 12 s buff instead of adding another.
    const double firstExpiry = right->buff->ExpiryOf(Bard_A1::BuffName)->time;
    app.RunFor(10.1);
    EXPECT_GT(right->buff->ExpiryOf(Bard_A1::BuffName)->time, firstExpiry + 9.9);
    EXPECT_NEAR(right->stats->AttSpeed(), speed * 1.2f, 1e-4f) << "refreshed, not stacked";

    bard->KillSelf();
    app.RunFor(12.5);
    EXPECT_FALSE(right->buff->ContainsBuff(Bard_A1::BuffName));
    EXPECT_NEAR(right->stats->AttSpeed(), speed, 1e-4f);
    ASSERT_GE(RunUntil([&] { return bard->IsInPool(); }), 0);

    // The same object for its next life: first release 2 s after it starts playing.
    Bard_A1* again = Place<Bard_A1>("Bard_A1", 2, 3);
    ASSERT_EQ(again, bard) << "the pool hands the object out again";
    ASSERT_GE(RunUntil([&] { return again->animator->animState() == AnimState::Action; }), 0);
    const int frames = RunUntil([&] { return right->buff->ContainsBuff(Bard_A1::BuffName); }, 600);
    EXPECT_NEAR(frames / 60.0f, 2.0f, 2.0f / 60);
}

// The Lobber sets up at its cell, throws on "melon_shoot" at the enemy in its row, and the damage
// lands when the melon does, not when it leaves.
TEST_F(Roster, LobberThrowsMelonsAndTheyHurtOnArrival) {
    Lobber_A1* lobber = Place<Lobber_A1>("Lobber_A1", 2, 1);
    ASSERT_NE(lobber, nullptr);
    EXPECT_EQ(lobber->GetDeathAnimationName(), Lobber_A1::Anim::melonpult_stand_death);
    ASSERT_GE(RunUntil([&] { return lobber->animator->animState() == AnimState::Idle; }), 0);
    EXPECT_TRUE(Arrived(lobber));
    EXPECT_EQ(lobber->GetDeathAnimationName(), Lobber_A1::Anim::melonpult_ready_death);
    EXPECT_FALSE(lobber->Melons().empty());

    const Engine::Vec2 at = UI::CellManager::GetCellPosition(2, 7);
    Enemy* cheems = SpawnFactory::SpawnEnemyInPosition(at, "Cheems_E1");
    ASSERT_NE(cheems, nullptr);
    std::vector<int> throws;
    std::vector<int> hits;
    int frame = 0;
    lobber->eventManager->OnAttackStart.Add(
        [&](const std::vector<Characters::Common::Character*>& targets, float) {
            ASSERT_EQ(targets.size(), 1u);
            EXPECT_EQ(targets[0], cheems);
            throws.push_back(frame);
        });
    cheems->eventManager->OnReceiveDamage.Add([&](Characters::Common::Character*, float) { hits.push_back(frame); });
    for (; frame < 600 && hits.empty(); ++frame) app.Step();
    ASSERT_FALSE(throws.empty()) << "a melon thrown";
    ASSERT_FALSE(hits.empty()) << "a melon landed";
    EXPECT_EQ(lobber->animator->animState(), AnimState::Action);
    EXPECT_GT(hits[0], throws[0] + 5) << "the damage waits for the flight";
    EXPECT_GT(cheems->stats->LostHealth(), 0);
}

// A Baker at its cell bakes its first 25 bread half an interval (4 s) after it sits down, then
// every 8 s plus its completion animation; each batch flies and is credited once, on arrival.
TEST_F(Roster, BakerBakesOnItsTimerAndEachBatchIsCreditedOnce) {
    Baker_A1* baker = Place<Baker_A1>("Baker_A1", 1, 2);
    ASSERT_NE(baker, nullptr);
    EXPECT_EQ(baker->GetDeathAnimationName(), Baker_A1::AnimName::baker_squat_death);
    ASSERT_GE(RunUntil([&] { return baker->animator->animState() == AnimState::Prepare; }), 0);
    EXPECT_EQ(baker->GetDeathAnimationName(), Baker_A1::AnimName::baker_stand_death);
    const int start = BreadCounterPopup::Count();

    const int first = RunUntil([&] { return !flights.empty(); }, 600);
    EXPECT_NEAR(first / 60.0f, 4.0f, 2.0f / 60);
    EXPECT_EQ(BreadCounterPopup::Count(), start) << "credited on arrival only";
    app.RunFor(1.05);
    EXPECT_EQ(BreadCounterPopup::Count(), start + 25);

    ASSERT_GE(RunUntil([&] { return baker->animator->animState() == AnimState::Prepare; }, 600), 0);
    const int second = RunUntil([&] { return flights.size() == 2; }, 900);
    EXPECT_NEAR(second / 60.0f, 8.0f, 2.0f / 60);

    app.RunFor(30);
    const size_t batches = flights.size();
    app.RunFor(1.05);
    EXPECT_EQ(BreadCounterPopup::Count(), start + 25 * static_cast<int>(batches));
    EXPECT_GE(batches, 5u);
}
