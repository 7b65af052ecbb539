/*
 * Checks conversions between screen pixels, world units and canvas positions, then the test for
 * whether the pointer is over the interface. ScreenRig creates a camera and two canvases and hands
 * them to PositionConvert2D through a static Bind, which must happen before a conversion is asked
 * for. The pointer tests inject mouse or touch input, step a frame and query UIRaycastDetector.
 * Most expected numbers follow from a 1920 x 1080 screen whose centre shows the world origin.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/UIRaycastDetector.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "engine/ui_fixture.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "ui/Group.h"

using Core::ToolKits::CanvasType;
using Core::ToolKits::PositionConvert2D;
using Core::UI::UIRaycastDetector;
using namespace UiTest;

namespace {

// A battle screen: the main camera (size 5 at the origin), the interface canvas and a scene
// canvas in the world.
struct ScreenRig {
    // Declared first so that the engine exists before the constructor body creates nodes, and is
    // torn down only after the destructor body has run.
    Engine::TestApp app;
    Engine::Camera* camera = nullptr;
    Canvas* ui = nullptr;
    Canvas* scene = nullptr;

    explicit ScreenRig(Vec2 screen) : app({.dt = 1.0 / 60, .screen = screen}) {
        Engine::Log::SetEcho(false);
        camera = Engine::Camera::CreateMain();
        ui = MakeCanvas("UICanvas");
        Engine::Node* sceneNode = Engine::Node::CreateRoot("SceneCanvas");
        scene = sceneNode->Add<Canvas>();
        scene->SetMode(Engine::Ui::CanvasMode::World);
        sceneNode->SetPosition({2, 0, 0});
        sceneNode->SetLocalScale({0.01f, 0.01f, 1});
        PositionConvert2D::Bind(camera, ui, scene);
        app.Step();
    }
    ~ScreenRig() {
        // The bound pointers are static state and would outlive the camera and canvases, so they
        // are cleared while app is still alive.
        PositionConvert2D::Bind(nullptr, nullptr, nullptr);
        Engine::Log::SetEcho(true);
    }
};

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

}  // namespace

// An element placed at the returned position lies under the pointer, whatever the canvas scale:
// at scale 2 the local point must be doubled back before the offsets are added.
struct ScaleCase {
    const char* name;
    Vec2 screen;
    // The scale factor the canvas is expected to reach: 3840 x 2160 is twice 1920 x 1080 on both
    // axes, hence 2.
    float scale;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScreenToInterface : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenToInterface, ElementLandsUnderThePointer) {
    ScreenRig rig(GetParam().screen);
    ASSERT_FLOAT_EQ(rig.ui->ScaleFactor(), GetParam().scale);
    for (Vec2 p : {Vec2{100, 200}, Vec2{1500, 40}, GetParam().screen * 0.5f}) {
        Engine::Vec3 at = PositionConvert2D::ScreenPointToUIPoint(p);
        // The returned position equals the pointer's pixel coordinates at either scale. The hit
        // test below confirms it by placing a real image there.
        ExpectNear(at.xy(), p);
        EXPECT_EQ(at.z, 0);
        Image* img = MakeImage(&rig.ui->GetNode(), "Dragged", {}, {10, 10});
        img->GetNode().SetPosition(at);
        std::vector<Engine::Ui::Hit> hits;
        Engine::Ui::Pointer::HitAll(p, hits);
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front().node, &img->GetNode());
        // The image is removed and a frame is run so that the next point starts without it.
        Engine::Destroy(&img->GetNode());
        rig.app.Step();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenToInterface,
                         ::testing::Values(ScaleCase{"ScaleOne", {1920, 1080}, 1},
                                           ScaleCase{"ScaleTwo", {3840, 2160}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PositionConvert, WorldScreenAndCanvasConversions) {
    ScreenRig rig({1920, 1080});
    // 108 pixels per world unit at size 5 on a 1080-pixel screen.
    ExpectNear(PositionConvert2D::WorldPointToScreenPoint({1, 0}), {1068, 540});
    // Measured from the screen centre (960, 540): (1068 - 960) / 108 = 1 and (594 - 540) / 108 =
    // 0.5.
    ExpectNear(PositionConvert2D::ScreenPointToWorldPoint({1068, 594}), {1, 0.5f});
    // A unit conversion treats its input as a distance, so the screen centre is not subtracted:
    // 108 / 108 = 1 and 54 / 108 = 0.5.
    Engine::Vec3 d = PositionConvert2D::ScreenUnitToWorldUnit({108, 54});
    ExpectNear(d.xy(), {1, 0.5f});
    EXPECT_EQ(d.z, 0);
    ExpectNear(PositionConvert2D::WorldUnitToUIUnit({1, -1}), {108, -108});
    ExpectNear(PositionConvert2D::WorldPointToUIPoint({1, 0}, CanvasType::UICanvas), {1068, 540});
    // The scene canvas sits at x = 2 with scale 0.01, so the local point is (3 - 2) / 0.01 = 100
    // and 0.5 / 0.01 = 50. The interface canvas above gives screen pixels instead.
    ExpectNear(PositionConvert2D::WorldPointToUIPoint({3, 0.5f}, CanvasType::SceneCanvas), {100, 50});
    EXPECT_THROW(PositionConvert2D::WorldPointToUIPoint({0, 0}, static_cast<CanvasType>(5)), std::out_of_range);

    Rectangle* panel = MakeRect(&rig.ui->GetNode(), "Panel", {0, 0}, {400, 400});
    Rectangle* slot = MakeRect(&panel->GetNode(), "Slot", {100, 50}, {40, 40});
    rig.app.Step();
    // Panel sits at the centre of the canvas, so the slot's own offset is the whole distance to
    // the root. A null element gives the origin.
    ExpectNear(PositionConvert2D::GetLocalPositionRelativeToCanvasRoot(slot), {100, 50});
    ExpectNear(PositionConvert2D::GetLocalPositionRelativeToCanvasRoot(nullptr), {0, 0});
}

TEST(PositionConvert, UnconvertiblePointLogsAndGivesOrigin) {
    ScreenRig rig({1920, 1080});
    // The camera stays bound, so the absent interface canvas alone makes the conversion fail.
    PositionConvert2D::Bind(rig.camera, nullptr, nullptr);  // no interface canvas in this scene
    Engine::LogCapture log;
    EXPECT_EQ(PositionConvert2D::ScreenPointToUIPoint({5, 5}), (Engine::Vec3{0, 0, 0}));
    EXPECT_TRUE(log.Contains("坐标转换失败，可能超出Canvas范围"));
}

namespace {
class SlotMarker : public Engine::Component {
    BF_COMPONENT(SlotMarker)
};
}  // namespace

TEST(PointerOverInterface, GraphicsTaggedObjectsAndHiddenPanels) {
    ScreenRig rig({1920, 1080});
    Image* button = MakeImage(&rig.ui->GetNode(), "Button", {-400, 0}, {100, 100});
    // The parent is the canvas node itself, so the typed query below succeeds only if it climbs
    // from the graphic that was hit.
    button->GetNode().Parent()->Add<SlotMarker>();  // on an ancestor of the graphic
    Engine::Node* tagged = Engine::Node::CreateRoot("Sign");
    tagged->SetTag("UI");
    tagged->Add<Engine::Collider>(Engine::Collider::Box{{2, 2}, {}});  // at the world origin
    rig.app.Step();

    struct Row { Vec2 mouse; bool plain; bool ignoringTags; };
    // The three spots are the button, the tagged sign and empty screen. The sign is a collider and
    // not a graphic, so it counts only while tags are considered; its 2 x 2 box covers 108 pixels
    // either side of the centre and does not reach the button.
    for (Row r : {Row{Screen({-400, 0}), true, true}, Row{Screen({0, 0}), true, false},
                  Row{Screen({600, 300}), false, false}}) {
        Engine::Input::InjectMouseMove(r.mouse);
        rig.app.Step();
        EXPECT_EQ(UIRaycastDetector::IsPointerOverUI(false), r.plain) << r.mouse.x;
        EXPECT_EQ(UIRaycastDetector::IsPointerOverUI(true), r.ignoringTags) << r.mouse.x;
    }

    Engine::Input::InjectMouseMove(Screen({-400, 0}));
    rig.app.Step();
    SlotMarker* found = nullptr;
    EXPECT_TRUE(UIRaycastDetector::IsPointerOverUI(found));
    EXPECT_NE(found, nullptr);

    // A panel hidden through its group takes no pointer.
    auto* group = button->GetNode().Add<Engine::Ui::Group>();
    // Hiding works through the group's alpha and interactive flag, and both must come back for the
    // button to take the pointer again.
    Core::ToolKits::Extensions::SetCanvasActive(group, false);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_FALSE(group->Interactive());
    rig.app.Step();
    EXPECT_FALSE(UIRaycastDetector::IsPointerOverUI(true));
    Core::ToolKits::Extensions::SetCanvasActive(group, true);
    rig.app.Step();
    EXPECT_TRUE(UIRaycastDetector::IsPointerOverUI(true));
}

// On a desktop with a touch screen the mouse must still be tested while no finger is down; an
// active touch is tested where the finger is.
TEST(PointerOverInterface, TouchPositionOnlyWhileATouchIsActive) {
    ScreenRig rig({1920, 1080});
    // Set through a static call, so the last line of this test switches it off again.
    Engine::Platform::SetHasTouch(true);
    MakeImage(&rig.ui->GetNode(), "Panel", {0, 0}, {200, 200});
    Engine::Input::InjectTouchDown(3, Screen({700, 300}));  // a finger off the panel
    rig.app.Step();
    Engine::Input::InjectTouchUp(3, Screen({700, 300}));
    // An ended touch is still reported for one frame, so a second step is needed before the mouse
    // position counts.
    rig.app.Step();
    rig.app.Step();  // the finger is gone
    Engine::Input::InjectMouseMove(Screen({0, 0}));
    rig.app.Step();
    EXPECT_TRUE(UIRaycastDetector::IsPointerOverUI(true));

    Engine::Input::InjectTouchDown(4, Screen({700, 300}));
    rig.app.Step();
    // The mouse is still over the panel, so a false result proves that the finger's position is
    // the one tested.
    EXPECT_FALSE(UIRaycastDetector::IsPointerOverUI(true));
    ExpectNear(UIRaycastDetector::PointerPosition(), Screen({700, 300}));
    Engine::Input::InjectTouchUp(4, Screen({700, 300}));
    rig.app.Step();
    Engine::Platform::SetHasTouch(false);
}
