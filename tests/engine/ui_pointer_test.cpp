// Pointer hit order and dispatch: press targets, drags, clicks, hover chains and the switches that
// hide receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "physics/Collider.h"
#include "time/Time.h"
#include "ui/ClipRect.h"
#include "ui/Gestures.h"
#include "ui/Group.h"
#include "ui/Pointer.h"
#include "ui_fixture.h"

using namespace UiTest;

namespace {

std::vector<std::string> g_events;

// Logs "node:Kind" for every kind it takes.
class Recorder : public Component, public PointerReceiver {
    BF_COMPONENT(Recorder)
public:
    explicit Recorder(uint32_t kinds = ~0u) : kinds(kinds) {}
    uint32_t kinds;
    bool accepts = true;
    uint32_t PointerKinds() const override { return kinds; }
    bool AcceptsPointer() const override { return accepts; }
    void OnPointer(const PointerEvent& e) override {
        g_events.push_back(GetNode().Name() + ":" + PointerKindName(e.kind));
        last = e;
    }
    PointerEvent last;
};

std::vector<std::string> Take() {
    auto v = g_events;
    g_events.clear();
    return v;
}

using Strings = std::vector<std::string>;

struct PointerTest : ::testing::Test {
    TestApp app;
    Canvas* canvas = nullptr;
    void SetUp() override {
        g_events.clear();
        canvas = MakeCanvas();
    }
    // Canvas-local coordinates (scale 1, centred).
    void MouseTo(Vec2 p) {
        Input::InjectMouseMove(Screen(p));
        app.Step();
    }
    void MouseDown(Vec2 p) {
        Input::InjectMouseMove(Screen(p));
        Input::InjectMouseButton(0, true);
        app.Step();
    }
    void MouseUp(Vec2 p) {
        Input::InjectMouseMove(Screen(p));
        Input::InjectMouseButton(0, false);
        app.Step();
    }
    Node* TopAt(Vec2 p) {
        std::vector<Hit> hits;
        Pointer::HitAll(Screen(p), hits);
        return hits.empty() ? nullptr : hits.front().node;
    }
};

}  // namespace

TEST_F(PointerTest, HitsComeNearestFirstAcrossCanvasesAndDrawOrder) {
    Image* back = MakeImage(&canvas->GetNode(), "Back", {0, 0}, {400, 400});
    Image* child = MakeImage(&back->GetNode(), "Child", {0, 0}, {100, 100});
    Image* sibling = MakeImage(&canvas->GetNode(), "Sibling", {50, 0}, {100, 100});
    Canvas* top = MakeCanvas("Top", 5);
    Image* popup = MakeImage(&top->GetNode(), "Popup", {0, 0}, {60, 60});
    (void)child;
    (void)sibling;

    std::vector<Hit> hits;
    Pointer::HitAll(Screen({20, 0}), hits);
    Strings names;
    for (const Hit& h : hits) names.push_back(h.node->Name());
    // Higher sort order first; then later siblings before earlier ones, children before parents.
    EXPECT_EQ(names, (Strings{"Popup", "Sibling", "Child", "Back"}));
    EXPECT_TRUE(hits.front().fromInterface);
    EXPECT_EQ(hits.front().canvas, top);

    // The buffer is reused: a second call leaves exactly the new hits.
    Pointer::HitAll(Screen({-150, 0}), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].node, &back->GetNode());

    // Receivers drop out when they cannot take hits; alpha never matters.
    popup->SetAlpha(0);
    EXPECT_EQ(TopAt({20, 0}), &popup->GetNode());
    popup->SetPointerTarget(false);
    EXPECT_EQ(TopAt({20, 0}), &sibling->GetNode());
    sibling->GetNode().Activate(false);
    EXPECT_EQ(TopAt({20, 0}), &child->GetNode());
    child->Rect()->SetSize({0, 100});  // zero size
    EXPECT_EQ(TopAt({20, 0}), &back->GetNode());
    // A graphic scaled to nothing (a button hidden by its scale) covers nothing, far away or not:
    // its inverse transform used to map every point onto its pivot, so it took every hit.
    Image* shrunk = MakeImage(&canvas->GetNode(), "Shrunk", {-300, 150}, {100, 100});
    shrunk->GetNode().SetLocalScale({0, 0, 1});
    EXPECT_EQ(TopAt({20, 0}), &back->GetNode());
    EXPECT_EQ(TopAt({-300, 150}), nullptr);
    shrunk->GetNode().SetLocalScale({1, 1, 1});
    EXPECT_EQ(TopAt({-300, 150}), &shrunk->GetNode());
    shrunk->GetNode().Activate(false);
    top->SetSortOrder(-1);
    popup->SetPointerTarget(true);
    EXPECT_EQ(TopAt({20, 0}), &back->GetNode());  // now below the first canvas
}

