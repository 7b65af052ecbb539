// Component life cycle: hook order, Start timing, update order, deferred destruction.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Config.h"
#include "core/Core.h"
#include "log/Log.h"

using namespace Engine;

namespace {
// Shared by all Spy instances, so entries from different nodes land in one list in the order their
// hooks ran. Tests act on a node tree, step the app and compare what Take() returns; whatever
// set-up logged must be drained first or it shows up in the comparison.
std::vector<std::string> g_log;

// Records every hook as "name:Hook"; optional actions run inside hooks.
class Spy : public Component {
    BF_COMPONENT(Spy)
public:
    std::string name;
    // Each runs after its hook has logged and counted, so an action that deactivates or destroys
    // its own Spy still leaves that hook's entry. Tests capture locals by reference, so those
    // locals must outlive the last step that can call the action.
    std::function<void(Spy&)> onUpdate, onStart, onActivate, onDestroying;
    int updates = 0, starts = 0;
    bool initialized = false;
    // A snapshot taken inside Start, because by the time a test looks at initialized it could have
    // been set after Start ran.
    bool initializedAtStart = false;

    explicit Spy(std::string n = "spy") : name(std::move(n)) {}
    void OnCreate() override { g_log.push_back(name + ":Create"); }
    void OnActivate() override {
        g_log.push_back(name + ":Activate");
        if (onActivate) onActivate(*this);
    }
    void OnDeactivate() override { g_log.push_back(name + ":Deactivate"); }
    void Start() override {
        ++starts;
        initializedAtStart = initialized;
        g_log.push_back(name + ":Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        ++updates;
        g_log.push_back(name + ":Update");
        if (onUpdate) onUpdate(*this);
    }
    void PostUpdate() override { g_log.push_back(name + ":Post"); }
    void OnDestroying() override {
        g_log.push_back(name + ":Destroying");
        if (onDestroying) onDestroying(*this);
    }
};

// Returns the entries and empties the log, so a bare call also serves to throw away set-up noise.
std::vector<std::string> Take() {
    auto v = g_log;
    g_log.clear();
    return v;
}

struct LifecycleTest : ::testing::Test {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
    // The app member is built before this body runs, so the clear drops both entries left by an
    // earlier test and any logged while the app was set up.
    LifecycleTest() { g_log.clear(); }
};
using V = std::vector<std::string>;
}  // namespace

// Each case builds a small tree, does one thing and compares the hooks that ran.
TEST_F(LifecycleTest, HookOrderTable) {
    struct Case {
        const char* what;
        std::function<void()> act;
        V expected;
    };
    // Tree: a(A) -> b(B) -> c(C); built fresh per case.
    Node *a, *b, *c;
    auto build = [&](bool bActive) {
        a = Node::CreateRoot("a");
        b = a->CreateChild("b");
        c = b->CreateChild("c");
        b->Activate(bActive);
        a->Add<Spy>("A");
        b->Add<Spy>("B");
        c->Add<Spy>("C");
        // The step gets the pending Start calls out of the way, and Take() then drops them with
        // the Create, Activate, Update and Post entries, leaving just the hooks caused by the
        // case's action.
        app.Step();
        Take();
    };
    // The actions capture a, b and c by reference. The pointers are not set yet at this point;
    // they are read when act() runs, after build() has filled them in for that case.
    std::vector<Case> cases = {
        {"deactivating a parent deactivates children first", [&] { a->Activate(false); },
         V{"C:Deactivate", "B:Deactivate", "A:Deactivate"}},
        {"reactivating goes pre-order",
         [&] {
             a->Activate(false);
             Take();
             a->Activate(true);
         },
         V{"A:Activate", "B:Activate", "C:Activate"}},
        {"deactivating an already inactive child's parent touches only active nodes",
         [&] {
             c->Activate(false);
             Take();
             a->Activate(false);
         },
         V{"B:Deactivate", "A:Deactivate"}},
        {"disabling and enabling a component", [&] {
             b->Find<Spy>()->SetEnabled(false);
             b->Find<Spy>()->SetEnabled(true);
         },
         V{"B:Deactivate", "B:Activate"}},
        {"a second Activate(true) does nothing", [&] { a->Activate(true); }, V{}},
        {"destroy runs OnDestroying children first at the frame's end and no OnDeactivate",
         [&] {
             Destroy(a);
             // Destroy itself logs nothing. The hooks come from the step below, and that step adds
             // no Update entries, since the tree is already marked as destroyed.
             EXPECT_TRUE(Take().empty());
             app.Step();
         },
         V{"C:Destroying", "B:Destroying", "A:Destroying"}},
        {"reparenting an active subtree under an inactive node deactivates it",
         [&] {
             // This node carries no Spy, so its own deactivation adds nothing to the expected
             // list.
             Node* off = Node::CreateRoot("off");
             off->Activate(false);
             b->SetParent(off);
         },
         V{"C:Deactivate", "B:Deactivate"}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        build(true);
        k.act();
        EXPECT_EQ(Take(), k.expected);
        // Loops over a copy of the root list, so changes to the real one cannot disturb the
        // iteration. This also removes the extra root that the reparenting case makes; the step
        // and Take() then clear the resulting Destroying entries before the next case.
        for (Node* r : std::vector<Node*>(SceneRoots())) Destroy(r);
        app.Step();
        Take();
    }
}

TEST_F(LifecycleTest, CreateThenActivateThenStartNextFlushThenUpdate) {
    Node* n = Node::CreateRoot("n");
    n->Add<Spy>("S");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Take(), (V{"S:Create", "S:Activate"}));
    app.Step();
    EXPECT_EQ(Take(), (V{"S:Start", "S:Update", "S:Post"}));
    app.Step();
    EXPECT_EQ(Take(), (V{"S:Update", "S:Post"}));
}

TEST_F(LifecycleTest, StartRunsAfterSameFrameSpawnAndInitialise) {
    // A spawner's Update creates an object and initialises it synchronously, the way a pool spawn
    // is followed by Initialize: Start must see the initialised state.
    Node* spawner = Node::CreateRoot("spawner");
    Spy* s = spawner->Add<Spy>("spawner");
    Spy* spawned = nullptr;
    // The guard limits this to one child, as the action runs again in the second step. Create and
    // Activate have already run when Add returns, so the flag set afterwards is visible to Start
    // but would be too late for those two.
    s->onUpdate = [&](Spy&) {
        if (spawned) return;
        Node* n = Node::CreateRoot("child");
        spawned = n->Add<Spy>("X");
        spawned->initialized = true;
    };
    app.Step();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->starts, 0);
    EXPECT_EQ(spawned->updates, 0) << "objects created in Update first run next frame";
    app.Step();
    EXPECT_EQ(spawned->starts, 1);
    EXPECT_TRUE(spawned->initializedAtStart);
    EXPECT_EQ(spawned->updates, 1);
}

