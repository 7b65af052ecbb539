/*
 * These tests cover the animation state, the first appearance and the walking of a character. A
 * walk begins with plannedPath, which must be filled before MovePlay hands it to the animator.
 * From then on each frame moves the character and uses up points until isReached turns true and
 * OnMoveComplete fires. The last test checks the fixed-size ring that holds those points, without
 * any character.
 */
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "Characters/Controller/AnimationController.h"

using namespace CharacterTest;
using Characters::Controller::AnimState;
using Characters::Controller::MovePointInfo;
using Characters::Controller::MovePointName;

TEST_F(Battle, StateChangesAreFlaggedAndAnnouncedOncePerChange) {
    AllyProbe* a = SpawnAlly();
    std::vector<AnimState> announced;
    a->eventManager->OnAnimationChanged.Add([&](AnimState s) { announced.push_back(s); });
    auto& anim = *a->animator;
    // Asking also clears the flag, which is why the same question right afterwards gives false.
    EXPECT_TRUE(anim.ConsumeStateChange()) << "the first frame after spawn counts as a change";
    EXPECT_FALSE(anim.ConsumeStateChange());
    anim.SetAnimState(AnimState::Move);  // already moving
    EXPECT_FALSE(anim.ConsumeStateChange());
    anim.SetAnimState(AnimState::Idle);
    // Setting the state it already has is no change, so two calls raise one flag and one
    // announcement. The Move call above adds nothing to the list for the same reason.
    anim.SetAnimState(AnimState::Idle);
    EXPECT_TRUE(anim.ConsumeStateChange());
    EXPECT_FALSE(anim.ConsumeStateChange());
    EXPECT_EQ(announced, std::vector<AnimState>{AnimState::Idle});
}

TEST_F(Battle, AFreshCharacterIsInvisibleUntilItsFirstAnimation) {
    AllyProbe* a = SpawnAlly();
    EnemyProbe* e = SpawnEnemy({4, 1});
    EXPECT_FLOAT_EQ(a->animator->SkeletonAlpha(), 0);
    EXPECT_FLOAT_EQ(a->meshRenderer->color.a, 0);
    EXPECT_GT(a->SkeletonNode()->LocalScale().x, 0) << "allies face right";
    EXPECT_LT(e->SkeletonNode()->LocalScale().x, 0) << "enemies face left";

    int completed = 0;
    EXPECT_TRUE(a->animator->PlayAnimation("default/idle", 0, [&] { ++completed; }));
    EXPECT_FLOAT_EQ(a->meshRenderer->color.a, 1);
    EXPECT_FALSE(a->animator->PlayAnimation("default/idle", 0, [&] { ++completed; }))
        << "the running animation goes on";
    // No frame has passed since the calls, so the callback has already run inside PlayAnimation.
    // The refused second play would have made the count 2.
    EXPECT_EQ(completed, 1) << "only the first play registered its callback";
}

TEST_F(Battle, WalkingRemovesAtMostOnePointPerFrameAndCompletesOnce) {
    AllyProbe* a = SpawnAlly({-2, 1});
    const Engine::Vec2 here = a->position2D();
    // The first two points lie where the character already stands, so both count as reached at
    // once. Removing one per frame gives sizes 2 and then 1, where an unlimited loop would drop
    // both in the first frame.
    a->plannedPath = {MovePointInfo(MovePointName::OffSetFirstCell, here), MovePointInfo(MovePointName::OnCell, here),
                      MovePointInfo(MovePointName::Null, here + Engine::Vec2{0.01f, 0})};
    int completions = 0;
    a->eventManager->OnMoveComplete.Add([&] { ++completions; });
    a->animator->MovePlay();
    app.Step();  // the character's first frame
    EXPECT_EQ(a->animator->pathList().size(), 2u);
    app.Step();
    EXPECT_EQ(a->animator->pathList().size(), 1u);
    app.Run(3);
    EXPECT_TRUE(a->animator->isReached());
    EXPECT_FALSE(a->animator->MoveEnabled());
    EXPECT_NEAR(a->position2D().x, here.x + 0.01f, 1e-5f);
    // The extra frames after arrival would expose a completion event that fires again on every
    // idle frame.
    app.Run(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(Battle, WalkingAdvancesAtMoveSpeedAndAStillCharacterNeverArrives) {
    struct Case {
        float speed;
        float expectedX;  // after one second
        bool reached;
    };
    // The goal lies 2 units away, from x -2 to 0. Speed 1 gets to -1 in a second, speed 0 stays at
    // -2, and speed 3 could cover 3 units but must stop at 0. The tolerance of 0.02 allows for
    // about one frame of walking.
    for (const Case& c : {Case{1, -1, false}, Case{0, -2, false}, Case{3, 0, true}}) {
        SCOPED_TRACE(c.speed);
        record = MakeRecord(100);
        // The speed goes into the record before the spawn, because the new character takes its
        // stats from there.
        record.commonStats.moveSpeed = c.speed;
        AllyProbe* a = SpawnAlly({-2, 1});
        a->plannedPath = {MovePointInfo(MovePointName::OnCell, {0, 1})};
        a->animator->MovePlay();
        app.RunFor(1.0);
        EXPECT_NEAR(a->position2D().x, c.expectedX, 0.02f);
        EXPECT_EQ(a->animator->isReached(), c.reached);
        a->DestroyCharacter(0);
    }
}

TEST(MovePathRing, KeepsItsOrderAcrossTheRingAndRefusesANinthPoint) {
    using Characters::Controller::MovePath;
    MovePath path;
    for (int round = 0; round < 3; ++round) {  // the head wanders round the ring
        path.clear();
        // Each point goes in front of the last, so 0, 1, 2 read back as 2, 1, 0, and the 9 pushed
        // to the back follows them.
        for (int i = 0; i < 3; ++i) path.push_front(MovePointInfo(MovePointName::Null, {static_cast<float>(i), 0}));
        path.push_back(MovePointInfo(MovePointName::OnCell, {9, 0}));
        std::vector<float> xs;
        for (const MovePointInfo& p : path) xs.push_back(p.position.x);
        EXPECT_EQ(xs, (std::vector<float>{2, 1, 0, 9}));
        path.pop_front();
        EXPECT_EQ(path.front().position.x, 1);
        EXPECT_EQ(path.back().pointName, MovePointName::OnCell);
    }
    Engine::LogCapture log;
    path.clear();
    // The ring holds eight points, 0 to 7. The ninth is dropped with one logged error, and the
    // last stored point stays 7 instead of an older one being overwritten.
    for (int i = 0; i < 9; ++i) path.push_back(MovePointInfo(MovePointName::Null, {static_cast<float>(i), 0}));
    EXPECT_EQ(path.size(), MovePath::Capacity);
    EXPECT_EQ(path.back().position.x, 7);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}
