/*
 * Checks how a character's animator drives its skeleton tracks: sequences, layers over the main
 * track, named skeleton events and the lock that death puts on the animation. Each test starts
 * from one enemy that has been stopped and set to idle, then plays animations on it and steps
 * frames until the tracks show the result. Track 0 is the main one; the layers in these tests use
 * tracks 1 to 3.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "CharacterFixture.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/AnimationController.h"
#include "Commons/Tools/SpawnFactory.h"

using namespace CharacterTest;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Commons::Tools::SpawnFactory;

namespace {

// A Cheems standing still, so only the test drives its animations.
struct Figure : Field {
    Enemy* cheems = nullptr;
    void SetUp() override {
        Field::SetUp();
        cheems = SpawnFactory::SpawnEnemyInRow(2, "Cheems_E1");
        ASSERT_NE(cheems, nullptr);
        // The enemy gets one frame to start up before it is stopped; the idle state is set after
        // the stop, so nothing of the walk is left to drive the tracks.
        app.Step();
        cheems->animator->MoveStop();
        cheems->animator->SetAnimState(AnimState::Idle);  // no hook: nothing else plays
    }
    Engine::AnimationState& State() { return cheems->animator->skeleton()->State(); }
    // Gives an empty view both for a track with no entry and for an entry without an animation, so
    // comparing with an empty string means that nothing plays there.
    std::string_view Playing(int track) {
        const Engine::TrackEntry* e = State().Current(track);
        return e && e->animation ? std::string_view(e->animation->name) : std::string_view();
    }
};

}  // namespace

TEST_F(Figure, ASequencePlaysInOrderAndCallsBackOnceAtItsEnd) {
    static constexpr std::array<std::string_view, 2> queue{"default/attack", "default/idle"};
    int done = 0;
    // The returned handle belongs to the last animation of the queue, not to the one that starts
    // now, hence the name and loop checks on idle.
    Engine::AnimHandle last = cheems->animator->PlayAnimations(queue, false, [&] { ++done; });
    ASSERT_TRUE(last);
    EXPECT_EQ(last.Name(), "default/idle");
    EXPECT_FALSE(last.Loop());
    EXPECT_EQ(Playing(0), "default/attack");
    EXPECT_EQ(cheems->animator->CurrentAnimationName(), "default/attack");
    ASSERT_GE(RunUntil([&] { return Playing(0) == "default/idle"; }, 600), 0);
    EXPECT_EQ(done, 0);
    ASSERT_GE(RunUntil([&] { return done > 0; }, 600), 0);
    // Two more seconds at 60 frames each, long enough to expose a callback that repeats when the
    // last animation would come round again.
    app.Run(120);
    EXPECT_EQ(done, 1);

    Engine::AnimHandle looping = cheems->animator->PlayAnimations(queue, true);
    EXPECT_TRUE(looping.Loop());
    EXPECT_FALSE(cheems->animator->PlayAnimations({}, true)) << "an empty sequence plays nothing";
}

TEST_F(Figure, AMixedLayerPlaysOverTheMainTrackAndFadesOut) {
    cheems->animator->PlayAnimation("default/walk", 0);
    Engine::AnimHandle hit = cheems->animator->PlayMixedAnimation("default/get_up", 1, 2, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Track(), 2);
    EXPECT_EQ(Playing(2), "default/get_up");
    EXPECT_EQ(cheems->animator->CurrentAnimationName(), "default/walk") << "the main track is not touched";
    // Converts the clip length plus 0.2 seconds for the fade into frames, with ten to spare. A
    // clip of one second would give 72 + 10 = 82 frames.
    const int frames = static_cast<int>((hit.Duration() + 0.2f) * 60) + 10;
    app.Run(frames);
    EXPECT_EQ(Playing(2), "") << "the layer emptied after its fade";
    EXPECT_EQ(Playing(0), "default/walk");

    // Kept looping (play count 0) the layer stays.
    cheems->animator->PlayMixedAnimation("default/get_up", 0, 1, true);
    app.Run(frames);
    EXPECT_EQ(Playing(1), "default/get_up");

    static constexpr std::array<std::string_view, 2> upThenIdle{"default/get_up", "default/idle"};
    // Not looped, so the layer must empty itself once the second animation is over.
    Engine::AnimHandle lastOfTwo = cheems->animator->SetMixedAnimations(upThenIdle, false, 3, true);
    EXPECT_EQ(lastOfTwo.Name(), "default/idle");
    ASSERT_GE(RunUntil([&] { return Playing(3).empty(); }, 600), 0) << "emptied after the last one";
}

TEST_F(Figure, SkeletonEventsReachTheirHandlerByName) {
    // The Cheems' own "attack" handler is replaced by the test's.
    int bites = 0;
    cheems->animator->SetSkeletonEvent("attack", [&] { ++bites; });
    cheems->animator->PlayAnimation("default/attack", 1);
    app.Run(static_cast<int>(2.0f * 60));
    EXPECT_EQ(bites, 1) << "one attack event in one play";
    cheems->animator->RemoveSkeletonEvent("attack");
    EXPECT_FALSE(cheems->animator->HasSkeletonEvent("attack"));
    // Going through idle first makes the next attack a new play; with the handler removed, its
    // event must leave the count at 1.
    cheems->animator->PlayAnimation("default/idle", 0);
    cheems->animator->PlayAnimation("default/attack", 1);
    app.Run(static_cast<int>(2.0f * 60));
    EXPECT_EQ(bites, 1);
}

TEST_F(Figure, ACorpseKeepsItsDeathAnimationAndStillLeaves) {
    cheems->KillSelf();
    EXPECT_EQ(cheems->animator->animState(), AnimState::Death);
    EXPECT_EQ(Playing(0), "default/death");
    // Death is final for the animator: a later state change is ignored and a direct play returns
    // an empty handle, so the corpse can't be pulled out of its last animation.
    cheems->animator->SetAnimState(AnimState::Move);
    EXPECT_EQ(cheems->animator->animState(), AnimState::Death);
    EXPECT_FALSE(cheems->animator->PlayAnimation("default/launch", 0));
    EXPECT_EQ(Playing(0), "default/death");
    ASSERT_GE(RunUntil([&] { return cheems->IsInPool(); }, 600), 0) << "the death ends, the fade hands it back";
}
