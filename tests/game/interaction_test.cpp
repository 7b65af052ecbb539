/*
 * Checks a call throttle that counts with the caller's own counter, and click detection that has
 * to work for touch and mouse alike. The click test feeds input by injecting an event, running a
 * frame with app.Step() and then querying Interaction, so each result depends on that order. The
 * platform family is switched halfway and put back at the end.
 */
#include <gtest/gtest.h>

#include "Core/Interaction.h"
#include "Core/ToolKits/Timer.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "input/Platform.h"

using Core::Interaction;
using Core::ToolKits::Timer;

// An interval of n skips n calls and returns true on the next. Interval 3 gives calls 4, 8 and 12,
// interval 10 gives only 11 within twelve calls, and 0 fires every time.
TEST(FrameThrottle, FiresOnEveryIntervalPlusOneCall) {
    struct Row { int interval; std::vector<int> firing; };  // 1-based calls that return true in 12
    for (const Row& r : {Row{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, Row{3, {4, 8, 12}}, Row{10, {11}}}) {
        int counter = 0;
        std::vector<int> fired;
        for (int call = 1; call <= 12; ++call)
            if (Timer::IsActionFrame(counter, r.interval)) fired.push_back(call);
        EXPECT_EQ(fired, r.firing) << "interval " << r.interval;
    }
}

TEST(Click, PhoneTakesTheFirstEndedTouchDesktopTheReleasedButton) {
    Engine::TestApp app;
    Engine::Platform::SetFamily(Engine::PlatformFamily::Android);
    EXPECT_TRUE(Interaction::IsMobilePlatform());
    EXPECT_FALSE(Interaction::IsDesktopPlatform());
    Engine::Input::InjectTouchDown(1, {100, 100});
    Engine::Input::InjectTouchDown(2, {300, 200});
    app.Step();
    // The nonzero start shows that a failed query overwrites pos with (0, 0).
    Engine::Vec2 pos{9, 9};
    EXPECT_FALSE(Interaction::IsClick(pos));
    EXPECT_EQ(pos, (Engine::Vec2{0, 0}));
    // Finger 1 stays down, so the ended touch must be found whatever its place among the touches.
    // The position reported is where the finger lifted, not (300, 200) where it landed.
    Engine::Input::InjectTouchUp(2, {310, 205});
    app.Step();
    EXPECT_TRUE(Interaction::IsClick(pos));
    EXPECT_EQ(pos, (Engine::Vec2{310, 205}));
    app.Step();
    EXPECT_FALSE(Interaction::IsClick(pos));  // ended shows for one frame only

    Engine::Platform::SetFamily(Engine::PlatformFamily::Linux);
    EXPECT_TRUE(Interaction::IsDesktopPlatform());
    Engine::Input::InjectMouseMove({40, 50});
    Engine::Input::InjectMouseButton(0, true);
    app.Step();
    EXPECT_FALSE(Interaction::IsClick(pos));
    Engine::Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_TRUE(Interaction::IsClick(pos));
    EXPECT_EQ(pos, (Engine::Vec2{40, 50}));

    // A phone's browser reports the desktop family it runs on: a lifted finger is a tap there too.
    Engine::Input::InjectTouchDown(4, {500, 60});
    app.Step();
    EXPECT_FALSE(Interaction::IsClick(pos));
    Engine::Input::InjectTouchUp(4, {502, 61});
    app.Step();
    EXPECT_TRUE(Interaction::IsClick(pos));
    EXPECT_EQ(pos, (Engine::Vec2{502, 61}));
    // The family is set through a static call, so it is restored here for the tests that run
    // afterwards.
    Engine::Platform::Reset();
}