TEST_F(PointerTest, ClickNeedsReleaseOverThePressTargetAndNoDrag) {
    Image* a = MakeImage(&canvas->GetNode(), "A", {-200, 0}, {100, 100});
    Image* b = MakeImage(&canvas->GetNode(), "B", {200, 0}, {100, 100});
    a->GetNode().Add<Recorder>(kPointerPressKinds);
    b->GetNode().Add<Recorder>(kPointerPressKinds);

    MouseDown({-200, 0});
    MouseUp({-195, 5});
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"}));

    // Released over another receiver: the up still goes to the press target, nobody clicks.
    MouseDown({-200, 0});
    MouseUp({200, 0});
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up"}));
}

TEST_F(PointerTest, DragPastTheThresholdGoesToTheDragHandlerAndSuppressesTheClick) {
    // A list that scrolls by drag, holding a button that clicks: the drag handler is an ancestor.
    Image* list = MakeImage(&canvas->GetNode(), "List", {0, 0}, {600, 300});
    Image* item = MakeImage(&list->GetNode(), "Item", {0, 0}, {100, 100});
    Recorder* listRec = list->GetNode().Add<Recorder>(kPointerDragKinds);
    item->GetNode().Add<Recorder>(kPointerPressKinds);

    struct Case {
        float travel;
        Strings expect;
    };
    const Case cases[] = {
        {5, {"Item:Down", "Item:Up", "Item:Click"}},
        {10, {"Item:Down", "Item:Up", "Item:Click"}},  // not past the threshold
        {30, {"Item:Down", "List:DragBegin", "List:Drag", "List:Drag", "Item:Up", "List:DragEnd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        MouseDown({0, 0});
        MouseTo({c.travel * 0.5f, 0});
        MouseTo({c.travel, 0});
        MouseUp({c.travel, 0});
        Strings got = Take();
        // Moves below the threshold produce nothing; keep the drag frames in the comparison.
        EXPECT_EQ(got, c.expect);
    }
    // Drag events carry the press position and the movement.
    EXPECT_EQ(listRec->last.pressPosition, Screen({0, 0}));
    EXPECT_EQ(listRec->last.kind, PointerKind::DragEnd);

    // The drag stays with its target even when the pointer leaves it.
    MouseDown({0, 0});
    MouseTo({40, 0});
    MouseTo({900, 500});
    MouseUp({900, 500});
    EXPECT_EQ(Take(), (Strings{"Item:Down", "List:DragBegin", "List:Drag", "List:Drag", "Item:Up", "List:DragEnd"}));
}

TEST_F(PointerTest, HandlersAreSearchedUpTheTreeAndEachNodeOfTheChainGetsEnterAndExit) {
    Image* panel = MakeImage(&canvas->GetNode(), "Panel", {0, 0}, {600, 300});
    Image* a = MakeImage(&panel->GetNode(), "A", {-100, 0}, {100, 100});
    Image* b = MakeImage(&panel->GetNode(), "B", {100, 0}, {100, 100});
    Image* deco = MakeImage(&b->GetNode(), "Deco", {0, 0}, {20, 20});  // no handler of its own
    const uint32_t hover = PointerBit(PointerKind::Enter) | PointerBit(PointerKind::Exit);
    panel->GetNode().Add<Recorder>(hover);
    a->GetNode().Add<Recorder>(hover);
    b->GetNode().Add<Recorder>(hover | kPointerPressKinds);
    (void)deco;

    MouseTo({-100, 0});
    EXPECT_EQ(Take(), (Strings{"Panel:Enter", "A:Enter"}));
    MouseTo({100, 0});  // over Deco, inside B
    EXPECT_EQ(Take(), (Strings{"A:Exit", "B:Enter"}));
    MouseDown({100, 0});
    MouseUp({100, 0});
    EXPECT_EQ(Take(), (Strings{"B:Down", "B:Up", "B:Click"}));
    MouseTo({800, 0});
    EXPECT_EQ(Take(), (Strings{"B:Exit", "Panel:Exit"}));
    EXPECT_EQ(Pointer::Hovered(Pointer::kMouseId), nullptr);
}

TEST_F(PointerTest, GroupsAndClipsDecideWhatTakesHits) {
    Image* under = MakeImage(&canvas->GetNode(), "Under", {0, 0}, {800, 800});
    Image* panel = MakeImage(&canvas->GetNode(), "Panel", {0, 0}, {400, 400});
    Image* button = MakeImage(&panel->GetNode(), "Button", {0, 0}, {100, 100});
    under->GetNode().Add<Recorder>(kPointerPressKinds);
    button->GetNode().Add<Recorder>(kPointerPressKinds);
    Group* group = panel->GetNode().Add<Group>();

    struct Case {
        const char* what;
        bool blocks, interactive;
        Strings expect;
    };
    const Case cases[] = {
        {"shown", true, true, {"Button:Down", "Button:Up", "Button:Click"}},
        {"blocking but not interactive: the press stops here and nothing reacts", true, false, {}},
        {"hidden: pointers fall through", false, false, {"Under:Down", "Under:Up", "Under:Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group->SetBlocksPointer(c.blocks);
        group->SetInteractive(c.interactive);
        MouseDown({0, 0});
        MouseUp({0, 0});
        EXPECT_EQ(Take(), c.expect);
    }

    // A clip cuts its subtree: the part of the button outside it takes no hits.
    group->SetBlocksPointer(true);
    group->SetInteractive(true);
    button->Rect()->SetSize({600, 100});
    ClipRect* clip = panel->GetNode().Add<ClipRect>();
    EXPECT_EQ(TopAt({250, 0}), &under->GetNode());
    EXPECT_EQ(TopAt({150, 0}), &button->GetNode());
    clip->SetInsets({0, 0, 100, 0});  // right side shrinks to x = 100
    EXPECT_EQ(TopAt({150, 0}), &under->GetNode());
    // Nested clips intersect.
    Image* inner = MakeImage(&button->GetNode(), "Inner", {0, 0}, {600, 60});
    inner->GetNode().Add<ClipRect>()->SetInsets({200, 0, 0, 0});  // inner clips to x -100..300
    EXPECT_EQ(TopAt({50, 0}), &inner->GetNode());
    EXPECT_EQ(TopAt({150, 0}), &under->GetNode());    // inside inner's clip, outside the panel's
    EXPECT_EQ(TopAt({-150, 0}), &button->GetNode());  // inside the panel's, outside inner's
}

TEST_F(PointerTest, NonInteractiveReceiversIgnorePointersButStillBlockHits) {
    Image* under = MakeImage(&canvas->GetNode(), "Under", {0, 0}, {800, 800});
    Image* b = MakeImage(&canvas->GetNode(), "B", {0, 0}, {100, 100});
    under->GetNode().Add<Recorder>(kPointerPressKinds);
    Recorder* rec = b->GetNode().Add<Recorder>(kPointerPressKinds);
    rec->accepts = false;
    MouseDown({0, 0});
    MouseUp({0, 0});
    EXPECT_TRUE(Take().empty());
}

TEST_F(PointerTest, MouseAndEachTouchAreSeparatePointers) {
    Image* a = MakeImage(&canvas->GetNode(), "A", {-200, 0}, {100, 100});
    Image* b = MakeImage(&canvas->GetNode(), "B", {200, 0}, {100, 100});
    const uint32_t kinds = kPointerPressKinds | PointerBit(PointerKind::Enter) | PointerBit(PointerKind::Exit);
    Recorder* ra = a->GetNode().Add<Recorder>(kinds);
    b->GetNode().Add<Recorder>(kinds);

    Input::InjectMouseMove(Screen({800, 400}));
    Input::InjectTouchDown(3, Screen({-200, 0}));
    app.Step();
    // Touches hover only while down: the press brings the enter.
    EXPECT_EQ(Take(), (Strings{"A:Enter", "A:Down"}));
    EXPECT_EQ(ra->last.pointerId, 3);
    Input::InjectTouchDown(4, Screen({200, 0}));
    app.Step();
    EXPECT_EQ(Take(), (Strings{"B:Enter", "B:Down"}));
    Input::InjectTouchUp(3, Screen({-200, 0}));
    app.Step();
    EXPECT_EQ(Take(), (Strings{"A:Up", "A:Click", "A:Exit"}));
    // A canceled touch ends its press without a click.
    Input::InjectTouchCancel(4);
    app.Step();
    EXPECT_EQ(Take(), (Strings{"B:Up", "B:Exit"}));
}

TEST_F(PointerTest, DestroyingThePressTargetDropsItsEvents) {
    Image* a = MakeImage(&canvas->GetNode(), "A", {0, 0}, {100, 100});
    a->GetNode().Add<Recorder>(kPointerPressKinds);
    MouseDown({0, 0});
    Take();
    Destroy(&a->GetNode());
    app.Step();
    MouseUp({0, 0});
    EXPECT_TRUE(Take().empty());
}

TEST_F(PointerTest, TwoFingerPinchAndWheelAreReadable) {
    Input::InjectTouchDown(0, {100, 100});
    Input::InjectTouchDown(1, {300, 100});
    app.Step();
    EXPECT_TRUE(Gestures::IsPinching());
    EXPECT_FLOAT_EQ(Gestures::PinchDelta(), 0);
    Input::InjectTouchMove(1, {400, 100});
    app.Step();
    EXPECT_FLOAT_EQ(Gestures::PinchDelta(), 100);
    EXPECT_FLOAT_EQ(Gestures::PinchRatio(), 1.5f);
    EXPECT_EQ(Gestures::PinchCentre(), (Vec2{250, 100}));
    Input::InjectTouchUp(1, {400, 100});
    app.Step();
    EXPECT_FALSE(Gestures::IsPinching());
    Input::InjectWheelNotches(2);
    app.Step();
    EXPECT_NEAR(Gestures::Wheel(), 0.2f, 1e-6f);
}

TEST_F(PointerTest, InterfaceHitsComeBeforeWorldCanvasesAndThenCollidersInZOrder) {
    Camera* cam = Camera::CreateMain();
    cam->size = 5.4f;  // 100 px per world unit at 1080 px
    auto collider = [](const char* name, float z) {
        Node* n = Node::CreateRoot(name);
        n->SetPosition({0, 0, z});
        n->Add<Collider>(Collider::Circle{1.0f, {}});
        return n;
    };
    Node* click = collider("ClickBox", -1);
    Node* cell = collider("Cell", -5);
    Node* sameZ = collider("SameZLater", -1);
    Node* off = collider("Disabled", -9);
    off->Find<Collider>()->SetEnabled(false);

    // A world-space canvas in front of the board, and one further back.
    auto worldCanvas = [](const char* name, float z) {
        Node* n = Node::CreateRoot(name);
        Canvas* c = n->Add<Canvas>();
        c->SetMode(CanvasMode::World);
        c->SetWorldSize({2, 2});
        n->SetPosition({0, 0, z});
        MakeImage(n, std::string(name) + "Image", {0, 0}, {1, 1});
        return c;
    };
    worldCanvas("Far", 3);
    worldCanvas("Near", -2);
    Image* ui = MakeImage(&canvas->GetNode(), "Ui", {0, 0}, {50, 50});

    std::vector<Hit> hits;
    Pointer::HitAll({960, 540}, hits);
    Strings names;
    for (const Hit& h : hits) names.push_back(h.node->Name());
    EXPECT_EQ(names, (Strings{"Ui", "NearImage", "FarImage", "Cell", "ClickBox", "SameZLater"}));
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_TRUE(hits[1].fromInterface);
    EXPECT_FALSE(hits[3].fromInterface);
    EXPECT_EQ(hits[3].canvas, nullptr);
    EXPECT_NEAR(hits[3].worldPoint.z, -5, 1e-5f);

    // With the interface out of the way, a collider's handler gets the click.
    ui->SetPointerTarget(false);
    for (const char* n : {"Near", "Far"}) FindNode(n)->Activate(false);
    cell->Add<Recorder>(kPointerPressKinds);
    click->Add<Recorder>(kPointerPressKinds);
    MouseDown({0, 0});
    MouseUp({0, 0});
    EXPECT_EQ(Take(), (Strings{"Cell:Down", "Cell:Up", "Cell:Click"}));
    (void)sameZ;
}

TEST_F(PointerTest, UpdateSeesTheClickOfTheSameFrame) {
    // Clicks are dispatched before Update, so a component polling in Update sees them at once.
    struct Poller : Component, PointerReceiver {
        BF_COMPONENT(Poller)
    public:
        bool clicked = false;
        uint64_t clickFrame = 0, seenFrame = 0;
        uint32_t PointerKinds() const override { return PointerBit(PointerKind::Click); }
        void OnPointer(const PointerEvent&) override { clicked = true; clickFrame = Time::Frame(); }
        void Update() override {
            if (clicked && !seenFrame) seenFrame = Time::Frame();
        }
    };
    Image* a = MakeImage(&canvas->GetNode(), "A", {0, 0}, {100, 100});
    Poller* p = a->GetNode().Add<Poller>();
    MouseDown({0, 0});
    MouseUp({0, 0});
    ASSERT_TRUE(p->clicked);
    EXPECT_EQ(p->seenFrame, p->clickFrame);
}

TEST_F(PointerTest, TouchEmulationClicksOnceNotTwice) {
    Image* a = MakeImage(&canvas->GetNode(), "A", {0, 0}, {100, 100});
    Recorder* rec = a->GetNode().Add<Recorder>(kPointerPressKinds);
    Input::SetTouchEmulation(true);
    MouseDown({0, 0});
    MouseUp({0, 0});
    Input::SetTouchEmulation(false);
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"}));
    EXPECT_NE(rec->last.pointerId, Pointer::kMouseId);  // it came as the emulated finger
}

TEST_F(PointerTest, ReleaseAndNextPressWithinOneSnapshotKeepTheirOrder) {
    // Slow frames: a quick tap, or the end of one click and the start of the next, can fall
    // between the same two snapshots.
    Image* a = MakeImage(&canvas->GetNode(), "A", {-200, 0}, {100, 100});
    Image* b = MakeImage(&canvas->GetNode(), "B", {200, 0}, {100, 100});
    a->GetNode().Add<Recorder>(kPointerPressKinds);
    b->GetNode().Add<Recorder>(kPointerPressKinds);

    Input::InjectMouseMove(Screen({-200, 0}));
    Input::InjectMouseButton(0, true);
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"}));

    MouseDown({-200, 0});
    Input::InjectMouseButton(0, false);
    Input::InjectMouseMove(Screen({200, 0}));
    Input::InjectMouseButton(0, true);
    app.Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click", "B:Down"}));
    MouseUp({200, 0});
    EXPECT_EQ(Take(), (Strings{"B:Up", "B:Click"}));
}

#if !defined(__SANITIZE_ADDRESS__)
long CountedAllocations();  // events_alloc_counter.cpp

TEST_F(PointerTest, WarmHitTestsMakeNoAllocation) {
    Camera::CreateMain();
    Image* panel = MakeImage(&canvas->GetNode(), "Panel", {0, 0}, {600, 300});
    panel->GetNode().Add<ClipRect>();
    for (int i = 0; i < 20; ++i)
        MakeImage(&panel->GetNode(), "Item", {-250.0f + 25 * i, 0}, {20, 20})->GetNode().Add<Recorder>(~0u);
    Node* box = Node::CreateRoot("Box");
    box->Add<Collider>(Collider::Circle{2.0f, {}});
    std::vector<Hit> hits;
    // Warm up: buffers grow to their working size once.
    for (int i = 0; i < 3; ++i) {
        Pointer::HitAll(Screen({0, 0}), hits);
        MouseTo({float(i * 25), 0});
    }
    Take();
    const long before = CountedAllocations();
    for (int i = 0; i < 50; ++i) Pointer::HitAll(Screen({-250.0f + 10 * i, 0}), hits);
    EXPECT_EQ(CountedAllocations() - before, 0);
}
#endif

TEST_F(PointerTest, AReceiverThatStopsAcceptingMidwayStillGetsTheEndings) {
    // A drag source disabled during its drag (another finger changed the mode) must still hear
    // the drag end so it can clean up; it gets no click and nothing new starts on it.
    Image* a = MakeImage(&canvas->GetNode(), "A", {0, 0}, {100, 100});
    Recorder* rec = a->GetNode().Add<Recorder>(kPointerPressKinds | kPointerDragKinds |
                                               PointerBit(PointerKind::Enter) | PointerBit(PointerKind::Exit));
    MouseDown({0, 0});
    MouseTo({30, 0});
    rec->accepts = false;
    MouseTo({45, 0});
    MouseUp({45, 0});
    MouseTo({800, 0});
    EXPECT_EQ(Take(), (Strings{"A:Enter", "A:Down", "A:DragBegin", "A:Drag", "A:Up", "A:DragEnd", "A:Exit"}));
    MouseDown({0, 0});
    MouseUp({0, 0});
    EXPECT_TRUE(Take().empty());
}
