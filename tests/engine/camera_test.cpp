// Orthographic camera conversions.
#include <gtest/gtest.h>

#include "app/TestApp.h"
#include "camera/Camera.h"
#include "scenes/Scenes.h"

using namespace Engine;

// Each case sets the size and node position, then checks the conversions against one pair of
// points. The camera is reused between cases, so a conversion still working from the previous size
// or position would miss its expected point.
TEST(CameraTest, ConversionsRoundTripAndFollowTheCurrentValues) {
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
    Camera* cam = Camera::CreateMain();
    EXPECT_EQ(Scenes::MainCamera(), cam);
    EXPECT_EQ(cam->Position().z, -10);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1920.0f / 1080.0f);

    struct Case {
        float size;
        Vec3 camPos;
        Vec2 screen;
        Vec2 world;
    };
    // k = 2 * size / 1080; the screen centre maps to the camera position.
    const Case cases[] = {
        {5, {0, 0, -10}, {960, 540}, {0, 0}},
        {5, {0, 0, -10}, {0, 0}, {-960 * 10.0f / 1080, -5}},
        {5, {0, 0, -10}, {1920, 1080}, {960 * 10.0f / 1080, 5}},
        {8, {13, -2, -10}, {960, 1080}, {13, 6}},
        {2.5f, {-13, 0, -10}, {1920, 540}, {-13 + 960 * 5.0f / 1080, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        cam->size = c.size;
        cam->GetNode().SetPosition(c.camPos);
        Vec3 w = cam->ScreenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-3f);
        EXPECT_NEAR(w.y, c.world.y, 1e-3f);
        EXPECT_EQ(w.z, 0);
        Vec2 back = cam->WorldToScreen({c.world.x, c.world.y, 7});  // z is ignored
        // This tolerance is in pixels, the others in world units. At size 2.5 one unit spans 1080
        // / 5 = 216 pixels, so a tiny world error grows on the way back.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
        Vec3 v = cam->ViewToWorld({c.screen.x / 1920, c.screen.y / 1080});
        EXPECT_NEAR(v.x, c.world.x, 1e-3f);
        EXPECT_NEAR(v.y, c.world.y, 1e-3f);
    }
    // Here k = 10.8 / 1080 = 0.01, so 100 pixels become 1 unit. The node still stands at x = -13
    // from the last case, which a delta must leave out.
    cam->size = 5.4f;
    Vec2 d = cam->ScreenDeltaToWorld({100, -50});
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.y, -0.5f, 1e-5f);
    Rect r = cam->WorldRect();
    EXPECT_NEAR(r.h, 10.8f, 1e-4f);
    EXPECT_NEAR(r.w, 19.2f, 1e-4f);
}

TEST(CameraTest, OnlyTheFirstMainCameraIsMain) {
    TestApp app;
    Camera* a = Camera::CreateMain("A");
    Camera* b = Camera::CreateMain("B");
    EXPECT_EQ(Scenes::MainCamera(), a);
    Destroy(&a->GetNode());
    app.Step();
    // b is active but does not take over by itself: the slot stays empty until b is activated
    // again, hence the off and on below.
    EXPECT_EQ(Scenes::MainCamera(), nullptr);
    b->GetNode().Activate(false);
    b->GetNode().Activate(true);
    EXPECT_EQ(Scenes::MainCamera(), b);
}
