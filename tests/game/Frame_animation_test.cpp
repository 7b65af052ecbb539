#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Animation/FrameAnimation.h"
#include "app/TestApp.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"

using Core::Animation::FrameAnimation;
using Core::Animation::PlayState;

namespace {

// 0.1 s frames and 8 pictures a second: every picture shows for exactly two frames.
struct FrameFixture {
    Engine::TestApp app{{.dt = 0.1}};
    Engine::SpriteDrawable* renderer = nullptr;
    FrameAnimation* anim = nullptr;
    int completions = 0;

    explicit FrameFixture(int count, bool pingPong = false) {
        Engine::Node* n = Engine::Node::CreateRoot("Sparkle");
        n->Activate(false);
        renderer = n->Add<Engine::SpriteDrawable>();
        anim = n->Add<FrameAnimation>();
        anim->spriteRenderer = renderer;
        anim->frameRate = 8;
        anim->pingPongPlayMode = pingPong;
        std::vector<uint8_t> px(4 * 4 * 4, 255);
        for (int i = 0; i < count; ++i)
            anim->frames.push_back(Engine::Sprites::Add("frame_" + std::to_string(i), 4, 4, px.data()));
        anim->AnimationEvent().OnComplete.Add([this] { ++completions; });
        n->Activate(true);
    }
    // The frame shown after each step, as its index ('-' for none).
    std::string Run(int steps) {
        std::string out;
        for (int i = 0; i < steps; ++i) {
            app.Step();
            const Engine::Sprite* s = renderer->GetSprite();
            out += s ? s->name.substr(6) : "-";
        }
        return out;
    }
};

}  // namespace

TEST(FrameAnimation, StartsEndlessAndEachFrameLastsItsInterval) {
    FrameFixture f(4);
    // Start plays at once and the same frame's update already counts 0.1 s; after that each
    // picture needs two 0.1 s steps to pass the 0.125 s interval.
    EXPECT_EQ(f.Run(12), "011223300112");
    EXPECT_EQ(f.anim->State(), PlayState::Playing);
    EXPECT_EQ(f.completions, 0);
}

TEST(FrameAnimation, PingPongStaysInsideTheFramesAndNeverEndsACountedPlay) {
    FrameFixture f(4, /*pingPong=*/true);
    f.app.Step();
    f.anim->Stop();
    f.anim->Play(1);
    std::string seen;
    for (char c : f.Run(30)) if (seen.empty() || seen.back() != c) seen += c;
    EXPECT_EQ(seen.substr(0, 10), "0123210123");
    EXPECT_EQ(f.completions, 0);
    EXPECT_EQ(f.anim->State(), PlayState::Playing);
}

TEST(FrameAnimation, CountedPlayEndsOnTheLastOrFirstFrameOnce) {
    for (bool stopLast : {true, false}) {
        FrameFixture f(3);
        f.anim->isStopLastFrame = stopLast;
        f.app.Step();
        f.anim->Stop();
        f.anim->Play(1);
        const std::string shown = f.Run(10);
        EXPECT_EQ(f.completions, 1) << stopLast;
        EXPECT_EQ(f.anim->State(), PlayState::Idle) << stopLast;
        EXPECT_EQ(shown.back(), stopLast ? '2' : '0') << shown;
    }
}

// A second counted play after a finished one runs its full length, and a play started by the
// completion listener is not cancelled by the end of the first.
TEST(FrameAnimation, ReplayAfterCompletionAndChainedPlayRunInFull) {
    FrameFixture f(3);
    f.app.Step();
    f.anim->Stop();
    f.anim->Play(1);
    f.Run(10);
    ASSERT_EQ(f.completions, 1);

    f.anim->Play(1);
    EXPECT_EQ(f.anim->CurrentIndex(), 0);
    EXPECT_EQ(f.Run(5), "01122");  // not ended after one frame
    EXPECT_EQ(f.completions, 1);
    f.Run(3);
    EXPECT_EQ(f.completions, 2);

    int chained = 0;
    f.anim->AnimationEvent().OnComplete.AddOnce([&] { ++chained; f.anim->Play(2); });
    f.anim->Play(1);
    f.Run(6);
    ASSERT_EQ(chained, 1);
    EXPECT_EQ(f.anim->State(), PlayState::Playing);  // the chained play runs on
    f.Run(12);
    EXPECT_EQ(f.anim->State(), PlayState::Idle);
    EXPECT_EQ(f.completions, 4);
}

TEST(FrameAnimation, PauseKeepsTheFrameAndPlayContinuesTheCycle) {
    FrameFixture f(4);
    EXPECT_EQ(f.Run(4), "0112");
    f.anim->Pause();
    EXPECT_EQ(f.Run(6), "222222");
    f.anim->Play(0);
    EXPECT_EQ(f.Run(2), "23");
}

TEST(FrameAnimation, NoFramesShowNothingAndAHitchAdvancesOneFrame) {
    {
        FrameFixture f(0);
        EXPECT_EQ(f.Run(5), "-----");
    }
    FrameFixture f(4);
    f.app.Step();
    f.anim->frameRate = 100;  // every 0.1 s step is ten intervals long
    EXPECT_EQ(f.Run(3), "123");
}
