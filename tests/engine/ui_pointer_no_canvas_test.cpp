// A scene with world colliders and no interface canvas at all (the bare board): taps, drags, the
// wheel and pinches must still arrive. Each test runs in its own process under ctest, so no
// canvas made by an earlier test can have switched pointer dispatch on for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "input/Input.h"
#include "physics/Collider.h"
#include "ui/Canvas.h"
#include "ui/Gestures.h"
#include "ui/Pointer.h"

using namespace Engine;
using namespace Engine::Ui;

namespace {

class Spy : public Component, public PointerReceiver {
    BF_COMPONENT(Spy)
public:
    std::vector<std::string> events;
    uint32_t PointerKinds() const override { return kPointerPressKinds | kPointerDragKinds; }
    void OnPointer(const PointerEvent& e) override { events.push_back(PointerKindName(e.kind)); }
};

struct NoCanvasTest : ::testing::Test {
    TestApp app;
    Spy* cell = nullptr;
    void SetUp() override {
        Camera* cam = Camera::CreateMain();
        cam->size = 5.4f;  // 100 px per world unit on the 1920 x 1080 test screen
        Node* n = Node::CreateRoot("Cell");
        n->SetPosition({2, 1, -5});
        n->Add<Collider>(Collider::Box{{1, 1}, {}});
        cell = n->Add<Spy>();
        app.Step();
        ASSERT_TRUE(Canvas::All().empty()) << "the fixture must stay without a canvas";
    }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(NoCanvasTest, AColliderTakesTapsAndDragsFromMouseAndTouch) {
    const Vec2 onCell{960 + 200, 540 + 100};
    Input::InjectMouseMove(onCell);
    Input::InjectMouseButton(0, true);
    app.Step();
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_EQ(cell->events, (Strings{"Down", "Up", "Click"}));

    cell->events.clear();
    Input::InjectTouchDown(3, onCell);
    app.Step();
    Input::InjectTouchMove(3, onCell + Vec2{40, 0});
    app.Step();
    Input::InjectTouchUp(3, onCell + Vec2{40, 0});
    app.Step();
    EXPECT_EQ(cell->events, (Strings{"Down", "DragBegin", "Drag", "Up", "DragEnd"}));

    // A tap beside the cell reaches nothing.
    cell->events.clear();
    Input::InjectMouseMove({100, 100});
    Input::InjectMouseButton(0, true);
    app.Step();
    Input::InjectMouseButton(0, false);
    app.Step();
    EXPECT_TRUE(cell->events.empty());
}

TEST_F(NoCanvasTest, WheelAndPinchAreReadable) {
    Input::InjectWheelNotches(-1);
    app.Step();
    EXPECT_NEAR(Gestures::Wheel(), -0.1f, 1e-6f);
    Input::InjectTouchDown(0, {100, 100});
    Input::InjectTouchDown(1, {300, 100});
    app.Step();
    EXPECT_TRUE(Gestures::IsPinching());
    Input::InjectTouchMove(1, {500, 100});
    app.Step();
    EXPECT_FLOAT_EQ(Gestures::PinchRatio(), 2.0f);
}
