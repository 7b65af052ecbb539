// Widgets driven through the pointer: toggles and their set, sliders, dropdowns, scroll areas and
// the button's colour transition.
#include <gtest/gtest.h>

#include <vector>

#include "app/TestApp.h"
#include "input/Input.h"
#include "log/Log.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollArea.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui_fixture.h"

using namespace UiTest;

namespace {

struct WidgetTest : ::testing::Test {
    TestApp app;
    Canvas* canvas = nullptr;
    void SetUp() override { canvas = MakeCanvas(); }
    void Click(Vec2 p) {
        Input::InjectMouseMove(Screen(p));
        Input::InjectMouseButton(0, true);
        app.Step();
        Input::InjectMouseButton(0, false);
        app.Step();
    }
    void Drag(Vec2 from, Vec2 to, int steps = 4) {
        Input::InjectMouseMove(Screen(from));
        Input::InjectMouseButton(0, true);
        app.Step();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectMouseMove(Screen(Lerp(from, to, float(i) / steps)));
            app.Step();
        }
        Input::InjectMouseButton(0, false);
        app.Step();
    }
};

// A switch in the style of a settings toggle: reacts to its own changes in a subclass hook.
class Switch : public Toggle {
    BF_COMPONENT(Switch)
public:
    std::vector<bool> seen;

protected:
    void OnValueChanged(bool on) override { seen.push_back(on); }
};

template <class T>
T* MakeWidget(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Image* img = MakeImage(parent, name, pos, size);
    return img->GetNode().Add<T>();
}

}  // namespace

TEST_F(WidgetTest, ToggleSetKeepsOneOnInChildOrderAndReportsOnlyChanges) {
    Rectangle* setRect = MakeRect(&canvas->GetNode(), "Fps", {0, 0}, {600, 100});
    ToggleSet* set = setRect->GetNode().Add<ToggleSet>();
    std::vector<Toggle*> toggles;
    std::vector<std::pair<int, bool>> changes;
    const char* names[] = {"Toggle_FPS_low", "Toggle_FPS_high", "Toggle_FPS_max"};
    for (int i = 0; i < 3; ++i) {
        Toggle* t = MakeWidget<Toggle>(&setRect->GetNode(), names[i], {-200.0f + 200 * i, 0}, {150, 80});
        t->SetSet(set);
        t->OnChanged.Add([&changes, i](bool on) { changes.push_back({i, on}); });
        toggles.push_back(t);
    }
    app.Step();  // the set's Start turns the first member on when none is
    EXPECT_TRUE(toggles[0]->IsOn());
    EXPECT_EQ(set->ActiveToggle(), toggles[0]);
    changes.clear();

    Click({200, 0});
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
    EXPECT_EQ(set->ActiveToggle(), toggles[2]);
    changes.clear();

    Click({200, 0});  // clicking the one that is on keeps it on, silently
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(changes.empty());

    toggles[1]->SetOn(true);  // from code, like loading a stored setting
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
    changes.clear();
    toggles[1]->SetOn(true);
    toggles[0]->SetOnWithoutNotify(true);
    EXPECT_EQ(changes.size(), 0u + 1u);  // only the member turned off by the silent one reports
    EXPECT_EQ(changes[0], (std::pair<int, bool>{1, false}));

    // Outside a set a click flips the toggle both ways.
    Toggle* lone = MakeWidget<Toggle>(&canvas->GetNode(), "Lone", {0, -300}, {100, 100});
    Click({0, -300});
    EXPECT_TRUE(lone->IsOn());
    Click({0, -300});
    EXPECT_FALSE(lone->IsOn());

    // A subclass hears its changes before the listeners; silent sets stay silent.
    Switch* sw = MakeWidget<Switch>(&canvas->GetNode(), "Switch", {300, -300}, {100, 50});
    Click({300, -300});
    sw->SetOnWithoutNotify(false);
    sw->SetOn(true);
    EXPECT_EQ(sw->seen, (std::vector<bool>{true, true}));
}

