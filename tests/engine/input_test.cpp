// Input snapshot: touch phases, mouse buttons, wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "input/Input.h"
#include "input/Platform.h"

using namespace Engine;

namespace {
std::string Phases() {
    std::string s;
    for (const Touch& t : Input::TouchList()) {
        if (!s.empty()) s += ' ';
        s += std::to_string(t.id);
        switch (t.phase) {
            case TouchPhase::Began: s += "B"; break;
            case TouchPhase::Moved: s += "M"; break;
            case TouchPhase::Stationary: s += "S"; break;
            case TouchPhase::Ended: s += "E"; break;
            case TouchPhase::Canceled: s += "C"; break;
        }
    }
    return s;
}
}  // namespace

TEST(InputTest, TouchPhasesFrameByFrame) {
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}, .hasTouch = true});
    EXPECT_TRUE(Platform::HasTouch());
    struct FrameInput {
        std::function<void()> feed;
        std::string expected;
    };
    // Each row is one frame: what arrives before it, and what the snapshot then shows.
    std::vector<FrameInput> frames = {
        {[] { Input::InjectTouchDown(5, {100, 100}); }, "5B"},
        {[] {}, "5S"},
        {[] {
             Input::InjectTouchMove(5, {110, 100});
             Input::InjectTouchDown(2, {500, 500});
         },
         "5M 2B"},
        {[] { Input::InjectTouchMove(5, {110, 100}); }, "5S 2S"},  // a move to the same spot
        {[] { Input::InjectTouchUp(5, {120, 100}); }, "5E 2S"},
        {[] {}, "2S"},  // Ended is shown exactly once
        {[] {
             Input::InjectTouchDown(7, {1, 1});
             Input::InjectTouchUp(7, {1, 1});  // a tap shorter than a frame
             Input::InjectTouchCancel(2);
         },
         "2C 7B"},
        {[] { Input::InjectTouchMove(99, {3, 3}); }, "7E"},  // unknown ids are ignored
        {[] {}, ""},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frames[i].feed();
        app.Step();
        EXPECT_EQ(Phases(), frames[i].expected);
    }
}

TEST(InputTest, TouchPositionsAndDeltas) {
    TestApp app;
    Input::InjectTouchDown(1, {10, 20});
    app.Step();
    Input::InjectTouchMove(1, {15, 18});
    Input::InjectTouchMove(1, {30, 40});
    app.Step();
    ASSERT_NE(Input::FindTouch(1), nullptr);
    EXPECT_EQ(Input::FindTouch(1)->position, (Vec2{30, 40}));
    EXPECT_EQ(Input::FindTouch(1)->deltaPosition, (Vec2{20, 20}));
    EXPECT_EQ(Input::FindTouch(2), nullptr);
}

TEST(InputTest, MouseButtonsAndWheel) {
    TestApp app;
    Input::InjectMouseMove({300, 200});
    Input::InjectMouseButton(0, true);
    Input::InjectWheelNotches(2);
    app.Step();
    EXPECT_TRUE(Input::ButtonPressed(0));
    EXPECT_TRUE(Input::ButtonHeld(0));
    EXPECT_FALSE(Input::ButtonReleased(0));
    EXPECT_FLOAT_EQ(Input::Wheel(), 0.2f);
    EXPECT_EQ(Input::MousePos(), (Vec2{300, 200}));
    app.Step();
    EXPECT_FALSE(Input::ButtonPressed(0));
    EXPECT_TRUE(Input::ButtonHeld(0));
    EXPECT_EQ(Input::Wheel(), 0.0f) << "the wheel is per frame";
    Input::InjectMouseButton(0, false);
    Input::InjectWheelNotches(-0.35f);  // trackpads scroll in fractions
    app.Step();
    EXPECT_TRUE(Input::ButtonReleased(0));
    EXPECT_FALSE(Input::ButtonHeld(0));
    EXPECT_FLOAT_EQ(Input::Wheel(), -0.035f);
    // A click inside one frame is both pressed and released, and not held.
    Input::InjectMouseButton(1, true);
    Input::InjectMouseButton(1, false);
    app.Step();
    EXPECT_TRUE(Input::ButtonPressed(1));
    EXPECT_TRUE(Input::ButtonReleased(1));
    EXPECT_FALSE(Input::ButtonHeld(1));
    EXPECT_FALSE(Input::ButtonPressed(7));
}

