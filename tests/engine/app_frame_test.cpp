// The frame function: phase order, core passes in their slots, startup hooks and the harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "core/Frame.h"
#include "time/Time.h"

using namespace Engine;

namespace {
std::vector<std::string> g_trace;
bool g_recording = false;

template <int N>
void Mark() {
    if (g_recording) g_trace.push_back(std::to_string(N));
}

class Order : public Component {
    BF_COMPONENT(Order)
public:
    void Start() override { g_trace.push_back("Start"); }
    void Update() override { g_trace.push_back("Update"); }
    void PostUpdate() override { g_trace.push_back("Post"); }
    void OnDestroying() override { g_trace.push_back("Destroying"); }
};

// Phase hooks stay registered for the whole test program, so they only record when asked.
void RegisterMarks() {
    using P = Phase;
    Frame::AddPhaseHook(P::Platform, &Mark<1>);
    Frame::AddPhaseHook(P::Input, &Mark<2>);
    Frame::AddPhaseHook(P::StartFlush, &Mark<3>);
    Frame::AddPhaseHook(P::Pointer, &Mark<4>);
    Frame::AddPhaseHook(P::StartFlush2, &Mark<5>);
    Frame::AddPhaseHook(P::Update, &Mark<6>);
    Frame::AddPhaseHook(P::Routines, &Mark<7>);
    Frame::AddPhaseHook(P::Tweens, &Mark<8>);
    Frame::AddPhaseHook(P::Skeletons, &Mark<9>);
    Frame::AddPhaseHook(P::Particles, &Mark<10>);
    Frame::AddPhaseHook(P::PostUpdate, &Mark<11>);
    Frame::AddPhaseHook(P::Layout, &Mark<12>);
    Frame::AddPhaseHook(P::Render, &Mark<13>);
    Frame::AddPhaseHook(P::Audio, &Mark<14>);
    Frame::AddPhaseHook(P::EndOfFrame, &Mark<15>);
    Frame::AddPhaseHook(P::Limiter, &Mark<16>);
    Frame::AddPhaseHook(P::Render, &Mark<13>);  // twice: still once
}
}  // namespace

TEST(AppFrameTest, PhasesRunInOrderWithCorePassesInTheirSlots) {
    TestApp app;
    RegisterMarks();
    Node* n = Node::CreateRoot("n");
    n->Add<Order>();
    g_trace.clear();
    g_recording = true;
    app.Step();
    Destroy(n);
    app.Step();
    g_recording = false;
    // Headless: no limiter phase. Start before pointer dispatch, Update before routines,
    // PostUpdate after particles, destruction at the end of the frame.
    std::vector<std::string> expected = {"1", "2", "Start", "3", "4", "5", "Update", "6", "7", "8", "9",
                                         "10", "Post", "11", "12", "13", "14", "15",
                                         "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                         "13", "14", "Destroying", "15"};
    EXPECT_EQ(g_trace, expected);
}

TEST(AppFrameTest, StartupHooksRunOnceInOrderAndResetRunsThemAgain) {
    static std::vector<int> calls;
    calls.clear();
    static bool registered = false;
    if (!registered) {
        registered = true;
        App::OnStartup([] { calls.push_back(1); });
        App::OnStartup([] { calls.push_back(2); });
    }
    {
        TestApp app({.runStartupHooks = true});
        App::StartUp();  // already ran
        app.Step();
    }
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    TestApp again({.runStartupHooks = true});
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
}

TEST(AppFrameTest, HarnessFreesEverythingBetweenTests) {
    Handle<Node> kept;
    {
        TestApp app;
        Node* p = Node::CreateRoot("p");
        p->MakePersistent();
        kept = p->GetHandle();
        Node::CreateTemplateRoot("t")->CreateChild("c");
        App::RequestExit();
        app.RunFor(0.5);
        EXPECT_EQ(app.Frames(), 30u);
    }
    EXPECT_FALSE(kept);
    TestApp app;
    EXPECT_FALSE(App::ExitRequested());
    EXPECT_TRUE(SceneRoots().empty());
    EXPECT_TRUE(PersistentRoots().empty());
}

namespace {
bool g_spawnInPointer = false;
Order* g_spawned = nullptr;
void SpawnFromPointer() {
    if (!g_spawnInPointer) return;
    g_spawnInPointer = false;
    g_spawned = Node::CreateRoot("ally")->Add<Order>();
}
}  // namespace

TEST(AppFrameTest, ObjectsSpawnedByPointerHandlersStartAndUpdateInTheSameFrame) {
    TestApp app;
    Frame::AddPhaseHook(Phase::Pointer, &SpawnFromPointer);
    g_trace.clear();
    g_spawnInPointer = true;
    app.Step();
    ASSERT_NE(g_spawned, nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Start", "Update", "Post"}));
}

// A catch-up runs its frames back to back inside one frame call (or a chunk per call), each with
// the frame time its source gives, without the render phase; the real frame time of those calls
// is not used, and the end runs once, between frames.
TEST(AppFrameTest, ACatchUpRunsItsFramesInChunksWithoutDrawing) {
    TestApp app({.dt = 0.05});
    RegisterMarks();
    std::vector<double> times{0.01, 0.02, 0.03, 0.04, 0.05};
    size_t next = 0;
    int ended = 0;
    App::CatchUp(
        [&](double& dt) {
            if (next >= times.size()) return false;
            dt = times[next++];
            return true;
        },
        2, [&] { ++ended; });
    EXPECT_TRUE(App::IsCatchingUp());
    g_trace.clear();
    g_recording = true;
    const uint64_t before = Time::Frame();
    app.Step();
    EXPECT_EQ(Time::Frame(), before + 2) << "one chunk of two frames";
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "13"), 0) << "nothing drawn";
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "12"), 2) << "but laid out";
    EXPECT_DOUBLE_EQ(Time::RealFrameTime(), 0.02);
    app.Step();
    EXPECT_EQ(ended, 0);
    app.Step();  // the last frame, then the source is dry: the end runs, and no real frame
    g_recording = false;
    EXPECT_EQ(Time::Frame(), before + 5);
    EXPECT_NEAR(Time::RealNow(), 0.15, 1e-12);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(App::IsCatchingUp());
    g_trace.clear();
    g_recording = true;
    app.Step();
    g_recording = false;
    EXPECT_EQ(Time::Frame(), before + 6);
    EXPECT_DOUBLE_EQ(Time::RealFrameTime(), 0.05) << "real frames again";
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "13"), 1);
}
