// Tweens, sequences and delayed calls, driven through the headless frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Config.h"
#include "core/Core.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "time/Time.h"
#include "tween/Easing.h"
#include "tween/Sequence.h"
#include "tween/Tween.h"

using namespace Engine;

namespace {

// Drives tweens and sequences through a headless app and checks easings, timing, handle control,
// links to nodes, timelines and pool growth. A tween reads its start through a getter and writes
// through a setter in the frame's tween phase; the handle returned at creation steers it and goes
// dead when the tween ends, unless it is kept. The fixture's value and counters are shared by
// every Float tween of a test, so a test that runs several cases resets them between cases. The
// tolerance absorbs the rounding that builds up from adding 0.1 s frames.
constexpr float kEps = 1e-4f;

struct TweenTest : ::testing::Test {
    // A frame is 0.1 s, so at time scale 1 Run(5) is half of a one-second tween.
    TestApp app{{.dt = 0.1}};
    LogCapture log;

    // A linear float tween 0 -> `end` over `duration`, with counters for its callbacks.
    float value = 0;
    int steps = 0, dones = 0;
    // Set value before calling this, since the tween takes its start from there. The callbacks
    // capture the fixture. A later OnStep or OnDone on the returned handle replaces the counter
    // installed here, so a test that does this has to count for itself.
    TweenHandle Float(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration)
            .Ease(Ease::Linear)
            .OnStep([this] { ++steps; })
            .OnDone([this] { ++dones; });
    }
    void RunFor(double seconds) { app.RunFor(seconds); }
};

// ---- easings ------------------------------------------------------------------------------------

TEST(Easing, EveryEasingStartsAtZeroAndEndsAtOneEvenForOutOfRangeTime) {
    // Relies on the enum values running without gaps from 0 up to Count.
    for (int i = 0; i < int(Ease::Count); ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 3.0f), 1.0f);
        // NaN fails every ordered comparison, so a clamp made only of less-than and greater-than
        // tests would let it through. It has to count as time 0.
        EXPECT_EQ(Evaluate(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
        // Continuity near the ends: no easing jumps at the last instant.
        EXPECT_NEAR(Evaluate(e, 1 - 1e-5f), 1.0f, 0.01f);
        // The margin is this wide because some curves are steep at one end: OutCirc at 1e-5 is
        // already about sqrt(2e-5) = 0.0045.
        EXPECT_NEAR(Evaluate(e, 1e-5f), 0.0f, 0.01f);
    }
}

TEST(Easing, KnownMidpoints) {
    struct Case { Ease e; float t, expected; };
    // Values worked out from the curve formulas. InOutCubic at 0.75 is 1 - 0.5^3 / 2 = 0.9375, and
    // InOutQuint at 0.25 is 16 x 0.25^5 = 0.015625. In and Out forms mirror each other, so the two
    // bounce values at 0.5 add up to 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, (1 - std::sqrt(0.5f)) / 2},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
        {Ease::OutBack, 0.5f, 1 - 2.70158f * 0.125f + 1.70158f * 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", EaseName(c.e), c.t));
        EXPECT_NEAR(Evaluate(c.e, c.t), c.expected, 1e-5f);
    }
}

TEST(Easing, BackAndElasticOvershootWhileTheOthersStayInRange) {
    // The low mark starts high and the high marks start low, so the samples and not the initial
    // values decide the result.
    float lowBack = 1, highBack = 0, highElastic = 0;
    for (int i = 1; i < 100; ++i) {
        float t = i / 100.0f;
        lowBack = std::min(lowBack, Evaluate(Ease::InBack, t));
        highBack = std::max(highBack, Evaluate(Ease::OutBack, t));
        highElastic = std::max(highElastic, Evaluate(Ease::OutElastic, t));
        for (Ease e : {Ease::OutQuad, Ease::InOutQuint, Ease::InOutSine, Ease::OutBounce, Ease::OutCirc}) {
            EXPECT_GE(Evaluate(e, t), 0.0f);
            EXPECT_LE(Evaluate(e, t), 1.0f);
        }
    }
    // InBack is lowest near t = 0.42, at about -0.1, and OutBack mirrors it at about 1.1. The 0.05
    // limits leave room for the coarse sampling.
    EXPECT_LT(lowBack, -0.05f);
    EXPECT_GT(highBack, 1.05f);
    EXPECT_GT(highElastic, 1.05f);
}

TEST(Easing, NamesParseCaseInsensitivelyAndUnknownNamesLeaveTheDefault) {
    for (int i = 0; i < int(Ease::Count); ++i) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(Ease(i)), parsed));
        EXPECT_EQ(parsed, Ease(i));
    }
    Ease e = Ease::OutQuad;
    EXPECT_TRUE(ParseEase("inoutsine", e));
    EXPECT_EQ(e, Ease::InOutSine);
    // Set to something other than Linear, so a failed parse that wrote a fallback would show.
    // "OutQuadd" has one letter too many: the whole name has to match, not just its beginning.
    e = Ease::OutQuad;
    EXPECT_FALSE(ParseEase("OutQuadd", e));
    EXPECT_FALSE(ParseEase("", e));
    EXPECT_EQ(e, Ease::OutQuad);
}

// ---- timing -------------------------------------------------------------------------------------

TEST_F(TweenTest, FirstStepIsTheNextTweenPhaseAndDefaultEasingIsOutQuad) {
    // Built without the Float helper, because that sets a linear easing and this test is about the
    // default.
    auto h = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    EXPECT_EQ(value, 0.0f);  // nothing happens at creation
    app.Step();
    // Out-quad after one frame is 1 - 0.9 x 0.9 = 0.19.
    EXPECT_NEAR(value, Evaluate(Ease::OutQuad, 0.1f), kEps);
    app.Run(4);
    EXPECT_NEAR(value, 0.75f, kEps);
    app.Run(5);
    EXPECT_EQ(value, 1.0f);  // exactly the end value
    EXPECT_FALSE(h.IsLive());
}

