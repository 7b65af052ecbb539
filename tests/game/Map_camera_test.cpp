#include <gtest/gtest.h>

#include <vector>

#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"
#include "UI/MapDragger.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

using Commons::Tools::GlobalEvents;
using Commons::Tools::MapDragType;
using UI::MapDragger;

namespace {

// The battle's map (48 x 20 world units) on a 1920 x 1080 screen, the camera at size 5 in the
// middle, the battle running.
struct MapFixture : ::testing::Test {
    Engine::TestApp app;
    Engine::Camera* camera = nullptr;
    MapDragger* dragger = nullptr;
    std::vector<float> zooms;
    std::vector<MapDragType> drags;
    Engine::Connection zoomListener, dragListener;

    void SetUp() override {
        Commons::Sounds::SoundManager::Install();
        Commons::Sounds::SoundManager::Initialize();
        auto* game = Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
        camera = Engine::Camera::CreateMain();
        camera->size = 5;
        game->mainCamera = camera;
        dragger = MapDragger::Create(Engine::Node::CreateRoot("MapBackground"), {48, 20});
        zoomListener = GlobalEvents::OnMapZoom.Add(dragger, [this](float s) { zooms.push_back(s); });
        dragListener = GlobalEvents::OnMapDrag.Add(dragger, [this](MapDragType t) { drags.push_back(t); });
        Manager::GameManager::IsStartGame = true;
        MapDragger::MoveDistanceSqr = 0;
        app.Step();
    }
    void TearDown() override {
        GlobalEvents::OnMapZoom.Remove(zoomListener);
        GlobalEvents::OnMapDrag.Remove(dragListener);
        Manager::GameManager::IsStartGame = false;
    }
    Engine::Vec3 Cam() const { return camera->GetNode().Position(); }
    void Wheel(float notches, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Engine::Input::InjectWheelNotches(notches);
            app.Step();
        }
    }
    void MouseDrag(Engine::Vec2 from, Engine::Vec2 to) {
        Engine::Input::InjectMouseMove(from);
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseMove(to);
        app.Step();
        app.Run(3);  // held still: the easing must not restart every frame
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
        app.RunFor(0.3);  // the camera eases onto its target
    }
};

}  // namespace

TEST_F(MapFixture, WheelZoomStopsAtTheSizeBoundsAndTheLimitsFollowTheSize) {
    const float aspect = 1920.0f / 1080.0f;
    Wheel(-1, 40);  // towards the player: out
    EXPECT_FLOAT_EQ(camera->size, MapDragger::MaxOrthographicSize);
    EXPECT_FLOAT_EQ(zooms.back(), MapDragger::MaxOrthographicSize);
    EXPECT_NEAR(MapDragger::MaxCameraX(), 24 - aspect * 10, 1e-4);
    EXPECT_FLOAT_EQ(MapDragger::MaxCameraY(), 0);
    // The sound manager follows the size: the zoomed-out board is quieter.
    EXPECT_FLOAT_EQ(Commons::Sounds::SoundManager::SceneVolume, Commons::Sounds::SoundManager::SceneVolumeForSize(10));

    Wheel(1, 60);
    EXPECT_FLOAT_EQ(camera->size, MapDragger::MinOrthographicSize);
    EXPECT_NEAR(MapDragger::MaxCameraX(), 24 - aspect * 2, 1e-4);
    EXPECT_NEAR(MapDragger::MaxCameraY(), 10 - 2, 1e-4);
    EXPECT_FLOAT_EQ(Commons::Sounds::SoundManager::SceneVolume, 1.0f);

    // One notch is 0.1 on the axis: the size moves by ZoomSpeed x 0.1.
    Wheel(-1);
    EXPECT_NEAR(camera->size, 2.2f, 1e-5);
}

TEST_F(MapFixture, ZoomingOutPullsTheCameraBackInsideTheNewLimits) {
    Wheel(1, 15);  // size 2: room to move
    MouseDrag({960, 540}, {-20000, -3000});
    const Engine::Vec3 edge = Cam();
    EXPECT_NEAR(edge.x, MapDragger::MaxCameraX(), 1e-3);
    EXPECT_NEAR(edge.y, MapDragger::MaxCameraY(), 1e-3);
    Wheel(-1, 40);
    EXPECT_NEAR(Cam().x, MapDragger::MaxCameraX(), 1e-3);
    EXPECT_FLOAT_EQ(Cam().y, 0);
    EXPECT_FLOAT_EQ(Cam().z, MapDragger::CameraZ);
}

TEST_F(MapFixture, DragsStopAtTheMapEdgeAndStayCentredVerticallyWhenZoomedOut) {
    // At size 5 the view is locked to the map's vertical centre.
    MouseDrag({960, 540}, {-9000, -2000});
    EXPECT_NEAR(Cam().x, MapDragger::MaxCameraX(), 1e-3);
    EXPECT_FLOAT_EQ(Cam().y, 0);
    MouseDrag({960, 540}, {9000, 540});
    EXPECT_NEAR(Cam().x, MapDragger::MinCameraX(), 1e-3);
    EXPECT_EQ(drags, (std::vector<MapDragType>{MapDragType::StartDrag, MapDragType::EndDrag, MapDragType::StartDrag,
                                               MapDragType::EndDrag}));

    // Below size 4 a vertical drag moves within the limits: the map follows the pointer, so 108 px
    // up (screen y grows upwards) takes the camera 0.6 units down at size 3.
    camera->size = 3;
    MouseDrag({960, 540}, {960, 648});
    EXPECT_NEAR(Cam().y, -0.6f, 1e-3);
}

