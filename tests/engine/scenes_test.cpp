// Scene loading, activation, teardown order and persistence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

using namespace Engine;

namespace {
// Shared by the probes and global, so it can still be read after the components that wrote to it
// are destroyed.
std::vector<std::string> g_events;

// Turns each lifecycle call into a "name:Event" string, so a test can compare the whole order with
// one list. The destroying entry also carries suffixes for the state seen at that moment.
class Probe : public Component {
    BF_COMPONENT(Probe)
public:
    std::string name;
    Handle<Node> watch;  // a node destroyed earlier in the teardown
    explicit Probe(std::string n = "") : name(std::move(n)) {}
    void OnCreate() override { g_events.push_back(name + ":Create"); }
    void OnActivate() override { g_events.push_back(name + ":Activate"); }
    void OnDeactivate() override { g_events.push_back(name + ":Deactivate"); }
    void Start() override { g_events.push_back(name + ":Start"); }
    void OnDestroying() override {
        std::string e = name + ":Destroying";
        if (Scenes::IsTearingDown()) e += "(tearing)";
        // A component's own handle must still resolve while it is being destroyed. No expected
        // list contains this suffix, so its appearance fails the comparison.
        if (!GetHandle()) e += "(own handle empty!)";
        // A nonzero slot means a node was assigned, which separates a handle that was never set
        // from one whose node has gone; both would convert to false.
        if (watch.Slot() != 0) e += watch ? "(watched alive)" : "(watched gone)";
        g_events.push_back(e);
    }
};

struct ScenesTest : ::testing::Test {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
    // The constructor body runs after the app member is built, so events left by earlier tests or
    // by that set-up are dropped.
    ScenesTest() { g_events.clear(); }
};
}  // namespace

