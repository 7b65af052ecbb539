/*
 * Exercises events that are static and so outlive a single test: handlers are added, a Notify call
 * runs them in order, and the strings they append to g_calls show what ran. A handler is either an
 * object with a member function, removed by naming the same pair, or a lambda, removed through the
 * Connection that Add returned. Since registrations persist, a test either removes its own or
 * relies on the destruction of the component that made them. The last two tests cover that second
 * route, by destroying a node and by loading another scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commons/Tools/GlobalEvents.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

using Commons::Tools::GlobalEvents;
using Commons::Tools::MapDragType;

namespace {

// Shared by the handlers in these tests; the order of entries matters as much as their content.
std::vector<std::string> g_calls;

// A plain object rather than a component, so the test must remove its handlers by hand before the
// object goes out of scope.
struct BreadListener {
    std::string name;
    void OnBread(int change) { g_calls.push_back(name + ":" + std::to_string(change)); }
};

// A scene component that listens to the battle state.
class StateSpy : public Engine::Component {
    // Has no OnDestroying that unregisters it, unlike CardListener further down, so any cleanup
    // has to come from the engine side.
    BF_COMPONENT(StateSpy)
public:
    void OnState(bool started) { g_calls.push_back(started ? "spy:start" : "spy:stop"); }
};

struct GlobalEventsTest : ::testing::Test {
    // Clears only the recorded calls. Handlers left on an event by an earlier test in the same
    // process would stay registered.
    void SetUp() override { g_calls.clear(); }
};

}  // namespace

TEST_F(GlobalEventsTest, RaisesInRegistrationOrderWithArgumentsAndDuplicatesRunTwice) {
    BreadListener a{"a"}, b{"b"};
    GlobalEvents::NotifyOnBreadCountChanged(5);  // nobody listens: nothing happens
    GlobalEvents::OnBreadCountChanged.Add(&a, &BreadListener::OnBread);
    GlobalEvents::OnBreadCountChanged.Add(&b, &BreadListener::OnBread);
    // A repeated pair is kept as a second registration, not merged with the first.
    GlobalEvents::OnBreadCountChanged.Add(&a, &BreadListener::OnBread);
    GlobalEvents::NotifyOnBreadCountChanged(-50);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:-50", "b:-50", "a:-50"}));

    // Removing drops the most recent registration: a still runs first.
    EXPECT_TRUE(GlobalEvents::OnBreadCountChanged.Remove(&a, &BreadListener::OnBread));
    g_calls.clear();
    GlobalEvents::NotifyOnBreadCountChanged(25);
    // From a, b, a, dropping the newest leaves a, b. Dropping the oldest would leave b, a and fail
    // here.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:25", "b:25"}));
    GlobalEvents::OnBreadCountChanged.Remove(&a, &BreadListener::OnBread);
    GlobalEvents::OnBreadCountChanged.Remove(&b, &BreadListener::OnBread);
    // The only registration of b went on the line above, so there is nothing left to remove and
    // the result is false.
    EXPECT_FALSE(GlobalEvents::OnBreadCountChanged.Remove(&b, &BreadListener::OnBread));
    EXPECT_EQ(GlobalEvents::OnBreadCountChanged.Count(), 0);
}

TEST_F(GlobalEventsTest, HandlerRemovingItselfDoesNotStopTheOthers) {
    // Declared first and captured by reference, because the handler needs the value that Add
    // returns only after the lambda exists. A copy captured by value would still be the empty
    // connection.
    Engine::Connection self;
    self = GlobalEvents::OnCardDropped.Add([&](Items::Cards::Card*) {
        g_calls.push_back("self");
        // Removal happens while the event is running its handlers. The first round must still
        // reach "other", and the second must no longer reach "self".
        GlobalEvents::OnCardDropped.Remove(self);
    });
    // Registered after the self-removing handler, so it is the one that would be skipped if the
    // removal shifted the list under the running loop.
    auto other = GlobalEvents::OnCardDropped.Add([](Items::Cards::Card*) { g_calls.push_back("other"); });
    GlobalEvents::NotifyOnCardDropped(nullptr);
    GlobalEvents::NotifyOnCardDropped(nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"self", "other", "other"}));
    GlobalEvents::OnCardDropped.Remove(other);
}

// A handler logs only when its argument has the expected value, so an entry in g_calls proves both
// that the right event fired and that the argument arrived intact.
TEST_F(GlobalEventsTest, EveryEventReachesItsOwnHandlers) {
    // Positions follow the order of the Add calls, and the removals at the end rely on that
    // pairing. A new event inserted in the middle shifts the indexes after it.
    std::vector<Engine::Connection> tokens;
    auto log = [&](const char* what) { g_calls.push_back(what); };
    // 4.5 is exactly representable as a float, so comparing with == is reliable here.
    tokens.push_back(GlobalEvents::OnMapZoom.Add([&](float s) { if (s == 4.5f) log("zoom"); }));
    tokens.push_back(GlobalEvents::OnMapDrag.Add([&](MapDragType t) { if (t == MapDragType::EndDrag) log("drag"); }));
    tokens.push_back(GlobalEvents::OnExpCountChanged.Add([&](int e) { if (e == 12) log("exp"); }));
    tokens.push_back(GlobalEvents::OnClickHandCard.Add([&](Items::Cards::Card*, bool h) { if (h) log("hand"); }));
    // Waits for false where the hand card handler waits for true, so a flag that was fixed or
    // dropped on the way would leave a gap in the list.
    tokens.push_back(GlobalEvents::OnClickGuideCard.Add([&](Items::Cards::Card*, bool h) { if (!h) log("guide"); }));
    tokens.push_back(GlobalEvents::OnClickDeckCard.Add([&](Items::Cards::Card*) { log("deck"); }));
    tokens.push_back(GlobalEvents::OnSelectCharacter.Add([&](Characters::Common::Character*, bool s) { if (s) log("select"); }));
    tokens.push_back(GlobalEvents::OnRemoveCharButtonChanged.Add([&](bool a) { if (a) log("remove"); }));
    tokens.push_back(GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Characters::Common::Equipment*) { log("off"); }));
    tokens.push_back(GlobalEvents::OnEquipAddedToCharacter.Add([&](Characters::Common::Equipment*) { log("on"); }));
    tokens.push_back(GlobalEvents::OnEquipBeginDrag.Add([&](Characters::Common::Equipment*) { log("equipdrag"); }));
    tokens.push_back(GlobalEvents::OnEquipClick.Add([&](Characters::Common::Equipment*, bool s) { if (s) log("equipclick"); }));
    tokens.push_back(GlobalEvents::OnCharDetailPopupShowChanged.Add([&](bool s) { if (s) log("popup"); }));
    tokens.push_back(GlobalEvents::OnHealthBarVisibilityChanged.Add([&](bool s) { if (!s) log("bars"); }));
    tokens.push_back(GlobalEvents::OnGameStateChanged.Add([&](bool s) { if (s) log("state"); }));

    // Raised in the order of registration. An event wired to the wrong handlers would give a
    // missing, repeated or misplaced label.
    GlobalEvents::NotifyOnMapZoom(4.5f);
    GlobalEvents::NotifyOnMapDrag(MapDragType::EndDrag);
    GlobalEvents::NotifyOnExpCountChanged(12);
    GlobalEvents::NotifyOnClickHandCard(nullptr, true);
    GlobalEvents::NotifyOnClickGuideCard(nullptr, false);
    GlobalEvents::NotifyOnClickDeckCard(nullptr);
    GlobalEvents::NotifyOnSelectCharacter(nullptr, true);
    GlobalEvents::NotifyOnRemoveCharButtonChanged(true);
    GlobalEvents::NotifyOnEquipRemovedFromCharacter(nullptr);
    GlobalEvents::NotifyOnEquipAddedToCharacter(nullptr);
    GlobalEvents::NotifyOnEquipBeginDrag(nullptr);
    GlobalEvents::NotifyOnEquipClick(nullptr, true);
    GlobalEvents::NotifyOnCharDetailPopupShowChanged(true);
    GlobalEvents::NotifyOnHealthBarVisibilityChanged(false);
    GlobalEvents::NotifyOnGameStateChanged(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"zoom", "drag", "exp", "hand", "guide", "deck", "select", "remove",
                                                 "off", "on", "equipdrag", "equipclick", "popup", "bars", "state"}));
    // Listeners of one event never hear another.
    EXPECT_EQ(GlobalEvents::OnCardDropped.Count(), 0);

    // The handlers refer to the local `log`, so they must be gone before this function returns, or
    // a later notification would use a dead object.
    GlobalEvents::OnMapZoom.Remove(tokens[0]);
    GlobalEvents::OnMapDrag.Remove(tokens[1]);
    GlobalEvents::OnExpCountChanged.Remove(tokens[2]);
    GlobalEvents::OnClickHandCard.Remove(tokens[3]);
    GlobalEvents::OnClickGuideCard.Remove(tokens[4]);
    GlobalEvents::OnClickDeckCard.Remove(tokens[5]);
    GlobalEvents::OnSelectCharacter.Remove(tokens[6]);
    GlobalEvents::OnRemoveCharButtonChanged.Remove(tokens[7]);
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(tokens[8]);
    GlobalEvents::OnEquipAddedToCharacter.Remove(tokens[9]);
    GlobalEvents::OnEquipBeginDrag.Remove(tokens[10]);
    GlobalEvents::OnEquipClick.Remove(tokens[11]);
    GlobalEvents::OnCharDetailPopupShowChanged.Remove(tokens[12]);
    GlobalEvents::OnHealthBarVisibilityChanged.Remove(tokens[13]);
    GlobalEvents::OnGameStateChanged.Remove(tokens[14]);
}

TEST_F(GlobalEventsTest, DestroyedSceneListenerIsNeverCalled) {
    Engine::Log::SetEcho(false);
    Engine::TestApp app;
    Engine::Node* node = Engine::Node::CreateRoot("Spawner");
    StateSpy* spy = node->Add<StateSpy>();
    // The returned connection is not kept, so the test never removes this handler itself.
    GlobalEvents::OnGameStateChanged.Add(spy, &StateSpy::OnState);
    GlobalEvents::NotifyOnGameStateChanged(true);
    Engine::Destroy(node);
    app.Step();  // destruction completes at the frame's end
    // If the handler had survived its component, this would append "spy:stop".
    GlobalEvents::NotifyOnGameStateChanged(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spy:start"}));
    Engine::Log::SetEcho(true);
}

namespace {
// Removes its handler on destruction, as scene listeners must.
class CardListener : public Engine::Component {
    // Shows the pairing that keeps an event in step with a scene: whatever OnCreate adds,
    // OnDestroying removes with the same object and method.
    BF_COMPONENT(CardListener)
public:
    void OnCreate() override { GlobalEvents::OnCardDropped.Add(this, &CardListener::OnCard); }
    void OnDestroying() override { GlobalEvents::OnCardDropped.Remove(this, &CardListener::OnCard); }
    void OnCard(Items::Cards::Card*) { g_calls.push_back("listener"); }
};
// Forgets to remove it.
class LeakyListener : public Engine::Component {
    // The counterpart to CardListener: it registers in the same way but has no OnDestroying, so
    // its handler is still on the event when its scene is torn down.
    BF_COMPONENT(LeakyListener)
public:
    void OnCreate() override { GlobalEvents::OnCardDropped.Add(this, &LeakyListener::OnCard); }
    void OnCard(Items::Cards::Card*) { g_calls.push_back("leaky"); }
};
}  // namespace

TEST_F(GlobalEventsTest, ReloadedSceneListensExactlyOnce) {
    Engine::Log::SetEcho(false);
    Engine::TestApp app;
    // The builder runs again for each load, so a reload creates a new pair of components that
    // register themselves anew.
    Engine::Scenes::Register("BusReloadScene", [] {
        Engine::Node* n = Engine::Node::CreateRoot("Counters");
        n->Add<CardListener>();
        n->Add<LeakyListener>();
    });
    // Created before the first load, so the message logged when that scene is torn down is
    // captured.
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::Scenes::LoadNow("BusReloadScene"));
    app.Step();
    ASSERT_TRUE(Engine::Scenes::LoadNow("BusReloadScene"));  // restart
    app.Step();
    GlobalEvents::NotifyOnCardDropped(nullptr);
    // Both handlers run once, in the order the builder added them. A handler surviving from the
    // first scene would have added an extra entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"listener", "leaky"}));
    // The forgotten handler of the first scene was reported and dropped at its teardown.
    EXPECT_TRUE(log.Contains("GlobalEvents.OnCardDropped"));
    // Two is the new scene's pair alone. Had the leaky handler of the first scene stayed, the
    // count would be 3.
    EXPECT_EQ(GlobalEvents::OnCardDropped.Count(), 2);
    // Leaving the scene leaves the bus clean for whatever runs next.
    Engine::Scenes::Register("BusEmptyScene", [] {});
    // Loading an empty scene tears down the second pair and registers nothing in its place, which
    // takes the count from 2 to 0.
    ASSERT_TRUE(Engine::Scenes::LoadNow("BusEmptyScene"));
    app.Step();
    EXPECT_EQ(GlobalEvents::OnCardDropped.Count(), 0);
    Engine::Log::SetEcho(true);
}