namespace {
// Makes a tween in its Update: it must move in that same frame.
class MakesTween : public Component {
    BF_COMPONENT(MakesTween)
public:
    float* target = nullptr;
    bool made = false;
    void Update() override {
        if (made) return;
        made = true;
        // The lambdas copy the pointer, not the component, so the tween does not need the
        // component to stay alive. The float it points to has to outlive the tween.
        Tweens::To([t = target] { return *t; }, [t = target](float v) { *t = v; }, 1.0f, 1.0f).Ease(Ease::Linear);
    }
};
}  // namespace

TEST_F(TweenTest, TweenMadeInUpdateMovesThatFrameButOneMadeInOnDoneWaitsForTheNextFrame) {
    Node* n = Node::CreateRoot("maker");
    n->Add<MakesTween>()->target = &value;
    app.Step();  // Start flush, Update makes the tween, tween phase steps it
    EXPECT_NEAR(value, 0.1f, kEps);

    float second = 0, third = 0;
    // A delay of 0 fires in the next tween phase, so both tweens are made while the system is
    // stepping. Neither the loose one nor the one inside a chain may join the running pass: both
    // read 0 after this frame and 0.1 after the next.
    Tweens::After(0, [&] {
        Tweens::To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0f).Ease(Ease::Linear);
        Tweens::Chain().Then(Tweens::To([&] { return third; }, [&](float v) { third = v; }, 1.0f, 1.0f).Ease(Ease::Linear));
    });
    app.Step();
    EXPECT_EQ(second, 0.0f);
    EXPECT_EQ(third, 0.0f);
    app.Step();
    EXPECT_NEAR(second, 0.1f, kEps);
    EXPECT_NEAR(third, 0.1f, kEps);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    float scaled = 0, unscaled = 0;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).Ease(Ease::Linear);
    Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).Ease(Ease::Linear).Unscaled();
    int calls = 0, unscaledCalls = 0;
    Tweens::After(0.25f, [&] { ++calls; });
    Tweens::After(0.25f, [&] { ++unscaledCalls; }, true);
    // Two frames at full speed give 0.2. Three frozen frames leave the scaled tween there and take
    // the unscaled one to 0.5, past its 0.25 s call. Two frames at half speed then add 0.1, which
    // brings scaled time to 0.3 and fires the other call.
    app.Run(2);
    Time::SetScale(0);
    app.Run(3);
    EXPECT_NEAR(scaled, 0.2f, kEps);
    EXPECT_NEAR(unscaled, 0.5f, kEps);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(unscaledCalls, 1);
    Time::SetScale(0.5f);
    app.Run(2);
    EXPECT_NEAR(scaled, 0.3f, kEps);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ZeroNegativeAndBrokenDurationsCompleteWithCallbacksAtTheFirstStep) {
    struct Case { float duration; bool logged; };
    // Zero and negative durations are accepted quietly as instant tweens; NaN and infinity are
    // treated the same way but leave a warning.
    const Case cases[] = {
        {0.0f, false},
        {-2.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), true},
        {std::numeric_limits<float>::infinity(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        value = 0;
        steps = dones = 0;
        log.Clear();
        auto h = Float(5, c.duration);
        // Checked before any step, so the warning has to come when the tween is made.
        EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.logged);
        app.Step();
        EXPECT_EQ(value, 5.0f);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(dones, 1);
        EXPECT_FALSE(h.IsLive());
        // A further frame shows that the finished tween does not report its end twice.
        app.Step();
        EXPECT_EQ(dones, 1);
    }
    // The same holds at time scale 0: nothing is waiting for time to pass.
    Time::SetScale(0);
    value = 0;
    dones = 0;
    Float(2, 0);
    app.Step();
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(dones, 1);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItPasses) {
    value = 3;
    Float(5, 1).Delay(0.5f);
    app.Run(4);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(steps, 0);
    app.Run(2);  // 0.1 s into the tween
    // Six frames are 0.6 s, of which 0.5 s is delay. A tenth of the way from 3 to 5 is 3.2. OnStep
    // stays silent while the delay lasts.
    EXPECT_NEAR(value, 3.2f, kEps);
}