TEST_F(ScenesTest, ProgressHoldsAtNinetyUntilCommitThenActivatesAtFrameEnd) {
    std::vector<std::string> preloaded;
    Scenes::SetPreloadHandler([&](const std::string& item) { preloaded.push_back(item); });
    int built = 0;
    Scenes::Register("Test.Progress", [&] { ++built; },
                     {"a", "b", "c", "d", "e", "f"});
    app.Step();
    SceneLoad load = Scenes::BeginLoad("Test.Progress");
    ASSERT_FALSE(load.Failed());
    EXPECT_EQ(load.Progress(), 0.0f);
    app.Step();
    // Preloading fills the first 0.9 of the progress in proportion to the items done: 4 of 6 after
    // one step gives 0.6, and the remaining two complete it in the next step.
    EXPECT_NEAR(load.Progress(), 0.9f * 4 / 6, 1e-5f) << "a few items per frame";
    app.Step();
    EXPECT_FLOAT_EQ(load.Progress(), 0.9f);
    EXPECT_EQ(preloaded, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // Extra frames without a commit must neither finish the load nor run the scene's builder.
    app.Run(3);
    EXPECT_FLOAT_EQ(load.Progress(), 0.9f) << "held until Commit";
    EXPECT_FALSE(load.Done());
    EXPECT_EQ(built, 0);
    load.Commit();
    app.Step();
    EXPECT_TRUE(load.Done());
    EXPECT_EQ(load.Progress(), 1.0f);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(Scenes::Current(), "Test.Progress");
    // The handler captures a local vector by reference, so it is removed before that vector goes
    // out of scope.
    Scenes::SetPreloadHandler(nullptr);
}

TEST_F(ScenesTest, EmptyPreloadStillTakesAFrameAndEarlyCommitWaitsForIt) {
    int built = 0;
    Scenes::Register("Test.Empty", [&] { ++built; });
    SceneLoad load = Scenes::BeginLoad("Test.Empty");
    // A commit made before preloading has finished is remembered, so the next step alone completes
    // the load and builds the scene.
    load.Commit();
    EXPECT_EQ(load.Progress(), 0.0f);
    EXPECT_EQ(built, 0) << "never synchronous";
    app.Step();
    EXPECT_TRUE(load.Done());
    EXPECT_EQ(built, 1);
}

TEST_F(ScenesTest, UnknownNameFailsAndSecondLoadIsRefused) {
    Scenes::Register("Test.One", [] {});
    Scenes::Register("Test.Two", [] {});
    LogCapture cap;
    SceneLoad bad = Scenes::BeginLoad("Test.Nope");
    EXPECT_TRUE(bad.Failed());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    bad.Commit();  // harmless

    SceneLoad first = Scenes::BeginLoad("Test.One");
    // Only one load may be pending. The second is refused with a warning, whereas an unknown name
    // is logged as an error, and committing the refused one later has no effect on the first.
    SceneLoad second = Scenes::BeginLoad("Test.Two");
    EXPECT_FALSE(first.Failed());
    EXPECT_TRUE(second.Failed());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    first.Commit();
    second.Commit();
    app.Run(3);
    EXPECT_TRUE(first.Done());
    EXPECT_FALSE(second.Done());
    EXPECT_EQ(Scenes::Current(), "Test.One");
    // Once done, a new load is accepted again.
    SceneLoad third = Scenes::BeginLoad("Test.Two");
    EXPECT_FALSE(third.Failed());
}

TEST_F(ScenesTest, TeardownRunsInReverseCreationOrderAndKeepsPersistentRoots) {
    Handle<Node> character, persistent;
    // Hooks stay registered for the process: they record into a static list.
    static std::vector<int> stages;
    // The number records the hook and the flag together: 1 or 11 for the hook before destruction,
    // 4 or 40 for the one after freeing. The smaller value of each pair is the expected state, so
    // {1, 4} means flag off, then on.
    Frame::AddTeardownHook([] { stages.push_back(Scenes::IsTearingDown() ? 11 : 1); },
                           Frame::TeardownStage::BeforeDestroy);
    Frame::AddTeardownHook([] { stages.push_back(Scenes::IsTearingDown() ? 4 : 40); },
                           Frame::TeardownStage::AfterFree);
    Scenes::Register("Test.Battle", [&] {
        Node* service = Node::CreateRoot("GameManager");
        service->Add<Probe>("service");
        Node* pool = Node::CreateRoot("Pool");
        pool->Add<Probe>("pool");
        Node* ch = pool->CreateChild("Ally");
        ch->Add<Probe>("ally");
        Node* pooled = pool->CreateChild("Pooled");
        // Made inactive before its probe is added, to show that a component on an inactive node
        // still gets its destroying call.
        pooled->Activate(false);
        pooled->Add<Probe>("pooled");
        // Created last but parented first: children still go before their parents.
        Node* late = Node::CreateRoot("Late");
        late->Add<Probe>("late");
        // The service is created first and so destroyed last; by then the watched node is gone and
        // its handle must read as empty.
        service->Find<Probe>()->watch = late->GetHandle();
        character = ch->GetHandle();
        Camera::CreateMain();
    });
    Scenes::Register("Test.Home", [] { Node::CreateRoot("Home")->Add<Probe>("home"); });

    ASSERT_TRUE(Scenes::LoadNow("Test.Battle"));
    Node* keep = Node::CreateRoot("SceneManager");
    keep->Add<Probe>("keeper");
    // Keeps this root out of the teardown, which is why no "keeper" entry appears in the expected
    // events.
    keep->MakePersistent();
    persistent = keep->GetHandle();
    ASSERT_NE(Scenes::MainCamera(), nullptr);
    app.Run(2);
    // Drops the entries from building the first scene, so the lists hold only what the change to
    // the second one causes.
    g_events.clear();
    stages.clear();

    SceneLoad load = Scenes::BeginLoad("Test.Home");
    load.Commit();
    app.Run(2);
    ASSERT_TRUE(load.Done());
    // Creation order was service, pool, ally, pooled, late, and the destroying entries run exactly
    // backwards. There are no Deactivate entries, so teardown goes straight to destruction, and
    // the new scene is created only after the old one has gone.
    std::vector<std::string> expected = {
        "late:Destroying(tearing)",
        "pooled:Destroying(tearing)",
        "ally:Destroying(tearing)",
        "pool:Destroying(tearing)",
        "service:Destroying(tearing)(watched gone)",
        "home:Create",
        "home:Activate",
        "home:Start",
    };
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(stages, (std::vector<int>{1, 4})) << "tweens stop before the flag, clean-up while it is set";
    EXPECT_FALSE(character) << "handles into the old scene read as empty";
    EXPECT_EQ(Scenes::MainCamera(), nullptr) << "the old scene's camera is gone";
    EXPECT_TRUE(persistent) << "persistent roots survive";
    EXPECT_FALSE(Scenes::IsTearingDown());
    EXPECT_EQ(FindNode("GameManager"), nullptr);
    EXPECT_NE(FindNode("Home"), nullptr);
}

namespace {
class Loader : public Component {
    BF_COMPONENT(Loader)
public:
    // Starts true, so reading false after the step proves both that Update ran and that the load
    // was refused.
    bool result = true;
    void Update() override { result = Scenes::LoadNow("Test.Sync"); }
};
}  // namespace

TEST_F(ScenesTest, SynchronousLoadIsRefusedInsideAFrame) {
    Scenes::Register("Test.Sync", [] { Node::CreateRoot("synced"); });
    Loader* l = Node::CreateRoot("loader")->Add<Loader>();
    LogCapture cap;
    app.Step();
    EXPECT_FALSE(l->result);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(FindNode("synced"), nullptr);
    // The same call succeeds between frames, so it was the timing that caused the refusal and not
    // the scene.
    EXPECT_TRUE(Scenes::LoadNow("Test.Sync"));
    EXPECT_NE(FindNode("synced"), nullptr);
}

// Going down at exit (the world reset after the last frame) is a teardown too, as a scene change
// is: an equipped ally returning to its pool then flew its pieces to an inventory already gone.
TEST_F(ScenesTest, TheWorldGoingDownAtExitIsATeardown) {
    Scenes::Register("Test.Exit", [] { Node::CreateRoot("Ally")->Add<Probe>("ally"); });
    ASSERT_TRUE(Scenes::LoadNow("Test.Exit"));
    app.Run(2);
    // Leaves only what the reset itself triggers: one destroying entry with the tearing flag set
    // and no Deactivate before it.
    g_events.clear();
    App::ResetAll();
    EXPECT_EQ(g_events, (std::vector<std::string>{"ally:Destroying(tearing)"}));
    EXPECT_FALSE(Scenes::IsTearingDown());
}