TEST_F(LifecycleTest, StartOnlyOnceAcrossReuseAndDeferredForInactive) {
    Node* n = Node::CreateRoot("n");
    Spy* s = n->Add<Spy>("S");
    app.Step();
    for (int i = 0; i < 3; ++i) {  // a pool hands the same object out again and again
        n->Activate(false);
        app.Step();
        n->Activate(true);
        app.Step();
    }
    EXPECT_EQ(s->starts, 1);

    // Deactivated before its first flush: no Start until it is active again.
    Node* m = Node::CreateRoot("m");
    Spy* t = m->Add<Spy>("T");
    // Add has already run Create and Activate here, but Start is still pending, so the
    // deactivation has to hold it back through the three frames.
    m->Activate(false);
    app.Run(3);
    EXPECT_EQ(t->starts, 0);
    m->Activate(true);
    app.Step();
    EXPECT_EQ(t->starts, 1);

    // Never active: never starts, but was created.
    Node* never = Node::CreateRoot("never");
    never->Activate(false);
    Take();
    Spy* u = never->Add<Spy>("U");
    app.Run(3);
    EXPECT_EQ(u->starts, 0);
    // S and T are still active from the parts above, so each of the three frames adds four entries
    // after U:Create, 13 in all. Within a frame all Update calls come before the first PostUpdate.
    EXPECT_EQ(Take(), (V{"U:Create", "S:Update", "T:Update", "S:Post", "T:Post", "S:Update", "T:Update",
                         "S:Post", "T:Post", "S:Update", "T:Update", "S:Post", "T:Post"}));
}