// ---- options and control ------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartAlternateAndEndless) {
    struct Case { int loops; LoopMode mode; double at; float expected; bool done; };
    // Passes count from zero, and under Alternate the odd ones run backwards. At 1.3 s the second
    // pass is 0.3 in, so Restart shows 0.3 and Alternate 0.7. At 11.3 s the twelfth pass is
    // running, again backwards. Three alternating passes end on a forward one and so stay at 1.
    const Case cases[] = {
        {2, LoopMode::Restart, 1.3, 0.3f, false},
        {2, LoopMode::Alternate, 1.3, 0.7f, false},
        {2, LoopMode::Restart, 3.0, 1.0f, true},
        {2, LoopMode::Alternate, 3.0, 0.0f, true},   // an even count comes back to the start
        {3, LoopMode::Alternate, 4.0, 1.0f, true},
        {-1, LoopMode::Restart, 10.3, 0.3f, false},
        {-1, LoopMode::Alternate, 11.3, 0.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("loops {} mode {} at {}", c.loops, int(c.mode), c.at));
        value = 0;
        dones = 0;
        auto h = Float(1, 1).Loops(c.loops, c.mode);
        RunFor(c.at);
        EXPECT_NEAR(value, c.expected, kEps);
        EXPECT_EQ(dones, c.done ? 1 : 0);
        EXPECT_EQ(h.IsLive(), !c.done);
        // The endless cases are still running here and would go on writing to value during the
        // next case. On a finished tween this does nothing.
        h.Kill();
    }
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        value = 0;
        steps = dones = 0;
        auto h = Float(4, 1);
        app.Run(3);
        int stepsBefore = steps;
        h.Kill(complete);
        EXPECT_FALSE(h.IsLive());
        // Three frames of a one-second move to 4 reach 1.2. A plain kill leaves the value there
        // with no callback; completing jumps to 4 with one more OnStep and one OnDone.
        EXPECT_EQ(value, complete ? 4.0f : 1.2f);
        EXPECT_EQ(steps, stepsBefore + (complete ? 1 : 0));
        EXPECT_EQ(dones, complete ? 1 : 0);
        app.Run(10);
        EXPECT_EQ(value, complete ? 4.0f : 1.2f);
        h.Kill(true);  // a dead handle does nothing
        EXPECT_EQ(dones, complete ? 1 : 0);
    }
    // Completing an endless loop or a delayed call still lands on the end and fires OnDone.
    value = 0;
    dones = 0;
    auto endless = Float(2, 1).Loops(-1, LoopMode::Alternate);
    app.Run(3);
    endless.Kill(true);
    // An endless tween has no last pass to work out, so completing it lands on the end value even
    // though it alternates.
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(dones, 1);
    // An even number of alternating loops completes back at the start.
    value = 0;
    Float(2, 1).Loops(2, LoopMode::Alternate).Kill(true);
    EXPECT_EQ(value, 0.0f);
    // The counter was not reset after the endless tween, so 2 means one more completion.
    EXPECT_EQ(dones, 2);
    int called = 0;
    Tweens::After(5, [&] { ++called; }).Kill(true);
    EXPECT_EQ(called, 1);
    Tweens::After(5, [&] { ++called; }).Kill();
    // Sixty frames are 6 s, past the 5 s delay, so the killed call would have shown up by now.
    app.Run(60);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, KeepRestartAndRetarget) {
    value = 1;
    auto h = Float(3, 1).Keep();
    RunFor(1.5);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(dones, 1);
    // A kept tween stays live after OnDone, and counts as live, so that its handle can play it
    // again. It lasts until it is killed.
    EXPECT_TRUE(h.IsLive());
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(Tweens::LiveCount(), 1);

    h.Restart();  // from the original start, shown at once
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(h.IsPlaying());
    app.Run(5);
    // Half way from the original start of 1 to 3. Reading the start afresh at Restart would have
    // begun at 3.
    EXPECT_NEAR(value, 2.0f, kEps);

    h.Retarget(11.0f, 2.0f);  // start := 2 (the current value)
    app.Run(10);
    // From 2 to 11 over two seconds, one second gives 2 + 4.5 = 6.5.
    EXPECT_NEAR(value, 6.5f, kEps);
    app.Run(10);
    EXPECT_EQ(value, 11.0f);
    // One for the first run and one for reaching 11. The restarted run was cut short by Retarget
    // and never reported an end.
    EXPECT_EQ(dones, 2);
    EXPECT_TRUE(h.IsDone());

    h.Retarget(0.0f);  // keeps the duration, plays again from a finished state
    app.Run(10);
    EXPECT_NEAR(value, 5.5f, kEps);

    h.Retarget(Vec2{1, 1});  // wrong value type: logged, ignored
    EXPECT_GE(log.Count(LogLevel::Warning), 1);
    // The duration of 2 s carries over from the previous Retarget: one second took 11 to 5.5 and
    // this one finishes at 0. The refused Vec2 did not disturb the run.
    app.Run(10);
    EXPECT_EQ(value, 0.0f);

    h.Kill();
    EXPECT_FALSE(h.IsLive());
    // Killing releases even a kept tween, so Restart has nothing to act on.
    h.Restart();
    app.Run(5);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, RelativePauseAndPlay) {
    value = 10;
    auto h = Float(2, 1).Relative();
    app.Run(5);
    // Relative adds the given end to the start: 10 + 2 = 12, with 11 half way.
    EXPECT_NEAR(value, 11.0f, kEps);
    h.Pause();
    app.Run(5);
    EXPECT_NEAR(value, 11.0f, kEps);
    EXPECT_FALSE(h.IsPlaying());
    h.Play();
    app.Run(5);
    EXPECT_EQ(value, 12.0f);
}

TEST_F(TweenTest, AuthoredCurveIsUsedAsGivenEndPointIncluded) {
    // A shake curve that comes back to the start.
    Float(1, 1).Ease([](float t) { return std::sin(t * 3.14159265f); });
    app.Run(5);
    // The curve is sin(pi x t): 1 at half way and 0 at the end. Forcing the tween's end value of 1
    // at the last step would make the shake stop in the wrong place.
    EXPECT_NEAR(value, 1.0f, kEps);
    app.Run(5);
    EXPECT_NEAR(value, 0.0f, kEps);
}

TEST_F(TweenTest, GenericTargetsOfEveryValueType) {
    Vec2 v2{};
    Vec3 v3{};
    Vec4 v4{};
    Color c = Color::Black();
    Tweens::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{2, 4}, 1).Ease(Ease::Linear);
    Tweens::To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{1, 2, 3}, 1).Ease(Ease::Linear);
    Tweens::To([&] { return v4; }, [&](Vec4 v) { v4 = v; }, Vec4{4, 3, 2, 1}, 1).Ease(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color::Clear(), 1).Ease(Ease::Linear);
    // Half way, each vector component stands at half its end value, while the colour's alpha falls
    // from 1 to 0.5.
    app.Run(5);
    EXPECT_NEAR(v2.y, 2.0f, kEps);
    EXPECT_NEAR(v3.z, 1.5f, kEps);
    EXPECT_NEAR(v4.x, 2.0f, kEps);
    EXPECT_NEAR(c.a, 0.5f, kEps);
    app.Run(5);
    EXPECT_EQ(v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(c, Color::Clear());
}