TEST_F(WidgetTest, SliderReportsEveryNewValueAndTheEndOfADrag) {
    LogCapture log;
    Slider* s = MakeWidget<Slider>(&canvas->GetNode(), "Volume", {0, 0}, {400, 40});
    std::vector<float> values;
    int ended = 0;
    s->OnChanged.Add([&](float v) { values.push_back(v); });
    s->DragEnded.Add([&](float) { ++ended; });

    s->SetValue(0.5f);   // from code: still an event
    s->SetValue(0.5f);   // same value: none
    s->SetValue(7);      // clamped to max
    s->SetValue(NAN);    // refused
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    values.clear();

    // Press at 75 % jumps there; dragging to 25 % follows; letting go ends the drag once.
    Drag({100, 0}, {-100, 0});
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.front(), 0.75f, 1e-4f);
    EXPECT_NEAR(s->Value(), 0.25f, 1e-4f);
    EXPECT_EQ(ended, 1);

    // Range changes re-clamp; whole numbers round.
    s->SetRange(0, 10);
    s->SetWholeNumbers(true);
    s->SetValue(3.6f);
    EXPECT_EQ(s->Value(), 4);
    s->SetRange(5, 10);
    EXPECT_EQ(s->Value(), 5);
}

TEST_F(WidgetTest, DropdownOpensAListAndReportsTheChosenOption) {
    LogCapture log;
    Dropdown* d = MakeWidget<Dropdown>(&canvas->GetNode(), "Enemy", {0, 200}, {300, 60});
    std::vector<int> changes;
    d->OnChanged.Add([&](int i) { changes.push_back(i); });
    d->SetOptions({"剑士", "柴犬", "巨型柴犬"});
    EXPECT_EQ(d->Selected(), 0);
    changes.clear();

    Click({0, 200});
    ASSERT_TRUE(d->IsOpen());
    Node* option2 = d->OptionNode(2);
    ASSERT_NE(option2, nullptr);
    // Option 2 sits below the widget: padding 8, then two 64-high rows.
    const Vec2 at = option2->Position().xy() - Vec2{960, 540};
    Click({at.x, at.y - 32});
    EXPECT_FALSE(d->IsOpen());
    EXPECT_EQ(d->Selected(), 2);
    EXPECT_EQ(changes, (std::vector<int>{2}));

    // A click outside the open list closes it without a change.
    Click({0, 200});
    ASSERT_TRUE(d->IsOpen());
    Click({-800, -400});
    EXPECT_FALSE(d->IsOpen());
    EXPECT_EQ(changes.size(), 1u);

    d->SetSelected(5);
    d->SetSelected(-1);
    EXPECT_EQ(d->Selected(), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    d->SetOptions({"一"});  // shrinking the list moves the selection into range
    EXPECT_EQ(d->Selected(), 0);
    EXPECT_EQ(changes.back(), 0);
}

TEST_F(WidgetTest, ScrollAreaClampsDragsAndWheelToItsContent) {
    // Viewport 300 high over a 1000-high list of ten 100-high rows.
    Image* view = MakeImage(&canvas->GetNode(), "View", {0, 0}, {400, 300});
    ScrollArea* area = view->GetNode().Add<ScrollArea>();
    Rectangle* content = MakeRect(&view->GetNode(), "Content", {}, {400, 10});
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({.5f, 1});
    content->SetSize({0, 10});
    content->GetNode().Add<ListLayout>();
    content->GetNode().Add<ContentFit>()->SetFit(false, true);
    for (int i = 0; i < 10; ++i) MakeImage(&content->GetNode(), "Row", {}, {400, 100});
    area->SetContent(content);
    app.Step();
    ASSERT_NEAR(content->Height(), 1000, 1e-3f);
    EXPECT_EQ(area->MaxOffset(), (Vec2{0, 700}));

    struct Case {
        float dragY;
        float expectOffset;
    };
    // Dragging up scrolls down; far past either end stops at the end.
    const Case cases[] = {{200, 200}, {2000, 700}, {-150, 550}, {-5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragY);
        Drag({0, -100}, {0, -100 + c.dragY}, 6);
        EXPECT_NEAR(area->Offset().y, c.expectOffset, 1e-2f);
    }

    // The wheel scrolls too (0.1 per notch), clamped the same way.
    Input::InjectMouseMove(Screen({0, 0}));
    Input::InjectWheelNotches(-1);  // towards the user: down the list
    app.Step();
    EXPECT_GT(area->Offset().y, 0);
    Input::InjectWheelNotches(-100);
    app.Step();
    EXPECT_NEAR(area->Offset().y, 700, 1e-2f);

    // Content that shrinks pulls the offset back in range.
    for (size_t i = 9; i >= 4; --i) content->GetNode().ChildAt(i)->Activate(false);
    app.Run(2);
    EXPECT_NEAR(area->Offset().y, 100, 1e-2f);
    area->SetOffset({0, -50});
    EXPECT_NEAR(area->Offset().y, 0, 1e-2f);
}

TEST_F(WidgetTest, ButtonClicksAndTintsOverUnscaledTime) {
    Button* b = MakeWidget<Button>(&canvas->GetNode(), "Start", {0, 0}, {300, 100});
    ColorTint tint;
    tint.pressed = {0.5f, 0.5f, 0.5f, 1};
    tint.disabled = {0.5f, 0.5f, 0.5f, 0.8f};
    tint.fadeDuration = 0.1f;
    b->SetTint(tint);
    int clicks = 0;
    b->OnClick.Add([&] { ++clicks; });
    Time::SetScale(0);  // paused game: the fade still runs
    app.Step();

    Input::InjectMouseMove(Screen({0, 0}));
    Input::InjectMouseButton(0, true);
    app.Step();
    app.RunFor(0.2);
    const Color pressed = b->GetNode().Find<Graphic>()->Tint();
    EXPECT_NEAR(pressed.r, 0.5f, 1e-3f);
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_EQ(clicks, 1);

    b->SetInteractive(false);
    app.RunFor(0.2);
    EXPECT_NEAR(b->GetNode().Find<Graphic>()->Tint().a, 0.8f, 1e-3f);
    Input::InjectMouseButton(0, true);
    app.Step();
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_EQ(clicks, 1);

    // No transition: the graphic is left untinted.
    b->SetTransition(Transition::None);
    EXPECT_EQ(b->GetNode().Find<Graphic>()->Tint(), Color::White());
}

TEST_F(WidgetTest, ScrollAreaInertiaGlidesOnAfterReleaseAndStopsAtTheEnd) {
    Image* view = MakeImage(&canvas->GetNode(), "View", {0, 0}, {400, 300});
    ScrollArea* area = view->GetNode().Add<ScrollArea>();
    area->SetInertia(true, 0.2f);
    Rectangle* content = MakeRect(&view->GetNode(), "Content", {}, {400, 3000});
    content->SetAnchors({.5f, 1}, {.5f, 1});
    content->SetPivot({.5f, 1});
    area->SetContent(content);
    app.Step();
    // A quick flick upwards: 60 px per frame.
    Drag({0, -100}, {0, 140}, 4);
    const float atRelease = area->Offset().y;
    EXPECT_GT(area->Velocity().y, 0);
    app.Run(10);
    const float later = area->Offset().y;
    EXPECT_GT(later, atRelease + 20);  // still moving after the pointer let go
    app.RunFor(5);
    EXPECT_EQ(area->Velocity().y, 0);  // slowed to a stop
    const float stopped = area->Offset().y;
    app.Run(5);
    EXPECT_EQ(area->Offset().y, stopped);

    // Without inertia the content stops with the pointer.
    area->SetInertia(false);
    Drag({0, -100}, {0, 140}, 4);
    const float held = area->Offset().y;
    app.Run(10);
    EXPECT_EQ(area->Offset().y, held);
}

TEST_F(WidgetTest, AnOpenDropdownListGoesAwayWithItsWidget) {
    Dropdown* d = MakeWidget<Dropdown>(&canvas->GetNode(), "Choice", {0, 0}, {300, 60});
    d->SetOptions({"一", "二"});
    d->Open();
    ASSERT_TRUE(d->IsOpen());
    Handle<Node> list(d->OptionNode(0)->Parent());
    d->GetNode().Activate(false);
    app.Step();
    EXPECT_FALSE(list);
    d->GetNode().Activate(true);
    d->Open();
    Handle<Node> again(d->OptionNode(0)->Parent());
    Destroy(&d->GetNode());
    app.Step();
    EXPECT_FALSE(again);
}