TEST_F(LifecycleTest, UpdatesRunInFirstActivationOrderAndSkipDeactivatedMidPass) {
    Node* r = Node::CreateRoot("r");
    Node* n1 = r->CreateChild("1");
    Node* n2 = r->CreateChild("2");
    Node* n3 = r->CreateChild("3");
    n1->Activate(false);  // first activated last
    Spy* s1 = n1->Add<Spy>("1");
    Spy* s2 = n2->Add<Spy>("2");
    Spy* s3 = n3->Add<Spy>("3");
    n1->Activate(true);
    app.Step();
    Take();
    // Cycling 2 keeps its place: the order is by first activation, not by latest.
    n2->Activate(false);
    n2->Activate(true);
    app.Step();
    // Keeps just the Update entries in their logged order, so the Deactivate, Activate and Post
    // entries do not matter to the comparison.
    auto updates = [](const V& v) {
        V out;
        for (auto& e : v)
            if (e.find(":Update") != std::string::npos) out.push_back(e);
        return out;
    };
    EXPECT_EQ(updates(Take()), (V{"2:Update", "3:Update", "1:Update"}));

    // 2 deactivates 3 and destroys 1 inside its own Update: both are skipped in this pass.
    s2->onUpdate = [&](Spy&) {
        // 2 runs first in the order 2, 3, 1, so both others are still waiting for their turn when
        // this happens. One is stopped through its node, the other by destroying the component
        // alone.
        n3->Activate(false);
        Destroy(s1);
    };
    app.Step();
    EXPECT_EQ(updates(Take()), (V{"2:Update"}));
    // A component that deactivates itself in Update is skipped from then on.
    s2->onUpdate = [&](Spy& self) { self.GetNode().Activate(false); };
    app.Step();
    app.Step();
    // 2 ran in the first four steps, the fourth being the one where it switched itself off, and
    // not in the fifth. 3 ran in the first two and was deactivated before its turn in the third.
    EXPECT_EQ(s2->updates, 4);
    EXPECT_EQ(s3->updates, 2);
}

TEST_F(LifecycleTest, DestroyIsDeferredIdempotentAndEmptiesHandles) {
    Node* root = Node::CreateRoot("root");
    Node* child = root->CreateChild("child");
    Spy* rs = root->Add<Spy>("R");
    Spy* cs = child->Add<Spy>("C");
    Handle<Node> hr(root), hc(child);
    Handle<Spy> hs(cs);
    uint32_t epoch = child->LifeEpoch();
    // The parent's hook can still reach its child: handles empty only after the batch's hooks.
    bool childReachable = false;
    rs->onDestroying = [&](Spy&) { childReachable = static_cast<bool>(hc); };
    app.Step();
    Take();

    // Starts equal to the old epoch, so the check below also fails if the hook never runs.
    uint32_t epochAfter = epoch;
    cs->onUpdate = [&](Spy&) {
        Destroy(root);
        Destroy(root);   // twice is safe
        Destroy(child);  // and a descendant of a destroyed node too
        epochAfter = child->LifeEpoch();
    };
    app.Step();
    EXPECT_NE(epochAfter, epoch) << "linked tweens and routines must see the destruction at once";
    auto log = Take();
    EXPECT_EQ(log, (V{"R:Update", "C:Update", "C:Destroying", "R:Destroying"}))
        << "no PostUpdate after destruction, hooks at the frame's end, children first";
    EXPECT_TRUE(childReachable);
    EXPECT_FALSE(hr);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hs);
    EXPECT_TRUE(SceneRoots().empty());
    // A second step shows that the repeated Destroy calls left no further hooks queued.
    app.Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyFromOnDestroyingAndComponentDestroy) {
    Node* a = Node::CreateRoot("a");
    Node* b = Node::CreateRoot("b");
    Spy* sa = a->Add<Spy>("A");
    b->Add<Spy>("B");
    Spy* extra = b->Add<Spy>("E");
    // Queues b while the destruction batch is already running, so B's hook must follow A's within
    // the same step.
    sa->onDestroying = [&](Spy&) { Destroy(b); };
    Handle<Spy> he(extra);
    Destroy(extra);
    EXPECT_EQ(b->Find<Spy>()->name, "B") << "a destroyed component is not found any more";
    Destroy(a);
    app.Step();
    EXPECT_FALSE(he);
    EXPECT_TRUE(SceneRoots().empty()) << "a node destroyed from OnDestroying goes in the same frame's end";
    auto log = Take();
    // Set-up entries were not drained, and B still updates during the step, so the log is longer
    // than the part of interest. The last three entries are compared: E was destroyed first, then
    // A, and A's hook brought in B.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "E:Destroying");
    EXPECT_EQ(log[log.size() - 2], "A:Destroying");
    EXPECT_EQ(log[log.size() - 1], "B:Destroying");
}

