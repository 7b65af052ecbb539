/*
 * Exercises the coroutine scheduler from outside: when a routine first runs and resumes, how long
 * its waits last, and what ends it. The tests start small coroutines on an Owner component,
 * advance a fixed-step app by hand, and compare frame counts, flags and handles. Most expected
 * numbers follow from one rule: StartRoutine runs the body at once up to its first wait, and later
 * progress happens inside app.Step(). The shared coroutines report through a log of names with
 * frame numbers, or through pointers to flags and counters, so whatever those pointers reach has
 * to outlive the routine.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Config.h"
#include "core/Frame.h"
#include "core/Core.h"
#include "log/Log.h"
#include "routines/Routine.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Sequence.h"
#include "tween/Tween.h"

using namespace Engine;

namespace {
// Adds no behaviour of its own; it gives routines a component to belong to, so a test can disable,
// deactivate or destroy that owner.
struct Owner : Component {
    BF_COMPONENT(Owner)
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

// Global, so entries would carry over between tests; SetUp clears it.
std::vector<std::string> g_log;
// Stamps the entry with the frame in which it was made, so "b" noted in frame 7 becomes "b@7" and
// one comparison covers both order and timing.
void Note(const std::string& s) { g_log.push_back(s + "@" + std::to_string(Time::Frame())); }

// The name is taken by value so that it is stored in the coroutine frame; a reference to the
// caller's temporary string would dangle after the first suspension. With steps = 2 it logs the
// name at frames 0 and 1 after the start, then the ".end" entry at frame 2.
Routine Ticker(std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        Note(name);
        co_await NextFrame();
    }
    Note(name + ".end");
}

// Takes a factory rather than a finished wait, so the wait is created inside the running routine,
// under the time scale in force at that moment.
Routine WaitThen(std::function<Detail::TimeWait()> wait, bool* done) {
    co_await wait();
    *done = true;
}

// Cannot finish by itself, so the guard's destructor runs only when the coroutine frame is
// destroyed from outside. The counter goes up before the wait, which means starting alone already
// gives 1 and each resume adds one more.
Routine Forever(bool* destroyed, int* steps) {
    Guard g{destroyed};
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

struct RoutinesTest : ::testing::Test {
    // Routines still running when a test ends are destroyed by the harness's reset, after the
    // test body's locals are gone: the flags they write live in the fixture, before the app.
    struct Flags { bool destroyed = false; int steps = 0; };
    // A deque keeps references to its elements valid when emplace_back grows it; a vector could
    // reallocate and break the pointers that running routines hold.
    std::deque<Flags> flags;
    Flags& NewFlags() { return flags.emplace_back(); }
    // Members are destroyed in reverse order, so the app goes before the flags declared above it.
    // At 1/60 s per step, a one-second wait at normal scale takes 60 steps.
    TestApp app{{.dt = 1.0 / 60}};
    Node* root = nullptr;
    Owner* owner = nullptr;
    void SetUp() override {
        g_log.clear();
        Log::SetEcho(false);
        root = Node::CreateRoot("Root");
        owner = root->Add<Owner>();
        // Takes the new node and component through one whole frame before the test body starts.
        app.Step();
    }
    void TearDown() override { Log::SetEcho(true); }
    // Frames stepped until *flag turns true (or the limit).
    int StepsUntil(const bool* flag, int limit = 2000) {
        // Steps before it looks, so the smallest result is 1: a flag set during the first step
        // counts as one frame. If the limit runs out the result is -1, which tests can use to
        // expect a wait that does not end.
        for (int n = 1; n <= limit; ++n) {
            app.Step();
            if (*flag) return n;
        }
        return -1;
    }
};
}  // namespace

// Ticker "b" is started before "a" so that start order and alphabetical order differ. Each logs
// once inside StartRoutine at frame f; at f+1 "b" logs again and "a" ends, and at f+2 "b" ends.
// The third step shows that nothing is logged afterwards.
TEST_F(RoutinesTest, StartRunsToTheFirstSuspensionThenOncePerFrameInStartOrder) {
    const auto f = Time::Frame();
    owner->StartRoutine(Ticker("b", 2));
    owner->StartRoutine(Ticker("a", 1));
    auto at = [&](const std::string& n, uint64_t d) { return n + "@" + std::to_string(f + d); };
    EXPECT_EQ(g_log, (std::vector<std::string>{at("b", 0), at("a", 0)}));
    app.Step();
    app.Step();
    app.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{at("b", 0), at("a", 0), at("b", 1), at("a.end", 1), at("b.end", 2)}));
}

TEST_F(RoutinesTest, NextFrameResumesEvenWhenTimeIsFrozen) {
    Time::SetScale(0);
    // Lets the zero scale take effect before the routine starts, so that all five later resumes
    // happen with time frozen.
    app.Step();
    Flags& f = NewFlags();
    owner->StartRoutine(Forever(&f.destroyed, &f.steps));
    EXPECT_EQ(f.steps, 1);
    app.Run(5);
    EXPECT_EQ(f.steps, 6);
}

TEST_F(RoutinesTest, TimedWaitsAtEachTimeScale) {
    // The frames field is the expected StepsUntil result: 1 s at scale 0.25 advances 1/240 s per
    // step and so needs 240 steps, while real time ignores the scale. A value of -1 means still
    // waiting after 400 steps.
    struct Case { const char* name; float scale; std::function<Detail::TimeWait()> wait; int frames; };
    const Case cases[] = {
        {"scaled 1s at 1", 1.0f, [] { return Seconds(1); }, 60},
        {"scaled 1s at 0.25", 0.25f, [] { return Seconds(1); }, 240},
        {"scaled 1s at 0", 0.0f, [] { return Seconds(1); }, -1},
        {"real 1s at 0", 0.0f, [] { return RealSeconds(1); }, 60},
        {"real 0.5s at 0.25", 0.25f, [] { return RealSeconds(0.5); }, 30},
        {"zero acts as next frame", 1.0f, [] { return Seconds(0); }, 1},
        {"negative acts as next frame", 0.0f, [] { return Seconds(-3); }, 1},
        {"NaN acts as next frame", 1.0f, [] { return RealSeconds(std::nan("")); }, 1},
        {"shorter than a frame", 1.0f, [] { return Seconds(0.001); }, 1},
    };
    for (const Case& c : cases) {
        Time::SetScale(c.scale);
        app.Step();  // a new scale applies from the next frame
        // Borrows the destroyed field as a plain done flag. Each case needs a fresh one in the
        // fixture, because the scaled wait at scale 0 is still pending when the next case begins
        // and may write its flag later.
        bool& done = NewFlags().destroyed;
        owner->StartRoutine(WaitThen(c.wait, &done));
        // Even zero, negative and NaN waits must suspend once instead of completing inside
        // StartRoutine.
        EXPECT_FALSE(done) << c.name;
        EXPECT_EQ(StepsUntil(&done, 400), c.frames) << c.name;
    }
}

TEST_F(RoutinesTest, UntilAndTweenDoneAreCheckedOncePerFrame) {
    int checks = 0;
    bool open = false, done = false;
    // Provides just IsLive(), which is enough for TweenDone, so the test can decide by hand when
    // the "tween" ends.
    struct FakeTween {
        const bool* live;
        bool IsLive() const { return *live; }
    };
    bool tweenLive = true, afterTween = false;
    // A coroutine lambda reaches its captures through the closure object, so the closure must be a
    // named local that outlives the routine. Calling a temporary lambda here would leave the
    // captures dangling after the first wait.
    auto body = [&]() -> Routine {
        co_await Until([&] { ++checks; return open; });
        done = true;
        co_await TweenDone(FakeTween{&tweenLive});
        afterTween = true;
    };
    owner->StartRoutine(body());
    EXPECT_EQ(checks, 0);  // even a true condition is first looked at next frame
    app.Run(3);
    EXPECT_EQ(checks, 3);
    open = true;
    app.Step();
    EXPECT_TRUE(done);
    app.Run(2);
    EXPECT_FALSE(afterTween);
    tweenLive = false;
    app.Step();
    EXPECT_TRUE(afterTween);
}

TEST_F(RoutinesTest, SubRoutinesRunInlineAndPassExceptionsUp) {
    std::vector<std::string> order;
    // With frames = 0 the child has no wait at all and throws during the parent's co_await, which
    // tests the exception path without a suspension in between.
    auto child = [&](int frames) -> Routine {
        order.push_back("child.start");
        for (int i = 0; i < frames; ++i) co_await NextFrame();
        order.push_back("child.end");
        if (frames == 0) throw std::runtime_error("child failed");
    };
    auto parent = [&]() -> Routine {
        order.push_back("parent.start");
        co_await child(2);
        order.push_back("parent.after@" + std::to_string(Time::Frame()));
        try {
            co_await child(0);
        } catch (const std::runtime_error& e) {
            order.push_back(std::string("caught ") + e.what());
        }
    };
    const auto f = Time::Frame();
    RoutineHandle h = owner->StartRoutine(parent());
    EXPECT_EQ(order, (std::vector<std::string>{"parent.start", "child.start"}));
    app.Run(2);
    // Start and end of the awaited child cost no extra frame: child(2) ends in frame f+2, and the
    // parent resumes, runs child(0) and catches its exception in that same frame.
    EXPECT_EQ(order, (std::vector<std::string>{"parent.start", "child.start", "child.end",
                                               "parent.after@" + std::to_string(f + 2), "child.start", "child.end",
                                               "caught child failed"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutinesTest, OwnerLossStopsTheRoutineAndRunsItsDestructors) {
    // Each act is one way to interfere with a running routine, and stops says whether it must end
    // it. Disabling the component is the one row that leaves the routine running.
    struct Case { const char* name; std::function<void(RoutinesTest&, Node*, Owner*, RoutineHandle&)> act; bool stops; };
    const Case cases[] = {
        {"owner node deactivated", [](auto&, Node* n, Owner*, auto&) { n->Activate(false); }, true},
        {"parent deactivated", [](auto&, Node* n, Owner*, auto&) { n->Parent()->Activate(false); }, true},
        {"deactivated and reactivated at once (pool return and respawn)",
         [](auto&, Node* n, Owner*, auto&) { n->Activate(false); n->Activate(true); }, true},
        {"node destroyed", [](auto&, Node* n, Owner*, auto&) { Destroy(n); }, true},
        {"component destroyed", [](auto&, Node*, Owner* o, auto&) { Destroy(o); }, true},
        {"StopRoutine", [](auto&, Node*, Owner* o, RoutineHandle& h) { o->StopRoutine(h); }, true},
        {"StopAllRoutines", [](auto&, Node*, Owner* o, auto&) { o->StopAllRoutines(); }, true},
        {"component disabled", [](auto&, Node*, Owner* o, auto&) { o->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        Node* parent = root->CreateChild("Parent");
        Node* n = parent->CreateChild("Unit");
        auto* o = n->Add<Owner>();
        app.Step();
        Flags& f = NewFlags();
        bool& destroyed = f.destroyed;
        int& steps = f.steps;
        RoutineHandle h = o->StartRoutine(Forever(&destroyed, &steps));
        ASSERT_TRUE(h.IsRunning()) << c.name;
        c.act(*this, n, o, h);
        // The handle has to show the stop immediately, while destruction of the coroutine frame is
        // checked only after the next step.
        EXPECT_EQ(h.IsRunning(), !c.stops) << c.name;
        app.Step();
        EXPECT_EQ(destroyed, c.stops) << c.name;
        // Starting gave 1, so a stopped routine stays at 1 while a surviving one reaches 2 here
        // and 3 after the following step.
        EXPECT_EQ(steps, c.stops ? 1 : 2) << c.name;
        app.Step();
        EXPECT_EQ(steps, c.stops ? 1 : 3) << c.name;
        // Ends the routine that survived its case, so the final check on destroyed holds for every
        // row and nothing runs on into the next one.
        Destroy(parent);
        app.Step();
        EXPECT_TRUE(destroyed) << c.name;
    }
}

TEST_F(RoutinesTest, DestroyedLateInTheFrameFreesTheFrameBeforeTheOwner) {
    // A local that reads its owner on destruction must still find it alive.
    struct Touch {
        Owner* o;
        bool* ok;
        ~Touch() { *ok = o->GetHandle().Get() == o; }
    };
    // Starts false and is set only by Touch's destructor, so a true result shows both that the
    // destructor ran and that the owner's handle still resolved to it.
    bool ok = false;
    Node* n = root->CreateChild("Late");
    auto* o = n->Add<Owner>();
    auto body = [](Owner* o, bool* ok) -> Routine {
        Touch t{o, ok};
        for (;;) co_await NextFrame();
    };
    o->StartRoutine(body(o, &ok));
    Destroy(n);  // between frames, i.e. after this frame's routine phase
    app.Step();
    EXPECT_TRUE(ok);
}

// A refused start hands back a handle that is not running and logs one warning naming the node.
// The destroyed flag stays false because the body never got as far as constructing its Guard.
TEST_F(RoutinesTest, StartOnAnInactiveOwnerIsRefused) {
    Node* n = root->CreateChild("Off");
    auto* o = n->Add<Owner>();
    n->Activate(false);
    LogCapture cap;
    bool destroyed = false;
    int steps = 0;
    RoutineHandle h = o->StartRoutine(Forever(&destroyed, &steps));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(steps, 0);  // the body never ran
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("Off"));
}

TEST_F(RoutinesTest, RoutinesThatEndTheirOwnLife) {
    bool destroyed = false;
    auto selfStop = [](Owner* o, RoutineHandle* self, bool* destroyed) -> Routine {
        Guard g{destroyed};
        // The handle behind self is assigned only once StartRoutine returns, so the routine must
        // suspend before reading it; without this wait it would pass the empty initial handle to
        // StopRoutine.
        co_await NextFrame();
        o->StopRoutine(*self);
        co_await NextFrame();  // stopping takes effect here
        ADD_FAILURE() << "ran after stopping itself";
    };
    RoutineHandle h;
    h = owner->StartRoutine(selfStop(owner, &h, &destroyed));
    app.Run(3);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(h.IsRunning());

    // A routine that deactivates its own node (a pool return from inside a routine).
    Node* n = root->CreateChild("Pooled");
    auto* o = n->Add<Owner>();
    bool destroyed2 = false;
    // Here the stop comes indirectly, from the node going inactive under the running body; that
    // body still runs on to its next wait and is destroyed there.
    auto selfReturn = [](Node* n, bool* d) -> Routine {
        Guard g{d};
        co_await NextFrame();
        n->Activate(false);
        co_await NextFrame();
        ADD_FAILURE() << "ran after its owner went inactive";
    };
    o->StartRoutine(selfReturn(n, &destroyed2));
    app.Run(3);
    EXPECT_TRUE(destroyed2);
}

TEST_F(RoutinesTest, AnEscapingExceptionEndsOnlyThatRoutine) {
    // Makes an escaping exception a logged error instead of one that leaves StartRoutine or Step.
    // The setting is global, so it is put back to true at the end for later tests.
    Config::rethrowGameErrors = false;
    auto thrower = [](int afterFrames) -> Routine {
        for (int i = 0; i < afterFrames; ++i) co_await NextFrame();
        throw std::runtime_error("bad card data");
    };
    LogCapture cap;
    Flags& f = NewFlags();
    bool& destroyed = f.destroyed;
    int& steps = f.steps;
    owner->StartRoutine(Forever(&destroyed, &steps));
    // Throws before any wait, so the failure happens inside StartRoutine and the returned handle
    // is already finished. The other thrower fails in the second step, which brings the error
    // count to 2.
    RoutineHandle immediate = owner->StartRoutine(thrower(0));
    RoutineHandle later = owner->StartRoutine(thrower(2));
    EXPECT_FALSE(immediate.IsRunning());
    EXPECT_TRUE(later.IsRunning());
    app.Run(3);
    EXPECT_FALSE(later.IsRunning());
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.Contains("bad card data"));
    EXPECT_TRUE(cap.Contains("Root"));
    EXPECT_EQ(steps, 4);  // the healthy routine kept going
    EXPECT_FALSE(destroyed);
    Config::rethrowGameErrors = true;
}

TEST_F(RoutinesTest, StaleHandlesNeverTouchANewerRoutine) {
    RoutineHandle old = owner->StartRoutine(Ticker("x", 1));
    app.Step();
    ASSERT_FALSE(old.IsRunning());
    Flags& f = NewFlags();
    RoutineHandle fresh = owner->StartRoutine(Forever(&f.destroyed, &f.steps));
    app.Step();  // the finished slot is recycled by now
    // Stopping through a finished handle must do nothing, even twice, although a newer routine has
    // started on the same owner since.
    owner->StopRoutine(old);
    owner->StopRoutine(old);
    EXPECT_TRUE(fresh.IsRunning());
    EXPECT_FALSE(old == fresh);
    EXPECT_FALSE(RoutineHandle{}.IsRunning());
}

TEST_F(RoutinesTest, SceneTeardownStopsSceneRoutinesButNotPersistentOnes) {
    Node* service = Node::CreateRoot("Service");
    service->MakePersistent();
    auto* s = service->Add<Owner>();
    app.Step();
    Flags& scene = NewFlags();
    Flags& svc = NewFlags();
    RoutineHandle inScene = owner->StartRoutine(Forever(&scene.destroyed, &scene.steps));
    RoutineHandle persistent = s->StartRoutine(Forever(&svc.destroyed, &svc.steps));
    // Runs just the hooks of this stage, without a scene load, so the scene routine must be
    // destroyed here by the hook itself and before any further step.
    Frame::RunTeardownHooks(Frame::TeardownStage::BeforeDestroy);
    EXPECT_TRUE(scene.destroyed);
    EXPECT_FALSE(inScene.IsRunning());
    EXPECT_TRUE(persistent.IsRunning());
    app.Step();
    EXPECT_EQ(svc.steps, 2);
}

TEST_F(RoutinesTest, ManyShortRoutinesKeepRunningCountAccurate) {
    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 20; ++i) owner->StartRoutine(Ticker("t", 1));
    // 50 rounds of 20 starts, each suspended at its single wait, give 1000. One step finishes them
    // all, and the count must return to exactly 0.
    EXPECT_EQ(RunningRoutineCount(), 1000);
    app.Step();
    EXPECT_EQ(RunningRoutineCount(), 0);
}

TEST_F(RoutinesTest, ASceneChangeKeepsRoutinesOfPersistentOwnersOnly) {
    Node* service = Node::CreateRoot("Fader");
    service->MakePersistent();
    auto* s = service->Add<Owner>();
    Flags& fade = NewFlags();
    Flags& scene = NewFlags();
    Scenes::Register("RoutineSceneA", [this, &scene] {
        auto* o = Node::CreateRoot("Card")->Add<Owner>();
        o->StartRoutine(Forever(&scene.destroyed, &scene.steps));
    });
    Scenes::Register("RoutineSceneB", [] { Node::CreateRoot("Other"); });
    ASSERT_TRUE(Scenes::LoadNow("RoutineSceneA"));
    app.Step();
    // Started while the first scene is current, so this routine has to live through the change to
    // the second.
    RoutineHandle h = s->StartRoutine(Forever(&fade.destroyed, &fade.steps));
    SceneLoad load = Scenes::BeginLoad("RoutineSceneB");
    load.Commit();
    for (int i = 0; i < 10 && !load.Done(); ++i) app.Step();
    ASSERT_TRUE(load.Done());
    EXPECT_TRUE(scene.destroyed);
    // Snapshots taken after the change: three more frames must add nothing for the old scene's
    // card and exactly 3 for the persistent owner.
    const int sceneSteps = scene.steps;
    const int before = fade.steps;
    app.Run(3);
    EXPECT_EQ(scene.steps, sceneSteps);
    EXPECT_EQ(fade.steps, before + 3);
    EXPECT_TRUE(h.IsRunning());
}

TEST_F(RoutinesTest, EscapingExceptionsReachTheTestWhenAskedTo) {
    ASSERT_TRUE(Config::rethrowGameErrors);  // the harness default
    auto thrower = [](int afterFrames) -> Routine {
        for (int i = 0; i < afterFrames; ++i) co_await NextFrame();
        throw std::logic_error("fault");
    };
    // With no wait before the throw, the exception comes out of StartRoutine itself; the routine
    // that waits one frame throws out of app.Step() instead.
    EXPECT_THROW(owner->StartRoutine(thrower(0)), std::logic_error);
    RoutineHandle h = owner->StartRoutine(thrower(1));
    EXPECT_THROW(app.Step(), std::logic_error);
    // The routine must be marked as ended even though its exception passed through the scheduler
    // on its way out of Step.
    EXPECT_FALSE(h.IsRunning());
    app.Step();  // the scheduler is in a sane state afterwards
}

TEST_F(RoutinesTest, TweenDoneWaitsForARealTween) {
    float value = 0;
    TweenHandle t = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f);
    // Its only entry is at 0.25 s, about 15 frames in, so the sequence is over well before the
    // routine begins to wait for it.
    SequenceHandle s = Tweens::Chain().CallAt(0.25f, [] {});
    bool afterTween = false, afterSequence = false;
    auto body = [&]() -> Routine {
        co_await TweenDone(t);
        afterTween = true;
        co_await TweenDone(s);
        afterSequence = true;
    };
    owner->StartRoutine(body());
    // The tween ends in the tween phase of its 30th frame; the routine sees it in the next frame.
    EXPECT_EQ(StepsUntil(&afterTween, 100), 31);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(afterSequence);  // even an ended wait is first looked at next frame
    app.Step();
    EXPECT_TRUE(afterSequence);
}