TEST(InputTest, AKeyPressShowsForOneFrameAndAHeldKeyDoesNotPressAgain) {
    TestApp app;
    Input::InjectKey(Key::Escape, true);
    app.Step();
    EXPECT_TRUE(Input::KeyPressed(Key::Escape));
    EXPECT_TRUE(Input::KeyHeld(Key::Escape));
    Input::InjectKey(Key::Escape, true);  // a second down while held is no new press
    app.Step();
    EXPECT_FALSE(Input::KeyPressed(Key::Escape));
    EXPECT_TRUE(Input::KeyHeld(Key::Escape));
    Input::InjectKey(Key::Escape, false);
    app.Step();
    EXPECT_FALSE(Input::KeyHeld(Key::Escape));
    // Down and up inside one frame still counts as one press.
    Input::InjectKey(Key::Escape, true);
    Input::InjectKey(Key::Escape, false);
    app.Step();
    EXPECT_TRUE(Input::KeyPressed(Key::Escape));
    EXPECT_FALSE(Input::KeyHeld(Key::Escape));
    EXPECT_FALSE(Input::KeyPressed(Key::Count));
}

TEST(InputTest, TouchEmulationDrivesTouchZeroFromTheMouse) {
    TestApp app;
    Input::SetTouchEmulation(true);
    Input::InjectMouseMove({50, 60});
    Input::InjectMouseButton(0, true);
    app.Step();
    EXPECT_EQ(Phases(), "0B");
    Input::InjectMouseMove({70, 60});
    app.Step();
    EXPECT_EQ(Phases(), "0M");
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_EQ(Phases(), "0E");
    EXPECT_EQ(Input::TouchList()[0].position, (Vec2{70, 60}));
}

TEST(InputTest, HarnessResetsInputBetweenApps) {
    {
        TestApp app;
        Input::InjectTouchDown(3, {1, 1});
        Input::InjectMouseButton(0, true);
        app.Step();
    }
    TestApp app({.dt = 1.0 / 30, .screen = {800, 600}});
    app.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::ButtonHeld(0));
    EXPECT_EQ(Platform::ScreenSize(), (Vec2{800, 600}));
    EXPECT_FALSE(Platform::HasTouch());
}

// A resumed battle feeds back what each snapshot took in: the events come back out of a snapshot
// as plain data, in order, and fed into a fresh input (another program) they give the same
// snapshot. What was fed but not yet taken can be dropped.
TEST(InputTest, WhatASnapshotTookInFeedsBackToTheSameSnapshot) {
    std::vector<std::vector<InputEvent>> frames;
    std::vector<std::string> seen;
    auto describe = [] {
        return Phases() + " m" + std::to_string(int(Input::MousePos().x)) + "," + std::to_string(int(Input::MousePos().y)) +
               " p" + std::to_string(Input::ButtonPressed(0)) + " r" + std::to_string(Input::ButtonReleased(0)) + " w" +
               std::to_string(Input::Wheel()) + " k" + std::to_string(Input::KeyPressed(Key::F));
    };
    {
        TestApp app;
        Input::InjectMouseMove({10, 20});
        Input::InjectMouseButton(0, true);
        Input::InjectTouchDown(3, {5, 5});
        app.Step();
        frames.push_back(Input::SnapshotEvents());
        seen.push_back(describe());
        Input::InjectTouchMove(3, {7, 9});
        Input::InjectMouseButton(0, false);
        Input::InjectWheelNotches(-2);
        Input::InjectKey(Key::F, true);
        app.Step();
        frames.push_back(Input::SnapshotEvents());
        seen.push_back(describe());
        Input::InjectTouchUp(3, {7, 9});
        Input::InjectKey(Key::F, false);
        app.Step();
        frames.push_back(Input::SnapshotEvents());
        seen.push_back(describe());
    }
    ASSERT_EQ(frames[0].size(), 3u);
    EXPECT_EQ(frames[0][2].type, InputEvent::Type::TouchDown);
    EXPECT_EQ(frames[0][2].id, 3);
    TestApp app;
    Input::InjectMouseMove({999, 999});
    Input::DropPending();
    for (size_t f = 0; f < frames.size(); ++f) {
        for (const InputEvent& e : frames[f]) Input::Feed(e);
        app.Step();
        EXPECT_EQ(describe(), seen[f]) << "frame " << f;
    }
    // Fed events with an id that means nothing are refused like injected ones.
    Input::Feed({InputEvent::Type::MouseDown, 7, {}, 0});
    Input::Feed({InputEvent::Type::KeyDown, 99, {}, 0});
    app.Step();
    EXPECT_TRUE(Input::SnapshotEvents().empty());
}