TEST_F(LifecycleTest, LifeEpochChangesWhenLeavingTheActiveTree) {
    Node* a = Node::CreateRoot("a");
    Node* b = a->CreateChild("b");
    uint32_t e0 = b->LifeEpoch();
    b->SetLocalPosition({1, 2, 3});
    a->Activate(false);
    uint32_t e1 = b->LifeEpoch();
    // Deactivating the parent is enough to change the child's epoch. Since reactivation keeps the
    // new value, work that remembered e0 does not match again once the node is back.
    EXPECT_NE(e1, e0);
    a->Activate(true);
    EXPECT_EQ(b->LifeEpoch(), e1) << "activation does not end linked work";
}

namespace {
class Thrower : public Component {
    BF_COMPONENT(Thrower)
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the total shows that a component which failed in one frame
        // is still updated in the next.
        ++updates;
        throw std::runtime_error("boom");
    }
};
}  // namespace

TEST_F(LifecycleTest, ErrorBoundaryLogsWithPathAndTheFrameGoesOn) {
    Node* n = Node::CreateRoot("Board")->CreateChild("Cell");
    Thrower* t = n->Add<Thrower>();
    // Created after the thrower so that its Update comes later in the pass; its count shows that
    // the exception did not cut the pass short.
    Spy* after = Node::CreateRoot("after")->Add<Spy>("after");
    Config::rethrowGameErrors = false;
    {
        LogCapture cap;
        app.Run(2);
        EXPECT_EQ(cap.Count(LogLevel::Error), 2);
        EXPECT_TRUE(cap.Contains("Board/Cell"));
        EXPECT_TRUE(cap.Contains("boom"));
    }
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(after->updates, 2);
    // With the flag on, the same exception leaves Step() instead of being logged. The setting is
    // shared beyond this test, so it must not stay off.
    Config::rethrowGameErrors = true;
    EXPECT_THROW(app.Step(), std::runtime_error);
}

TEST_F(LifecycleTest, TemplatesAreNeverActiveNorUpdated) {
    Node* t = Node::CreateTemplateRoot("Prefabs/Thing");
    Node* child = t->CreateChild("part");
    Spy* s = child->Add<Spy>("T");
    app.Run(3);
    EXPECT_TRUE(Take().empty()) << "no hooks at all for template components";
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(s->updates, 0);
    EXPECT_EQ(FindNode("Prefabs/Thing"), nullptr) << "templates are outside every scene";
    EXPECT_EQ(t->FindBelow<Spy>(), s) << "a template's components can be read without cloning";

    Handle<Node> copy = Clone(*t, nullptr, "thing");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_FALSE(copy->IsTemplate());
    app.Step();
    // The template's own part was stepped too and logged nothing, so these entries are the copy's
    // alone. It starts from Create, and its name T was carried over from the template's Spy.
    EXPECT_EQ(Take(), (V{"T:Create", "T:Activate", "T:Start", "T:Update", "T:Post"}));
}
