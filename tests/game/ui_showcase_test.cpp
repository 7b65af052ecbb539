// The showcase scene builds without errors and its widgets answer the mouse.
#include <gtest/gtest.h>

#include "Showcase/UiShowcase.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "input/Input.h"
#include "log/Log.h"
#include "ui/Dropdown.h"
#include "ui/Pointer.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"

using namespace Engine;

namespace {
// A missing node fails the check with its name and yields the origin, so the test goes on instead
// of dereferencing null.
Vec2 CentreOf(const char* name) {
    Node* n = FindNode(name);
    EXPECT_NE(n, nullptr) << name;
    return n ? n->Position().xy() : Vec2{};
}
// Press and release fall in separate frames, so the widgets see the button held for one step
// before it comes up.
void Click(TestApp& app, Vec2 p) {
    Input::InjectMouseMove(p);
    Input::InjectMouseButton(0, true);
    app.Step();
    Input::InjectMouseButton(0, false);
    app.Step();
}
}  // namespace

TEST(UiShowcaseTest, BuildsCleanlyAndItsWidgetsWorkWithTheMouse) {
    TestApp app;
    // Created before Build, so that errors raised while the scene is made are counted too.
    LogCapture log;
    Showcase::UiShowcase::Build();
    app.Run(3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    Click(app, CentreOf("StartButton") + Vec2{-150, 0});
    EXPECT_TRUE(log.Contains("UiShowcase: button clicked"));

    // The frame-rate chips form a set: choosing 144 turns 60 off.
    auto* t60 = FindNode("Toggle_60")->Find<Ui::Toggle>();
    auto* t144 = FindNode("Toggle_144")->Find<Ui::Toggle>();
    ASSERT_TRUE(t60->IsOn());
    Click(app, CentreOf("Toggle_144"));
    EXPECT_TRUE(t144->IsOn());
    EXPECT_FALSE(t60->IsOn());

    auto* volume = FindNode("Volume")->Find<Ui::Slider>();
    // The centre lies 130 from the left end, so 65 to the left of it is 65 / 260 = 0.25 of the
    // track.
    Click(app, CentreOf("Volume") + Vec2{-65, 0});  // a quarter of the 260 wide track
    EXPECT_NEAR(volume->Value(), 0.25f, 0.01f);

    auto* dropdown = FindNode("EnemyDropdown")->Find<Ui::Dropdown>();
    Click(app, CentreOf("EnemyDropdown"));
    ASSERT_TRUE(dropdown->IsOpen());
    Node* second = dropdown->OptionNode(1);
    ASSERT_NE(second, nullptr);
    Click(app, second->Position().xy() + Vec2{0, -30});
    EXPECT_EQ(dropdown->Selected(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