TEST_F(TweenTest, CapturesOfSmallAndLargeAccessorsAreReleasedWhenTheTweenEnds) {
    auto box = std::make_shared<float>(0.0f);
    // Eight doubles beside the shared pointer push this capture onto the path for large accessors,
    // while the small tween takes the in-place one. Both have to release what they hold.
    struct Big { double pad[8]; };  // too big to store in place
    Big big{};
    auto small = Tweens::To([box] { return *box; }, [box](float v) { *box = v; }, 1.0f, 0.2f);
    auto large = Tweens::To([box, big] { return *box + float(big.pad[0]); },
                            [box, big](float v) { *box = v + float(big.pad[7]); }, 2.0f, 0.5f);
    // One reference is box itself, and each tween holds two, one in its getter and one in its
    // setter: 1 + 2 + 2 = 5. When the small tween ends 3 are left, and killing the large one
    // leaves 1.
    EXPECT_EQ(box.use_count(), 5);
    RunFor(0.3);
    EXPECT_FALSE(small.IsLive());
    EXPECT_EQ(box.use_count(), 3);
    large.Kill();
    EXPECT_EQ(box.use_count(), 1);
}

TEST_F(TweenTest, CallbacksMayKillOrRestartTheirOwnTween) {
    TweenHandle h;
    // Replaces the counter from Float, so it counts steps itself. The handle is captured by
    // reference and gets its value before the first step, so the callback can use it to kill the
    // tween it is running in. No step and no OnDone may follow.
    h = Float(1, 1).OnStep([&] {
        ++steps;
        if (steps == 3) h.Kill();
    });
    app.Run(10);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(dones, 0);
    EXPECT_FALSE(h.IsLive());

    // OnDone restarting a non-kept tween keeps it alive for another run.
    value = 0;
    dones = 0;
    TweenHandle again;
    again = Float(1, 0.5f).OnDone([&] {
        // Restarts only after the first end; without the condition every end would start another
        // run. The tween was not kept, so the system has to notice the restart after OnDone
        // returns and not release it.
        if (++dones == 1) again.Restart();
    });
    RunFor(0.5);
    EXPECT_TRUE(again.IsLive());
    RunFor(0.6);
    EXPECT_EQ(dones, 2);
    EXPECT_FALSE(again.IsLive());
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndEndsOnlyThatTween) {
    // The flag is shared by the whole program, so it is switched off just for these frames and put
    // back before the checks. With it on, the exception would leave the frame loop.
    Config::rethrowGameErrors = false;
    float other = 0;
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f).Ease(Ease::Linear);
    auto bad = Float(1, 1).OnStep([] { throw std::runtime_error("boom"); });
    app.Run(3);
    Config::rethrowGameErrors = true;
    // Three frames ran but only one error is logged: the tween ended at its first throw. The other
    // tween got all its steps and stands at 0.3.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_FALSE(bad.IsLive());
    EXPECT_NEAR(other, 0.3f, kEps);
}

// ---- node targets -------------------------------------------------------------------------------

struct NodeTweenTest : TweenTest {
    Node* parent = Node::CreateRoot("parent");
    Node* node = parent->CreateChild("node");
    NodeTweenTest() {
        // The offset keeps world and local positions apart: local x = 1 is world x = 11, so a
        // target that writes the wrong one shows up at once.
        parent->SetLocalPosition({10, 0, 0});
        node->SetLocalPosition({1, 2, 3});
    }
};

