// Post-processing: which passes run for which settings, override flags, ranges, tweens and the
// scene-owned lifetime, observed through the headless frame description.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/TestApp.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "log/Log.h"
#include "postfx/PostFx.h"
#include "postfx/PostFxTween.h"
#include "scenes/Scenes.h"

using namespace Engine;

namespace {
// Puts a camera and its PostFx on one root node and makes that camera the main one.
// Post-processing is switched on here because the settings alone add no pass while the camera's
// switch is off. The returned pointer belongs to the node, so it must not be used once the node is
// destroyed.
PostFx* MainCameraFx() {
    Node* n = Node::CreateRoot("Main Camera");
    auto* cam = n->Add<Camera>();
    cam->postProcessing = true;
    Scenes::SetMainCamera(cam);
    return n->Add<PostFx>();
}
}  // namespace

TEST(PostFx, ActivePassesFollowTheSettingsAndNeutralValuesSkipTheirPass) {
    struct Case {
        const char* what;
        void (*set)(PostFx&);
        // The expected Describe() text: pass names in order, joined by commas, or empty when no
        // pass runs.
        const char* passes;
    };
    const Case cases[] = {
        {"nothing overridden", [](PostFx&) {}, ""},
        {"overridden at neutral values", [](PostFx& f) {
             // Set turns the parameter's override on as well, so these overrides are all active
             // and only the neutral values, zero and white, keep the passes away.
             f.Set(PostFxParam::Contrast, 0); f.Set(PostFxParam::Saturation, 0); f.Set(PostFxParam::Vignette, 0);
             f.Set(PostFxParam::BloomIntensity, 0); f.SetColorFilter(Color::White());
         }, ""},
        {"values set but their overrides off", [](PostFx& f) {
             // The order matters: Set would turn the override back on if it came second.
             f.Set(PostFxParam::Saturation, -100); f.SetOverride(PostFxParam::Saturation, false);
         }, ""},
        {"grey", [](PostFx& f) { f.Set(PostFxParam::Saturation, -100); }, "Composite"},
        {"vignette", [](PostFx& f) { f.Set(PostFxParam::Vignette, 0.4f); }, "Composite"},
        {"colour filter", [](PostFx& f) { f.SetColorFilter({1, 0.5f, 0.5f}); }, "Composite"},
        {"warm", [](PostFx& f) { f.Set(PostFxParam::Temperature, 30); }, "Composite"},
        {"aberration", [](PostFx& f) { f.Set(PostFxParam::ChromaticAberration, 0.5f); }, "Composite"},
        {"bloom", [](PostFx& f) { f.Set(PostFxParam::BloomIntensity, 2); }, "Bloom,Composite"},
        {"bloom threshold alone", [](PostFx& f) { f.Set(PostFxParam::BloomThreshold, 0.2f); }, ""},
        {"depth of field off", [](PostFx& f) { f.Set(PostFxParam::FocalLength, 250); }, ""},
        {"bokeh at focal length 0", [](PostFx& f) {
             f.SetDepthOfField(DepthOfFieldMode::Bokeh); f.Set(PostFxParam::FocalLength, 0);
         }, ""},
        {"everything", [](PostFx& f) {
             f.SetDepthOfField(DepthOfFieldMode::Bokeh); f.Set(PostFxParam::FocalLength, 150);
             f.Set(PostFxParam::BloomIntensity, 1); f.Set(PostFxParam::Contrast, 20);
         }, "DepthOfField,Bloom,Composite"},
    };
    for (const Case& c : cases) {
        TestApp app;
        PostFx* fx = MainCameraFx();
        c.set(*fx);
        // The frame description is read only after a step, once a frame has been built from the
        // new settings.
        app.Step();
        EXPECT_EQ(PostFxFrame::Current().Describe(), c.passes) << c.what;
    }
}

TEST(PostFx, DepthOfFieldRadiusScalesWithFocalLengthAndImageHeight) {
    TestApp app({.screen = {1920, 1080}});
    PostFx* fx = MainCameraFx();
    fx->SetDepthOfField(DepthOfFieldMode::Bokeh);
    struct Case { float focal; int height; float radius; };
    // The radius is focal / 25 at 1080 rows and scales with height: 300 gives 12, halved to 6 at
    // 540 and doubled to 24 at 2160.
    for (Case c : {Case{150, 1080, 6}, Case{250, 1080, 10}, Case{300, 540, 6}, Case{300, 2160, 24}}) {
        fx->Set(PostFxParam::FocalLength, c.focal);
        EXPECT_NEAR(fx->Evaluate(c.height).blurRadiusPx, c.radius, 1e-4) << c.focal << " " << c.height;
    }
}

TEST(PostFx, ValuesAreClampedNaNIsRefusedAndTheCameraSwitchWins) {
    TestApp app;
    PostFx* fx = MainCameraFx();
    fx->Set(PostFxParam::Saturation, -250);
    EXPECT_FLOAT_EQ(fx->Get(PostFxParam::Saturation), -100);
    fx->Set(PostFxParam::FocalLength, 900);
    EXPECT_FLOAT_EQ(fx->Get(PostFxParam::FocalLength), 300);
    // Capturing starts after the two clamped calls, so the count covers the NaN call alone.
    LogCapture log;
    fx->Set(PostFxParam::Vignette, std::nanf(""));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("vignette"));
    // A refused value leaves the override off too, so the Composite pass below comes from
    // saturation alone.
    EXPECT_FALSE(fx->Overridden(PostFxParam::Vignette));
    app.Step();
    EXPECT_EQ(PostFxFrame::Current().Describe(), "Composite");
    EXPECT_FLOAT_EQ(PostFxFrame::Current().saturation, -100);
    Scenes::MainCamera()->postProcessing = false;
    app.Step();
    EXPECT_TRUE(PostFxFrame::Current().passes.empty());
    Scenes::MainCamera()->postProcessing = true;
    // The reset comes after the switch is back on; otherwise the empty pass list would prove
    // nothing about it.
    fx->ResetAll();
    app.Step();
    EXPECT_TRUE(PostFxFrame::Current().passes.empty());
}

TEST(PostFx, ParametersAreTweenTargetsAndDieWithTheCamera) {
    TestApp app;
    PostFx* fx = MainCameraFx();
    fx->SetDepthOfField(DepthOfFieldMode::Bokeh);
    // Linear easing makes half the time half the way: focal length nears 150 from a start near 0,
    // and green falls from 1 to about 0.5. The tolerances absorb frame stepping.
    PostFxTween::To(fx, PostFxParam::FocalLength, 300, 1.0f).Ease(Ease::Linear);
    PostFxTween::ColorFilter(fx, {1, 0, 0}, 1.0f).Ease(Ease::Linear);
    app.RunFor(0.5);
    EXPECT_NEAR(fx->Get(PostFxParam::FocalLength), 150, 5);
    EXPECT_NEAR(fx->ColorFilter().g, 0.5f, 0.03f);
    EXPECT_TRUE(PostFxFrame::Current().Has(PostPass::DepthOfField));
    // Scene data: gone with its camera, and the stack is neutral again.
    Destroy(&fx->GetNode());
    // Both tweens still had half a second left, so this runs well past their end with the target
    // gone.
    app.Run(2);
    EXPECT_TRUE(PostFxFrame::Current().passes.empty());
}