TEST_F(MapFixture, ASmallPressIsATapAndALongerOneAMapMove) {
    const float threshold = std::sqrt(Commons::Tools::Const::CancelActionMoveDistanceSqr());  // 2 % of 1920
    MouseDrag({960, 540}, {960 + threshold * 0.8f, 540});
    EXPECT_FALSE(MapDragger::IsMapMoved());
    MouseDrag({960, 540}, {960 + threshold * 1.5f, 540});
    EXPECT_TRUE(MapDragger::IsMapMoved());  // still true after the release, for the tap handlers
}

TEST_F(MapFixture, PinchWithTwoFingersZoomsAndTheWheelOverTheInterfaceDoesNot) {
    Engine::Input::InjectTouchDown(1, {800, 540});
    Engine::Input::InjectTouchDown(2, {1100, 540});
    app.Step();
    EXPECT_FLOAT_EQ(camera->size, 5);  // the second finger has just begun
    Engine::Input::InjectTouchMove(1, {600, 540});
    Engine::Input::InjectTouchMove(2, {1300, 540});
    app.Step();
    // 300 px apart, now 700: (300 - 700) x 0.0015 x 2 = -1.2.
    EXPECT_NEAR(camera->size, 3.8f, 1e-4);
    Engine::Input::InjectTouchMove(1, {750, 540});
    Engine::Input::InjectTouchMove(2, {1150, 540});
    app.Step();
    EXPECT_NEAR(camera->size, 3.8f + 0.9f, 1e-4);  // pinching in zooms out again
    Engine::Input::InjectTouchUp(1, {750, 540});
    Engine::Input::InjectTouchUp(2, {1150, 540});
    app.Step();
    app.Step();

    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();
    Engine::Node* panel = canvas->CreateChild("Panel");
    panel->Add<Engine::Ui::Rectangle>()->SetSize({400, 400});
    panel->Add<Engine::Ui::Image>();
    Engine::Input::InjectMouseMove({960, 540});
    app.Step();
    const float before = camera->size;
    Wheel(-1, 3);
    EXPECT_FLOAT_EQ(camera->size, before);
    Engine::Input::InjectMouseMove({100, 100});  // off the panel
    Wheel(-1, 1);
    EXPECT_GT(camera->size, before);
}

// A tap that lands on the interface after a drag is a new gesture: it must not still read as a
// map move, or a tap on a cell guide would be ignored.
TEST_F(MapFixture, ATouchBeganOverTheInterfaceStartsFromZero) {
    Engine::Input::InjectTouchDown(1, {960, 540});
    app.Step();
    Engine::Input::InjectTouchMove(1, {600, 540});
    app.Step();
    Engine::Input::InjectTouchUp(1, {600, 540});
    app.Step();
    ASSERT_TRUE(MapDragger::IsMapMoved());

    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();
    Engine::Node* button = canvas->CreateChild("Button");
    button->Add<Engine::Ui::Rectangle>()->SetSize({300, 300});
    button->Add<Engine::Ui::Image>();
    app.Step();
    Engine::Input::InjectTouchDown(2, {960, 540});
    app.Step();
    EXPECT_FALSE(MapDragger::IsMapMoved());
    EXPECT_FALSE(dragger->IsDragging());
}

// Lifting the first finger of a pinch hands the drag to the other finger from where it is now,
// instead of measuring it against the first finger's start point.
TEST_F(MapFixture, LiftingTheFirstFingerOfAPinchDoesNotMakeTheCameraJump) {
    Wheel(1, 10);  // size 3: both axes can move
    const Engine::Vec3 start = Cam();
    Engine::Input::InjectTouchDown(1, {960, 540});
    app.Step();
    Engine::Input::InjectTouchDown(2, {400, 300});
    app.Step();
    Engine::Input::InjectTouchUp(1, {960, 540});
    app.Step();
    app.RunFor(0.3);
    const Engine::Vec3 afterLift = Cam();
    Engine::Input::InjectTouchMove(2, {410, 300});  // 10 px
    app.Step();
    app.RunFor(0.3);
    EXPECT_TRUE(dragger->IsDragging());
    // 10 px at size 3 on a 1080 px screen is 10 x 6 / 1080 = 0.056 units, not the 560 px jump
    // between the two fingers.
    EXPECT_NEAR(Cam().x, afterLift.x - 10 * 6.0f / 1080, 1e-3);
    EXPECT_NEAR(Cam().y, start.y, 1e-3);
}

TEST_F(MapFixture, NothingMovesOutsideTheBattleOrDuringTheDefeat) {
    Manager::GameManager::IsStartGame = false;
    Wheel(-1, 5);
    EXPECT_FLOAT_EQ(camera->size, 5);
    Manager::GameManager::IsStartGame = true;
    MapDragger::IsDisableDragAndZoon = true;
    MouseDrag({960, 540}, {100, 540});
    EXPECT_FLOAT_EQ(Cam().x, 0);
    MapDragger::IsDisableDragAndZoon = false;
    EXPECT_TRUE(zooms.empty());
}