TEST_F(NodeTweenTest, NodeTargetsWriteOnlyTheirProperty) {
    struct Case {
        const char* name;
        // A plain function pointer, so the table can only hold lambdas that capture nothing; the
        // node is passed in.
        Tweens::NodeTarget (*target)(Node*);
        Vec3 end;
        Vec3 local, scale;
        float rotation;
    };
    // The expected position is local. World x = 20 under a parent at 10 becomes local 10, and
    // world x = 15 becomes 5. The 99s and the 9 sit on axes the target does not select and must
    // never reach the node.
    const Case cases[] = {
        {"world position", [](Node* n) { return Tweens::Position(n); }, {20, 5, 3}, {10, 5, 3}, {1, 1, 1}, 0},
        {"local position", [](Node* n) { return Tweens::LocalPosition(n); }, {4, 5, 6}, {4, 5, 6}, {1, 1, 1}, 0},
        {"world x only", [](Node* n) { return Tweens::PositionX(n); }, {15, 99, 99}, {5, 2, 3}, {1, 1, 1}, 0},
        {"local y only", [](Node* n) { return Tweens::LocalY(n); }, {99, 7, 99}, {1, 7, 3}, {1, 1, 1}, 0},
        {"local scale", [](Node* n) { return Tweens::LocalScale(n); }, {2, 3, 1}, {1, 2, 3}, {2, 3, 1}, 0},
        {"scale xy", [](Node* n) { return Tweens::LocalScale(n, Tweens::XY); }, {2, 2, 9}, {1, 2, 3}, {2, 2, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both properties go back to known values, since each case also checks the one it does not
        // animate.
        node->SetLocalPosition({1, 2, 3});
        node->SetLocalScale({1, 1, 1});
        Tweens::Animate(c.target(node), c.end, 0.5f);
        RunFor(0.6);
        EXPECT_EQ(node->LocalPosition(), c.local);
        EXPECT_EQ(node->LocalScale(), c.scale);
    }
    Tweens::Animate(Tweens::LocalRotation(node), 90.0f, 1).Ease(Ease::Linear);
    RunFor(0.5);
    EXPECT_NEAR(node->LocalRotation(), 45.0f, kEps);
    RunFor(0.5);
    EXPECT_EQ(node->LocalRotation(), 90.0f);
    // One number on a vector target sets every selected axis: a uniform scale.
    Tweens::Animate(Tweens::LocalScale(node), 0.5f, 0);
    app.Step();
    EXPECT_EQ(node->LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    // x is still 1 from the last reset, so a relative 2 gives 3. A duration of 0 needs a single
    // step.
    Tweens::Animate(Tweens::LocalX(node), 2.0f, 0).Relative();
    app.Step();
    EXPECT_EQ(node->LocalPosition().x, 3.0f);
    // A Vec2 leaves z, the sorting depth, alone.
    node->SetLocalPosition({1, 2, 3});
    Tweens::Animate(Tweens::LocalPosition(node), Vec2{7, 8}, 0);
    app.Step();
    EXPECT_EQ(node->LocalPosition(), (Vec3{7, 8, 3}));
    // A Vec2 has no z to give to a target that selects z alone, so no tween is made and the handle
    // comes back empty.
    EXPECT_FALSE(Tweens::Animate(Tweens::LocalZ(node), Vec2{7, 8}, 0).IsLive());
}

TEST_F(NodeTweenTest, BumpOscillatesAndEndsExactlyOnTheStartScaleEvenWhenRestarted) {
    node->SetLocalScale({2, 2, 2});
    auto bump = Tweens::Bump(node, Vec3{0.5f, 0.5f, 0.5f}, 1.0f, 1, 1).Keep();
    float high = 0, low = 10;
    // Nine of the ten frames, so the extremes come from the middle of the bump and the exact
    // landing is checked separately.
    for (int i = 0; i < 9; ++i) {
        app.Step();
        high = std::max(high, node->LocalScale().x);
        low = std::min(low, node->LocalScale().x);
    }
    EXPECT_GT(high, 2.15f);
    EXPECT_LT(low, 1.95f);  // elasticity 1 swings below the start too
    app.Step();
    EXPECT_EQ(node->LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_TRUE(bump.IsDone());

    // Restarting mid-bump must return to the original scale, not to the swollen one.
    bump.Restart();
    app.Run(2);
    EXPECT_GT(node->LocalScale().x, 2.0f);
    // The scale is above 2 at this moment. Taking it as the new start would let the node grow with
    // every interrupted bump.
    bump.Restart();
    RunFor(1.0);
    EXPECT_EQ(node->LocalScale(), (Vec3{2, 2, 2}));

    // Elasticity 0 never goes below the start.
    auto soft = Tweens::Bump(node, 0.5f, 1.0f, 3, 0);
    for (int i = 0; i < 10; ++i) {
        app.Step();
        EXPECT_GE(node->LocalScale().x, 2.0f);
    }
    EXPECT_FALSE(soft.IsLive());
}

TEST_F(NodeTweenTest, LinkedTweensDieSilentlyWithTheirNode) {
    struct Case {
        const char* name;
        bool viaOwner;  // the animated value is generic and the node is only an owner
        void (*act)(Node*);
    };
    // The off-and-on cases are the hard ones. By the next step the node is active again, so
    // looking at its state while stepping would miss the change and a reused node would be moved
    // by the tween of its previous life. The link has to break at the moment of deactivation.
    const Case cases[] = {
        {"target deactivated", false, [](Node* n) { n->Activate(false); }},
        {"target destroyed", false, [](Node* n) { Destroy(n); }},
        {"target parent deactivated", false, [](Node* n) { n->Parent()->Activate(false); }},
        {"target off and on in one frame (pool reuse)", false, [](Node* n) { n->Activate(false); n->Activate(true); }},
        {"owner deactivated", true, [](Node* n) { n->Activate(false); }},
        {"owner destroyed", true, [](Node* n) { Destroy(n); }},
        {"owner off and on in one frame", true, [](Node* n) { n->Activate(false); n->Activate(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pair of nodes, because the actions leave them destroyed or
        // switched off.
        Node* root = Node::CreateRoot("r");
        Node* n = root->CreateChild("n");
        value = 0;
        steps = dones = 0;
        TweenHandle h = c.viaOwner ? Float(1, 1).Owner(n)
                                   : Tweens::Animate(Tweens::LocalX(n), 1.0f, 1).OnStep([this] { ++steps; }).OnDone([this] { ++dones; });
        int sequenceDone = 0;
        // The delayed call inside has no node of its own, so Owner is the only thing that ties
        // this sequence to n.
        auto seq = Tweens::Chain().Then(Tweens::After(1, [] {})).Owner(n).OnDone([&] { ++sequenceDone; });
        app.Run(2);
        int stepsBefore = steps;
        c.act(n);
        EXPECT_FALSE(h.IsLive());  // at once, not only at the next step
        EXPECT_FALSE(seq.IsLive());
        // Two seconds, longer than the tween and the sequence would have run, so a late callback
        // would be seen.
        app.Run(20);
        EXPECT_EQ(steps, stepsBefore);
        EXPECT_EQ(dones, 0);
        EXPECT_EQ(sequenceDone, 0);
        EXPECT_EQ(Tweens::LiveCount(), 0);
        Destroy(root);
        app.Step();
    }
}

TEST_F(NodeTweenTest, ComponentOwnerAndTweensMadeOnAnInactiveNode) {
    class Plain : public Component {
        BF_COMPONENT(Plain)
    };
    Plain* comp = node->Add<Plain>();
    auto h = Float(1, 1).Owner(comp);
    app.Step();
    // An owner can be a component: removing it ends the tween although its node stays alive and
    // active.
    Destroy(comp);
    EXPECT_FALSE(h.IsLive());
    EXPECT_TRUE(node->IsActive());

    // A pooled object is set up while inactive and then activated: its tween must run.
    node->Activate(false);
    // Being inactive at creation does not end a tween; the change from active to inactive does.
    // Otherwise everything set up on a pooled object before its activation would be lost.
    auto setup = Tweens::Animate(Tweens::LocalX(node), 5.0f, 0.5f);
    node->Activate(true);
    RunFor(0.6);
    EXPECT_EQ(node->LocalPosition().x, 5.0f);
    EXPECT_FALSE(setup.IsLive());
}

TEST_F(NodeTweenTest, KillTargetKillsTweensOfThatNodeOnly) {
    Node* other = Node::CreateRoot("other");
    auto a = Tweens::Animate(Tweens::LocalPosition(node), Vec3{5, 5, 5}, 1);
    auto b = Tweens::Bump(node, 0.1f, 1);
    // The last argument names the node as target of a generic tween, so KillTarget finds it
    // although the setter never touches the node.
    auto c = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f, node);
    auto owned = Float(1, 1).Owner(node);  // owned, not targeted
    auto inChain = Tweens::Animate(Tweens::LocalY(node), 1.0f, 1);
    auto seq = Tweens::Chain().Then(inChain);
    auto d = Tweens::Animate(Tweens::LocalPosition(other), Vec3{5, 5, 5}, 1);
    // The four are a, b, c and inChain. An owner only limits a tween's life and does not make it a
    // target, so owned survives. The chain loses its only tween but stays live itself.
    EXPECT_EQ(Tweens::KillTarget(node), 4);
    EXPECT_FALSE(a.IsLive());
    EXPECT_FALSE(b.IsLive());
    EXPECT_FALSE(c.IsLive());
    EXPECT_FALSE(inChain.IsLive());
    EXPECT_TRUE(owned.IsLive());
    EXPECT_TRUE(seq.IsLive());
    EXPECT_TRUE(d.IsLive());
    // With complete: lands on the end value.
    d.Kill();
    // The earlier tween d is already gone. It moved the same node, and completing it as well would
    // have written x = 5 against the 9 expected here.
    auto e = Tweens::Animate(Tweens::LocalX(other), 9.0f, 1);
    Tweens::KillTarget(other, true);
    EXPECT_EQ(other->LocalPosition().x, 9.0f);
    EXPECT_FALSE(e.IsLive());
}

TEST_F(NodeTweenTest, SceneTeardownKeepsOnlyTweensOfPersistentNodes) {
    Node* keeper = Node::CreateRoot("keeper");
    keeper->MakePersistent();
    auto persistent = Tweens::Animate(Tweens::LocalX(keeper), 1.0f, 10);
    // Has no owner; it survives through the persistent node of the tween inside it.
    auto persistentSeq = Tweens::Chain().Then(Tweens::Animate(Tweens::LocalY(keeper), 1.0f, 10));
    auto sceneNode = Tweens::Animate(Tweens::LocalX(node), 1.0f, 10);
    // Linked to two nodes, one persistent and one not. A single scene node is enough to end it.
    auto mixed = Tweens::Animate(Tweens::LocalX(keeper), 1.0f, 10).Owner(node);
    // With no node at all, nothing shows that a tween should outlive the scene, so it goes too.
    // The delayed call and the chain of a bare callback below fall under the same rule.
    auto noNode = Float(1, 10);
    int called = 0;
    auto delayed = Tweens::After(5, [&] { ++called; });
    auto callSeq = Tweens::Chain().Then([&] { ++called; });
    Frame::RunTeardownHooks(Frame::TeardownStage::BeforeDestroy);
    EXPECT_TRUE(persistent.IsLive());
    EXPECT_TRUE(persistentSeq.IsLive());
    EXPECT_FALSE(sceneNode.IsLive());
    EXPECT_FALSE(mixed.IsLive());
    EXPECT_FALSE(noNode.IsLive());
    EXPECT_FALSE(delayed.IsLive());
    EXPECT_FALSE(callSeq.IsLive());
    app.Run(60);
    EXPECT_EQ(called, 0);
    // Six seconds into tweens of ten, both are still running. The two are persistent and the tween
    // inside persistentSeq; the sequence itself is not part of this count.
    EXPECT_EQ(Tweens::LiveCount(), 2);
}

// ---- sequences ----------------------------------------------------------------------------------

TEST_F(NodeTweenTest, SequenceThenWithInsertCallAtAndInterval) {
    node->SetLocalPosition({0, 0, 0});
    std::vector<std::string> calls;
    int done = 0;
    // Then appends at the end, With starts together with the tween before it, and CallAt and
    // Insert take a time from the start of the sequence. The first x move fills 0 to 1 and y runs
    // beside it to 0.5; the second x move fills 1 to 2, the interval reaches 2.5, and the last
    // call sits there. The z move at 0.2 to 0.4 does not lengthen anything.
    auto seq = Tweens::Chain()
                   .Then(Tweens::Animate(Tweens::LocalX(node), 1.0f, 1).Ease(Ease::Linear))
                   .With(Tweens::Animate(Tweens::LocalY(node), 1.0f, 0.5f).Ease(Ease::Linear))
                   .Then(Tweens::Animate(Tweens::LocalX(node), 3.0f, 1).Ease(Ease::Linear))
                   .CallAt(0.5f, [&] { calls.push_back("half"); })
                   .Interval(0.5f)
                   .Then([&] { calls.push_back("end"); })
                   .Insert(0.2f, Tweens::Animate(Tweens::LocalZ(node), 1.0f, 0.2f).Ease(Ease::Linear))
                   .OnDone([&] { ++done; });
    EXPECT_NEAR(seq.Duration(), 2.5f, kEps);
    RunFor(0.3);
    EXPECT_NEAR(node->LocalPosition().z, 0.5f, kEps);  // inserted at 0.2
    EXPECT_TRUE(calls.empty());
    RunFor(0.2);
    EXPECT_NEAR(node->LocalPosition().x, 0.5f, kEps);
    EXPECT_EQ(node->LocalPosition().y, 1.0f);  // With: ran alongside the first and finished
    EXPECT_EQ(calls, std::vector<std::string>{"half"});
    RunFor(1.0);
    // At 1.5 s the second move is half way from 1 to 3. It was made while x was 0, so it has to
    // read its start when its turn comes, not at creation.
    EXPECT_NEAR(node->LocalPosition().x, 2.0f, kEps);  // the second move starts where the first ended
    // Now at 2.3 s, inside the interval; the last 0.2 s reach the end call and OnDone together.
    RunFor(0.8);
    EXPECT_EQ(node->LocalPosition().x, 3.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"half"});  // still in the interval
    EXPECT_EQ(done, 0);
    RunFor(0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"half", "end"}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.IsLive());
    EXPECT_EQ(Tweens::LiveCount(), 0);  // the children went with it
}

TEST_F(NodeTweenTest, SequenceDiesWithTheNodeOfAnyOfItsTweensButNotWhenOneIsKilled) {
    Node* mover = parent->CreateChild("mover");
    int landed = 0, done = 0;
    // No Owner is set. The sequence is tied to the node only through the tween inside it, and it
    // has to end as a whole, or the landing call would run for an object that has gone back to its
    // pool.
    auto flight = Tweens::Chain()
                      .Then(Tweens::Animate(Tweens::LocalY(mover), 5.0f, 0.5f))
                      .Then([&] { ++landed; })
                      .OnDone([&] { ++done; });
    app.Run(2);
    mover->Activate(false);  // returned to its pool mid-flight
    EXPECT_FALSE(flight.IsLive());
    app.Run(10);
    EXPECT_EQ(landed + done, 0);

    // Killing a tween by hand only removes that tween from the timeline.
    auto step = Tweens::Animate(Tweens::LocalX(node), 5.0f, 0.5f);
    Tweens::Chain().Then(step).Then([&] { ++landed; }).OnDone([&] { ++done; });
    app.Step();
    step.Kill();
    // With the first frame this makes 0.7 s, past the 0.5 s where the landing call sits. The call
    // and OnDone still fire although the tween before them is gone.
    RunFor(0.6);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TweensInASequenceAreSteppedOnlyByIt) {
    auto t = Float(1, 1);
    auto seq = Tweens::Chain().Interval(0.5f).Then(t);
    RunFor(0.5);
    EXPECT_NEAR(value, 0.0f, kEps);  // not stepped on its own
    t.Pause();               // the sequence decides, not the tween
    // The tween's own pause has no effect inside a sequence: at 1.0 s it is 0.5 s past the
    // interval and stands at 0.5. Only pausing the sequence holds it there.
    RunFor(0.5);
    EXPECT_NEAR(value, 0.5f, kEps);
    seq.Pause();
    RunFor(0.5);
    EXPECT_NEAR(value, 0.5f, kEps);
    seq.Play();
    RunFor(0.5);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(dones, 1);
    // A tween already in a sequence cannot be added to another one.
    auto u = Float(1, 1);
    Tweens::Chain().Then(u);
    log.Clear();
    // The first chain already took u, and accepting it again would let two timelines step one
    // tween. The log was cleared just before, so the single warning belongs to this call.
    Tweens::Chain().Then(u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(TweenTest, ATweensDelayAndLoopsSetItsPlaceInTheSequence) {
    int marks = 0;
    // The slot is the delay plus all loops: 0.2 + 2 x 0.3 = 0.8, and the mark is placed after
    // that. At 0.6 s the tween is 0.1 into its way back, at 1 - 0.1 / 0.3 = 2/3. Its OnDone fires
    // once, not once per loop.
    auto seq = Tweens::Chain().Then(Float(1, 0.3f).Delay(0.2f).Loops(2, LoopMode::Alternate)).Then([&] { ++marks; });
    EXPECT_NEAR(seq.Duration(), 0.8f, kEps);
    RunFor(0.2);
    EXPECT_NEAR(value, 0.0f, kEps);
    RunFor(0.4);  // 0.1 into the way back
    EXPECT_NEAR(value, 2.0f / 3.0f, kEps);
    EXPECT_EQ(marks, 0);
    RunFor(0.2);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(dones, 1);
}

TEST_F(TweenTest, SequenceLoopsRestartAndAlternate) {
    struct Case { LoopMode mode; double at; float expected; int atZero, atEnd; };
    // Restart passes the time-0 call at the start of each pass, so it has fired twice by 1.5 s.
    // Alternate turns round at 1.0 s, where the end call fires once and not again for the way
    // back; the time-0 call comes round only when the timeline is back at its start.
    const Case cases[] = {
        {LoopMode::Restart, 1.5, 0.5f, 2, 1},
        {LoopMode::Alternate, 1.5, 0.5f, 1, 1},
        {LoopMode::Alternate, 1.8, 0.2f, 1, 1},
        {LoopMode::Restart, 2.0, 1.0f, 2, 2},
        {LoopMode::Alternate, 2.0, 0.0f, 2, 1},  // back at the start, the time-0 call fires again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("mode {} at {}", int(c.mode), c.at));
        value = 0;
        int atZero = 0, atEnd = 0, done = 0;
        auto seq = Tweens::Chain()
                       .CallAt(0, [&] { ++atZero; })
                       .Then(Float(1, 1))
                       .Then([&] { ++atEnd; })
                       .Loops(2, c.mode)
                       .OnDone([&] { ++done; });
        RunFor(c.at);
        EXPECT_NEAR(value, c.expected, kEps);
        EXPECT_EQ(atZero, c.atZero);
        EXPECT_EQ(atEnd, c.atEnd);
        // Two passes of one second, so only the cases that run the full 2.0 s report an end.
        EXPECT_EQ(done, c.at >= 2.0 ? 1 : 0);
        seq.Kill();
    }
    // Endless: never done.
    int done = 0;
    auto endless = Tweens::Chain().Then(Float(1, 0.3f)).Loops(-1).OnDone([&] { ++done; });
    RunFor(5);
    EXPECT_TRUE(endless.IsLive());
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, SequenceKillCompleteRestartAndUnscaled) {
    int calls = 0, done = 0;
    auto seq = Tweens::Chain().Then(Float(2, 1)).CallAt(0.8f, [&] { ++calls; }).OnDone([&] { ++done; });
    RunFor(0.3);
    // Completing plays out the rest of the timeline instead of dropping it: the tween jumps to 2,
    // the call at 0.8 s still fires, and OnDone follows.
    seq.Kill(true);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.IsLive());

    value = 0;
    calls = done = 0;
    auto yoyo = Tweens::Chain().Then(Float(2, 1)).CallAt(0.8f, [&] { ++calls; }).Loops(2, LoopMode::Alternate)
                    .OnDone([&] { ++done; });
    RunFor(0.3);
    // From 0.3 s the rest is the way forward and the whole way back, so the call at 0.8 s is
    // passed twice and the value ends at its start.
    yoyo.Kill(true);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(calls, 2);  // there and back
    EXPECT_EQ(done, 1);

    value = 0;
    calls = done = 0;
    auto quiet = Tweens::Chain().Then(Float(2, 1)).CallAt(0.8f, [&] { ++calls; }).OnDone([&] { ++done; });
    RunFor(0.3);
    quiet.Kill();
    RunFor(2);
    EXPECT_EQ(calls + done, 0);
    EXPECT_EQ(Tweens::LiveCount(), 0);

    // Restart rewinds the children to their starts; unscaled sequences run at scale 0.
    value = 0;
    auto kept = Tweens::Chain().Then(Float(2, 1)).Keep().Unscaled();
    Time::SetScale(0);
    RunFor(1.2);
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(kept.IsDone());
    kept.Restart();
    // Read before any frame runs, so Restart itself has to write the start value back.
    EXPECT_EQ(value, 0.0f);
    RunFor(0.5);
    EXPECT_NEAR(value, 1.0f, kEps);
}

TEST_F(TweenTest, SequenceCallbacksMayKillOrExtendTheirSequence) {
    int after = 0;
    SequenceHandle seq;
    // Both calls fall due in the same step. Once the first has killed the sequence the second must
    // not run, so the loop that fires calls has to check for this after each one.
    seq = Tweens::Chain().CallAt(0.1f, [&] { seq.Kill(); }).CallAt(0.1f, [&] { ++after; });
    RunFor(0.5);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(seq.IsLive());

    std::vector<int> order;
    SequenceHandle grow;
    // Adds calls while the sequence is busy firing one, at time 0.1. The call at 0.05 is already
    // behind and is skipped; the one at 0.3 is ahead and fires after the one at 0.2.
    grow = Tweens::Chain().CallAt(0.1f, [&] {
        order.push_back(1);
        grow.CallAt(0.05f, [&] { order.push_back(0); }).CallAt(0.3f, [&] { order.push_back(3); });
    }).CallAt(0.2f, [&] { order.push_back(2); });
    RunFor(0.5);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // the one added in the past does not fire
}

// ---- capacity -----------------------------------------------------------------------------------

TEST_F(TweenTest, PoolsStartAtTheReservedSizeAndOverflowWarnsOncePerScene) {
    EXPECT_GE(Tweens::TweenCapacity(), 2024);
    EXPECT_GE(Tweens::SequenceCapacity(), 512);
    // Sized once for all the tweens below, so the elements their accessors reach by index stay in
    // place while the tween pool grows.
    std::vector<float> values(2100);
    std::vector<TweenHandle> handles;
    // Fills the reserved size exactly, which must not warn yet.
    for (int i = 0; i < 2024; ++i)
        handles.push_back(Tweens::To([&values, i] { return values[size_t(i)]; },
                                     [&values, i](float v) { values[size_t(i)] = v; }, 1.0f, 1.0f));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    for (int i = 2024; i < 2100; ++i)
        handles.push_back(Tweens::To([&values, i] { return values[size_t(i)]; },
                                     [&values, i](float v) { values[size_t(i)] = v; }, 1.0f, 1.0f));
    // Seventy-six tweens went past the reserve but only the first overflow is reported; creation
    // itself goes on working.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("2024"));
    EXPECT_EQ(Tweens::LiveCount(), 2100);
    RunFor(1.0);
    EXPECT_EQ(values.front(), 1.0f);
    EXPECT_EQ(values.back(), 1.0f);  // the grown part works like the rest
    EXPECT_EQ(Tweens::LiveCount(), 0);

    // Sequences too; after a scene teardown the next overflow warns again.
    Frame::RunTeardownHooks(Frame::TeardownStage::BeforeDestroy);
    // Clears only the captured messages. It is the teardown above that allows a new overflow
    // warning.
    log.Clear();
    for (int i = 0; i < 600; ++i) Tweens::Chain().Interval(1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Tweens::LiveSequenceCount(), 600);
    for (int i = 0; i < 5000; ++i) Float(1, 1);
    // The sequence overflow has used up this scene's warning, so 5000 more tweens add none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(TweenTest, KilledHandlesStayEmptyAcrossSlotReuseAndResets) {
    auto first = Float(1, 1);
    first.Kill();
    // If this tween takes over the slot of the killed one, the old handle has to tell the two
    // apart. A slot number alone would not do.
    auto second = Float(1, 1);  // likely the same slot
    EXPECT_FALSE(first.IsLive());
    EXPECT_TRUE(second.IsLive());
    first.Kill();  // must not touch the new tween
    EXPECT_TRUE(second.IsLive());
    EXPECT_FALSE(TweenHandle{}.IsLive());
    TweenHandle{}.Kill(true);
    // Empty handles take any call and ignore it. Here Then must not adopt second, nor may the Kill
    // behind it complete second through the chain.
    SequenceHandle{}.Then(second).Kill(true);
    EXPECT_TRUE(second.IsLive());
}

}  // namespace
