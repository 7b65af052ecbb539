/*
 * Registers handlers on events, raises them and compares what ran, in which order and how often.
 * Engine-object listeners append to the shared g_calls log, which is cleared before each test,
 * while lambdas mostly write to locals. The tests go from matching and removal to handlers that
 * change, nest, throw out of or destroy the event during a raise, and then to ownership and
 * allocation. Two tests use static events that outlive them, so these must end with RemoveAll to
 * leave no handler pointing at dead listeners.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Frame.h"
#include "scenes/Scenes.h"
#include "events/Event.h"
#include "log/Log.h"

using namespace Engine;

namespace {
std::vector<std::string> g_calls;

// Deriving from Object gives a registration an owner, which lets the event notice later that the
// listener is gone. The name in each entry tells instances apart.
struct Listener : Object {
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;
    void OnHit(int v) { g_calls.push_back(name + ":hit" + std::to_string(v)); }
    void OnOther(int) { g_calls.push_back(name + ":other"); }
    void OnConst(int) const { g_calls.push_back(name + ":const"); }
};
// Adds nothing of its own: it makes the object's type differ from the class that declares the
// member.
struct DerivedListener : Listener {
    using Listener::Listener;
};
// A plain class (no engine object): registrations carry no owner.
struct Plain {
    int hits = 0;
    void On(int) { ++hits; }
};

// Echo is off because many tests log errors on purpose; a LogCapture still counts them. It is
// switched back on for whatever runs next.
struct EventsTest : ::testing::Test {
    void SetUp() override { g_calls.clear(); Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
};
}  // namespace

TEST_F(EventsTest, DuplicatesRunTwiceAndRemoveDropsTheMostRecentMatch) {
    Event<int> e;
    Listener a("a"), b("b");
    e.Add(&a, &Listener::OnHit);
    e.Add(&b, &Listener::OnHit);
    e.Add(&a, &Listener::OnHit);
    e.Add(&a, &Listener::OnOther);
    e.Raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:hit1", "b:hit1", "a:hit1", "a:other"}));

    // The later a:hit goes, so a still runs before b.
    EXPECT_TRUE(e.Remove(&a, &Listener::OnHit));
    g_calls.clear();
    e.Raise(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:hit2", "b:hit2", "a:other"}));

    // Identity is (object, member): other members of a and the same member of b stay.
    EXPECT_TRUE(e.Remove(&a, &Listener::OnHit));
    // Both registrations of a's OnHit are gone by now, so a third removal finds nothing and
    // reports false. b's OnHit and a's OnOther are the two left.
    EXPECT_FALSE(e.Remove(&a, &Listener::OnHit));
    EXPECT_EQ(e.Count(), 2);
    g_calls.clear();
    e.Raise(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:hit3", "a:other"}));
}

TEST_F(EventsTest, MemberIdentityAcrossDerivedConstAndPlainClasses) {
    Event<int> e;
    DerivedListener d("d");
    Plain p;
    e.Add(&d, &Listener::OnHit);   // inherited member on a derived object
    e.Add(&d, &Listener::OnConst);
    e.Add(&p, &Plain::On);
    e.Raise(0);
    EXPECT_EQ(p.hits, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"d:hit0", "d:const"}));
    // Removal takes the same object and member pair as Add, also where the member is const,
    // inherited or on a class without an owner.
    EXPECT_TRUE(e.Remove(&d, &Listener::OnConst));
    EXPECT_TRUE(e.Remove(&d, &Listener::OnHit));
    EXPECT_TRUE(e.Remove(&p, &Plain::On));
    EXPECT_EQ(e.Count(), 0);
}

TEST_F(EventsTest, ReferenceArgumentsReachEveryHandler) {
    // Damage passed by reference: an earlier handler's change is what later handlers see.
    Event<float&> onDamage;
    // Registration order matters here: 10 is halved to 5 before the second handler reads it, and
    // the caller's variable changes too because no handler gets a copy.
    onDamage.Add([](float& d) { d *= 0.5f; });
    float seen = 0;
    onDamage.Add([&](float& d) { seen = d; });
    float damage = 10;
    onDamage.Raise(damage);
    EXPECT_EQ(seen, 5.0f);
    EXPECT_EQ(damage, 5.0f);
}

TEST_F(EventsTest, LambdasAreIdentifiedByTokenOnly) {
    Event<> e;
    int x = 0;
    auto same = [&] { ++x; };
    // Adding the same closure twice makes two registrations with different tokens. Lambdas cannot
    // be compared, so the token is the only way to remove one of them.
    Connection c1 = e.Add(same);
    Connection c2 = e.Add(same);
    EXPECT_NE(c1, c2);
    e.Raise();
    EXPECT_EQ(x, 2);
    EXPECT_TRUE(e.Remove(c1));
    EXPECT_FALSE(e.Remove(c1));
    EXPECT_FALSE(e.Remove(Connection{}));
    e.Raise();
    EXPECT_EQ(x, 3);
    {
        // x goes from 3 to 14: 1 from the handler of c2 and 10 from this one. Leaving the block
        // removes this handler, so the next raise adds only 1.
        ScopedConnection s = e.AddScoped([&] { x += 10; });
        e.Raise();
        EXPECT_EQ(x, 14);
    }
    e.Raise();
    EXPECT_EQ(x, 15);
    e.RemoveAll();
    EXPECT_EQ(e.Count(), 0);
    e.Raise();
    EXPECT_EQ(x, 15);
}

TEST_F(EventsTest, ScopedConnectionMayOutliveItsEvent) {
    // Declared outside the block so that the event is destroyed first.
    ScopedConnection s;
    {
        Event<> e;
        s = e.AddScoped([] {});
        EXPECT_EQ(e.Count(), 1);
    }
    s.Reset();  // must not touch the destroyed event
    EXPECT_FALSE(s);
}

TEST_F(EventsTest, RaiseIteratesASnapshot) {
    Event<> e;
    std::vector<std::string> calls;
    // Captured by reference and filled in after the first handler is added, which works because no
    // handler runs before the raise.
    Connection second;
    bool added = false;
    e.Add([&] {
        calls.push_back("first");
        e.Remove(second);  // removed during the raise: still runs in it
        if (!added) { added = true; e.Add([&] { calls.push_back("late"); }); }  // runs from the next raise
    });
    second = e.Add([&] { calls.push_back("second"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventsTest, RemovedHandlerWhoseOwnerIsGoneIsSkipped) {
    Event<int> e;
    auto* victim = new Listener("victim");
    // Runs while the raise still has victim's handler ahead of it. A removed handler normally
    // still runs in the current raise, but not once its owner is freed, so the liveness check must
    // come right before each call.
    e.Add([&](int) { e.Remove(victim, &Listener::OnHit); delete victim; });
    e.Add(victim, &Listener::OnHit);
    Listener live("live");
    e.Add(&live, &Listener::OnHit);
    e.Raise(1);  // under ASan a call into the freed listener would be reported here
    EXPECT_EQ(g_calls, (std::vector<std::string>{"live:hit1"}));
}

TEST_F(EventsTest, OwnedHandlersOfFreedObjectsAreNeverCalled) {
    Event<int> e;
    auto* gone = new Listener("gone");
    e.Add(gone, &Listener::OnHit);
    int lambdaRuns = 0;
    // Passing an object along with the lambda makes it the owner, so the lambda is dropped with
    // gone even though it never uses it.
    e.Add(gone, [&](int) { ++lambdaRuns; });
    delete gone;  // forgot to unregister
    LogCapture cap;
    e.Raise(1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(lambdaRuns, 0);
    EXPECT_EQ(e.Count(), 0);                  // pruned
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);  // scene events stay quiet; the teardown check reports
}

TEST_F(EventsTest, NestedRaisesAndTheDepthLimit) {
    struct Case { int wantDepth; int reached; int errors; };
    // An event may be 32 raises deep. Wanting 33 runs 32 handlers, and the 33rd raise is refused
    // with one error. Wanting 1000 also gives one error, since a refused raise calls no handler
    // that could raise again.
    const Case cases[] = {{5, 5, 0}, {32, 32, 0}, {33, 32, 1}, {1000, 32, 1}};
    for (const Case& c : cases) {
        Event<int> e;
        e.SetName("OnReceiveDamage");
        int deepest = 0, calls = 0;
        e.Add([&](int depth) {
            ++calls;
            deepest = std::max(deepest, depth);
            if (depth < c.wantDepth) e.Raise(depth + 1);
        });
        LogCapture cap;
        e.Raise(1);
        EXPECT_EQ(deepest, c.reached) << c.wantDepth;
        EXPECT_EQ(calls, c.reached) << c.wantDepth;
        EXPECT_EQ(cap.Count(LogLevel::Error), c.errors) << c.wantDepth;
        if (c.errors) { EXPECT_TRUE(cap.Contains("OnReceiveDamage")); }
        // The limit resets: the next outermost raise may go deep again.
        cap.Clear();
        deepest = 0;
        // Only deepest was reset, so calls keeps growing and is not checked again.
        e.Raise(1);
        EXPECT_EQ(deepest, c.reached);
    }
}

TEST_F(EventsTest, TwoHandlersPingPongingAreCutAtTheLimit) {
    Event<> a, b;
    a.SetName("a");
    int runs = 0;
    a.Add([&] { ++runs; b.Raise(); });
    b.Add([&] { ++runs; a.Raise(); });
    LogCapture cap;
    a.Raise();
    // Depth is counted per event: a and b each reach 32, which makes 64 runs, and the one error
    // comes from the 33rd raise of a.
    EXPECT_EQ(runs, 64);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

TEST_F(EventsTest, AddOnceRunsOnceEvenWhenRaisedFromItself) {
    Event<> e;
    int once = 0, always = 0;
    // The registration has to go before its handler runs; if it went afterwards, the nested raise
    // would call the handler again and never end.
    e.AddOnce([&] { ++once; e.Raise(); });
    e.Add([&] { ++always; });
    EXPECT_EQ(e.Count(), 2);
    e.Raise();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);  // the nested raise and the outer one
    EXPECT_EQ(e.Count(), 1);
    e.Raise();
    EXPECT_EQ(once, 1);
}

TEST_F(EventsTest, AThrowingHandlerLeavesTheEventUsable) {
    Event<> e;
    int after = 0;
    bool doThrow = true;
    e.Add([&] { if (doThrow) throw std::runtime_error("boom"); });
    e.Add([&] { ++after; });
    // The exception leaves Raise at once and the second handler is skipped, which is why after is
    // 1, not 2, at the end.
    EXPECT_THROW(e.Raise(), std::runtime_error);
    doThrow = false;
    e.Raise();
    EXPECT_EQ(after, 1);
    // An exception thrown ten raises deep must unwind the depth count, or later raises would
    // hit the limit early.
    Event<int> d;
    int deepest = 0;
    bool throwDeep = true;
    d.Add([&](int n) {
        deepest = std::max(deepest, n);
        if (throwDeep && n == 10) throw std::runtime_error("deep");
        // Stops exactly at the limit of 32, so a clean run logs no error. If the ten raises above
        // stayed counted, this chain would end at 22 with an error.
        if (n < 32) d.Raise(n + 1);
    });
    EXPECT_THROW(d.Raise(1), std::runtime_error);
    throwDeep = false;
    deepest = 0;
    LogCapture cap;
    d.Raise(1);
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(EventsTest, EventDestroyedByItsOwnHandler) {
    auto* e = new Event<>();
    int later = 0;
    // The event goes away while its own raise is on the stack. The running closure must stay alive
    // until it returns, and the raise must then stop without reading the event, so the second
    // handler never runs.
    e->Add([&] { delete e; });
    e->Add([&] { ++later; });
    e->Raise();  // ASan reports any touch of the freed event or handler
    EXPECT_EQ(later, 0);
}

TEST_F(EventsTest, CopiesStartEmptyAndMovesKeepHandlers) {
    Event<> e;
    int n = 0;
    ScopedConnection s = e.AddScoped([&] { ++n; });
    // A copy takes no handlers, so copying an object that holds an event does not subscribe its
    // listeners twice.
    Event<> copy(e);
    EXPECT_EQ(copy.Count(), 0);
    Event<> moved(std::move(e));
    moved.Raise();
    EXPECT_EQ(n, 1);
    s.Reset();  // follows the handlers to their new event
    EXPECT_EQ(moved.Count(), 0);
}

TEST_F(EventsTest, TeardownSweepReportsAndDropsDestroyedOwnersOnPersistentEvents) {
    static Event<int> bus;  // a static bus, like the game's global events
    bus.MarkPersistent("OnCardDropped");
    Listener keeper("keeper");
    auto* leaker = new Listener("leaker");
    bus.Add(&keeper, &Listener::OnHit);
    bus.Add(leaker, &Listener::OnHit);
    bus.Add([](int) {});  // no owner: never swept
    delete leaker;
    LogCapture cap;
    // Called directly to run the sweep without a scene change. Three handlers are registered and
    // only leaker's owner is dead, so one error is logged and two handlers remain.
    Frame::RunTeardownHooks();
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("OnCardDropped"));
    EXPECT_EQ(bus.Count(), 2);
    bus.Raise(7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"keeper:hit7"}));
    bus.RemoveAll();
}

#if !defined(__SANITIZE_ADDRESS__)
// Declared under the same condition as its definition: with address sanitizer the counting
// operator new is not compiled in, and neither is the test.
long CountedAllocations();  // events_alloc_counter.cpp

TEST_F(EventsTest, SteadyStateRaiseDoesNotAllocate) {
    Event<int> e;
    Listener a("a");
    Plain p;
    for (int i = 0; i < 20; ++i) e.Add(&p, &Plain::On);
    int nested = 0;
    // Raises again only for 0, so each outer raise nests exactly once: 1 warm-up and 100 measured
    // raises give 101. Nesting is included because an inner raise needs a snapshot while the outer
    // one is still in use.
    e.Add([&](int v) { if (v == 0) { ++nested; e.Raise(1); } });
    e.Add(&a, [](int) {});
    e.Raise(0);  // warms the snapshot buffer
    long before = CountedAllocations();
    for (int i = 0; i < 100; ++i) e.Raise(0);
    EXPECT_EQ(CountedAllocations() - before, 0);
    EXPECT_EQ(nested, 101);
}
#endif

namespace {
// Lives on a node of the scene and dies with it, while ServiceListener sits on a persistent root.
// The prefixes show which of the two was called.
struct SceneListener : Component {
    BF_COMPONENT(SceneListener)
public:
    void OnCount(int v) { g_calls.push_back("scene:" + std::to_string(v)); }
};
struct ServiceListener : Component {
    BF_COMPONENT(ServiceListener)
public:
    void OnCount(int v) { g_calls.push_back("service:" + std::to_string(v)); }
};
// The function-local static is built on first use and outlives every scene, which is what lets a
// forgotten listener stay registered.
Event<int>& BreadChanged() {
    static Event<int> e;
    return e;
}
}  // namespace

TEST_F(EventsTest, ASceneChangeReportsListenersTheSceneForgotToRemove) {
    TestApp app;
    Log::SetEcho(false);
    Event<int>& bus = BreadChanged();
    bus.MarkPersistent("OnBreadCountChanged");
    Node* service = Node::CreateRoot("SoundManager");
    service->MakePersistent();
    auto* keeper = service->Add<ServiceListener>();
    bus.Add(keeper, &ServiceListener::OnCount);
    Scenes::Register("EventsSceneA", [&] {
        auto* l = Node::CreateRoot("Counter")->Add<SceneListener>();
        bus.Add(l, &SceneListener::OnCount);  // and never removed
    });
    Scenes::Register("EventsSceneB", [] {});
    ASSERT_TRUE(Scenes::LoadNow("EventsSceneA"));
    bus.Raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"service:1", "scene:1"}));
    LogCapture cap;
    // Loading the second scene destroys Counter with its listener still on the bus. The single
    // error has to name both the event and the node, and the persistent service is neither
    // reported nor dropped.
    ASSERT_TRUE(Scenes::LoadNow("EventsSceneB"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("OnBreadCountChanged"));
    EXPECT_TRUE(cap.Contains("Counter"));
    EXPECT_EQ(bus.Count(), 1);
    g_calls.clear();
    bus.Raise(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"service:2"}));
    bus.RemoveAll();
}
