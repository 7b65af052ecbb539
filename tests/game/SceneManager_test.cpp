// The scene and preference service: stored settings read with their first-run values and repaired
// when broken, the mixer in decibels, one service for the whole run, and scene changes behind a
// fade that runs through a pause and cannot be started twice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "app/TestApp.h"
#include "assets/Templates.h"
#include "audio/Mixer.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "input/Input.h"
#include "log/Log.h"
#include "prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

using Manager::SceneManager;

namespace {

// Reads one mixer parameter. The 12345 start value lies far from the levels compared here, so a
// parameter that was never written cannot pass for a real one. EXPECT_TRUE marks the test failed
// but still lets the value be returned.
float MixerDb(const char* name) {
    float dB = 12345;
    EXPECT_TRUE(Engine::Mixer::GetParam(name, dB));
    return dB;
}

// Looks only at the persistent roots, so child nodes and ordinary scene roots are not counted.
// Null entries and roots already destroyed are skipped.
int NodesNamed(const std::string& name) {
    int n = 0;
    for (Engine::Node* r : Engine::PersistentRoots())
        if (r && !r->IsDestroyed() && r->Name() == name) ++n;
    return n;
}

}  // namespace

// ---- stored preferences -------------------------------------------------------------------------

TEST(SceneManagerPrefs, StoredValuesAreReadAndBrokenOnesRepairedWithAWarning) {
    // One row: store writes raw preferences before the load, fps to numbers are the values
    // expected in the service's static fields afterwards, and frameRate is the cap expected once
    // the home scene has applied them.
    struct Case {
        const char* name;
        std::function<void()> store;
        int fps;
        float scale, music, sfx;
        bool bars, numbers;
        int frameRate;
        const char* warning;  // a text the warning must name, or null for none
    };
    // Levels 0, 1 and 2 give 30, 60 and 144 frames per second. Repair takes two forms: a level
    // outside 0..2 or a scale of 0 or less falls back to 1, while a scale or volume past its limit
    // is clamped to it, so 9 becomes UIScaleMax, 1.5 becomes 1 and -0.5 becomes 0.
    const std::vector<Case> cases = {
        {"first run", [] {}, 1, 1, 1, 1, true, true, 60, nullptr},
        {"all set", [] {
             Engine::Prefs::WriteInt("FPSLevel", 2);
             Engine::Prefs::WriteFloat("UIScale", 1.25f);
             Engine::Prefs::WriteFloat("MusicVolume", 0.5f);
             Engine::Prefs::WriteFloat("SFXVolume", 0.25f);
             Engine::Prefs::WriteInt("HealthBarVisible", 0);
             Engine::Prefs::WriteInt("DamageNumberVisible", 0);
         }, 2, 1.25f, 0.5f, 0.25f, false, false, 144, nullptr},
        {"low frame rate", [] { Engine::Prefs::WriteInt("FPSLevel", 0); }, 0, 1, 1, 1, true, true, 30, nullptr},
        {"frame-rate level beyond the toggles", [] { Engine::Prefs::WriteInt("FPSLevel", 7); }, 1, 1, 1, 1, true,
         true, 60, "\"FPSLevel\""},
        {"negative frame-rate level", [] { Engine::Prefs::WriteInt("FPSLevel", -1); }, 1, 1, 1, 1, true, true, 60,
         "\"FPSLevel\""},
        {"scale 0", [] { Engine::Prefs::WriteFloat("UIScale", 0); }, 1, 1, 1, 1, true, true, 60, "\"UIScale\""},
        {"negative scale", [] { Engine::Prefs::WriteFloat("UIScale", -2); }, 1, 1, 1, 1, true, true, 60,
         "\"UIScale\""},
        {"scale above the slider", [] { Engine::Prefs::WriteFloat("UIScale", 9); }, 1, SceneManager::UIScaleMax, 1,
         1, true, true, 60, "\"UIScale\""},
        {"volumes outside 0..1", [] {
             // Both volumes are broken here, but the row names only the MusicVolume warning; the
             // SFX repair is checked through its value, 0.
             Engine::Prefs::WriteFloat("MusicVolume", 1.5f);
             Engine::Prefs::WriteFloat("SFXVolume", -0.5f);
         }, 1, 1, 1, 0, true, true, 60, "\"MusicVolume\""},
        {"health bar 2 reads as off", [] { Engine::Prefs::WriteInt("HealthBarVisible", 2); }, 1, 1, 1, 1, false,
         true, 60, "\"HealthBarVisible\""},
        {"a float where a whole number belongs", [] { Engine::Prefs::WriteFloat("FPSLevel", 1.5f); }, 1, 1, 1, 1,
         true, true, 60, "FPSLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row relies on starting with no stored preferences: the second row stores a scale of
        // 1.25 and the third expects 1 again.
        Engine::TestApp app;
        Engine::LogCapture log;
        // Store first, then load, with the log capture already in place so that warnings raised
        // during the load are caught.
        c.store();
        SceneManager::LoadGamePrefs();
        EXPECT_EQ(SceneManager::FPSLevel, c.fps);
        EXPECT_FLOAT_EQ(SceneManager::UIScale, c.scale);
        EXPECT_FLOAT_EQ(SceneManager::MusicVolume, c.music);
        EXPECT_FLOAT_EQ(SceneManager::SFXVolume, c.sfx);
        EXPECT_EQ(SceneManager::HealthBarVisible, c.bars);
        EXPECT_EQ(SceneManager::DamageNumberVisible, c.numbers);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << "no warning names " << c.warning;
        } else {
            // A missing key is a normal first run, so neither it nor a valid value may cause a
            // warning.
            EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
        }

        // The home scene applies the frame rate and both volumes.
        SceneManager mgr;
        // The values were loaded into static fields, so a service object made only now can apply
        // them. In the second row, level 2 gives a cap of 144 and an SFX volume of 0.25 gives
        // about -12.04 dB.
        mgr.LoadHomeSceneInitialPrefs();
        EXPECT_EQ(Engine::Time::FpsCap(), c.frameRate);
        EXPECT_NEAR(MixerDb("MusicVolume"), SceneManager::LinearToDecibel(c.music), 1e-4f);
        EXPECT_NEAR(MixerDb("SFXVolume"), SceneManager::LinearToDecibel(c.sfx), 1e-4f);
    }
}

TEST(SceneManagerPrefs, RepairedValuesNameTheValueUsedInstead) {
    Engine::TestApp app;
    Engine::LogCapture log;
    Engine::Prefs::WriteInt("FPSLevel", 5);
    Engine::Prefs::WriteFloat("UIScale", 0);
    SceneManager::LoadGamePrefs();
    bool fps = false, scale = false;
    for (const auto& [level, line] : log.Lines()) {
        if (level != Engine::LogLevel::Warning) continue;
        // One warning line must hold the key, the rejected 5 and the replacement 1 together; the
        // same texts spread over several lines do not count. For the scale below, only the key and
        // the replacement are looked for.
        if (line.find("\"FPSLevel\"") != std::string::npos && line.find("5") != std::string::npos &&
            line.find("默认值 1") != std::string::npos)
            fps = true;
        if (line.find("\"UIScale\"") != std::string::npos && line.find("默认值 1") != std::string::npos) scale = true;
    }
    EXPECT_TRUE(fps);
    EXPECT_TRUE(scale);
}

TEST(SceneManagerPrefs, TheBattleSceneGetsTheStoredInterfaceScaleAndVolumes) {
    Engine::TestApp app;
    Engine::Prefs::WriteFloat("UIScale", 2);
    Engine::Prefs::WriteFloat("SFXVolume", 0);
    SceneManager::LoadGamePrefs();
    Engine::Node* root = Engine::Node::CreateRoot("GameManager");
    auto* game = root->Add<Manager::GameManager>();
    auto* canvas = Engine::Node::CreateRoot("UICanvas")->Add<Engine::Ui::Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    // The canvas needs its base resolution and its link to the GameManager before the preferences
    // are applied, because the scale works by changing that resolution.
    game->uiCanvas = canvas;
    SceneManager mgr;
    mgr.LoadGameSceneInitialPrefs();
    // The base resolution is divided by the scale: 1920x1080 at scale 2 becomes 960x540, which
    // makes the interface appear twice as large.
    EXPECT_EQ(canvas->ReferenceResolution(), (Engine::Vec2{960, 540}));
    EXPECT_FLOAT_EQ(MixerDb("SFXVolume"), -80);
    EXPECT_FLOAT_EQ(MixerDb("MusicVolume"), 0);
    // A scale that is not above zero never reaches the canvas.
    game->UIScale(0);
    game->UIScale(-1);
    EXPECT_EQ(canvas->ReferenceResolution(), (Engine::Vec2{960, 540}));
    // The division starts from the original 1920x1080, not from the current value: 1920 / 0.5 =
    // 3840. Starting from the current 960 would give 1920.
    game->UIScale(0.5f);
    EXPECT_EQ(canvas->ReferenceResolution(), (Engine::Vec2{3840, 2160}));
}

// ---- mixer --------------------------------------------------------------------------------------

TEST(SceneManagerMixer, VolumesMapToDecibels) {
    struct Case {
        float linear, dB;
    };
    // The curve is 20 * log10(linear), held between -80 and 0 dB. 0.0001 lands exactly on the
    // floor, since 20 * -4 = -80. NaN needs its own row because ordinary comparisons with it are
    // false, so a plain range check can let it through.
    for (Case c : {Case{1, 0}, Case{0.5f, -6.0206f}, Case{0, -80}, Case{-1, -80}, Case{1.5f, 0},
                   Case{0.0001f, -80}, Case{NAN, -80}}) {
        SCOPED_TRACE(c.linear);
        EXPECT_NEAR(SceneManager::LinearToDecibel(c.linear), c.dB, 1e-3f);
    }
    EXPECT_NEAR(SceneManager::DecibelToLinear(-6.0206f), 0.5f, 1e-4f);

    Engine::TestApp app;
    SceneManager mgr;
    mgr.SetMusicVolume(0);
    EXPECT_FLOAT_EQ(MixerDb("MusicVolume"), -80);
    mgr.SetMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(MixerDb("MusicVolume"), 0);
    // Goes through decibels and back: 0.5 is stored as about -6.02 dB and converted to linear
    // again on reading, hence the tolerance.
    mgr.SetMusicVolume(0.5f);
    EXPECT_NEAR(mgr.GetMusicVolume(), 0.5f, 1e-4f);
    mgr.SetSFXVolume(0.25f);
    EXPECT_NEAR(MixerDb("SFXVolume"), -12.041f, 1e-3f);
    mgr.SetMasterVolume(0.5f);
    EXPECT_NEAR(MixerDb("MasterVolume"), -6.0206f, 1e-3f);
}

// ---- one service for the run --------------------------------------------------------------------

namespace {
// Globals, because the scene builders are registered as callbacks that outlive a single call. They
// count how often each scene was really built, which exposes a double load.
int g_homeBuilds = 0, g_gameBuilds = 0;

void BuildTestScene(int* counter) {
    ++*counter;
    Engine::Camera::CreateMain();
    Engine::Node::CreateRoot("SceneRoot");
}

// Runs the app with its startup hooks, so the service comes from the normal start and not from the
// test. SetUp registers two small scenes, loads the home one and covers it with a button whose
// click count shows whether the pointer reaches the scene under the fade.
struct SceneFade : ::testing::Test {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    SceneManager* mgr = nullptr;
    int clicks = 0;
    void SetUp() override {
        // The counters keep their values between tests, so they are cleared before the load below,
        // which brings g_homeBuilds to 1.
        g_homeBuilds = g_gameBuilds = 0;
        Engine::Scenes::Register("FadeTestHome", [] { BuildTestScene(&g_homeBuilds); });
        Engine::Scenes::Register("FadeTestGame", [] { BuildTestScene(&g_gameBuilds); });
        ASSERT_TRUE(Engine::Scenes::LoadNow("FadeTestHome"));
        mgr = SceneManager::Instance();
        ASSERT_NE(mgr, nullptr);
        // A full-screen button in the old scene, under the fade.
        auto* canvas = Engine::Node::CreateRoot("HomeCanvas")->Add<Engine::Ui::Canvas>();
        canvas->SetReferenceResolution({1920, 1080});
        Engine::Node* b = canvas->GetNode().CreateChild("Button");
        b->Add<Engine::Ui::Rectangle>()->Stretch();
        b->Add<Engine::Ui::Image>();
        b->Add<Engine::Ui::Button>()->OnClick.Add([this] { ++clicks; });
        app.Step();
    }
    // Press and release get a frame each, so the input system sees two separate changes. The point
    // is the centre of a 1920x1080 screen, well inside the stretched button.
    void Click() {
        Engine::Input::InjectMouseMove({960, 540});
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
    }
};
}  // namespace

TEST_F(SceneFade, TheServiceStartsBeforeTheFirstSceneAndStaysTheOnlyOne) {
    EXPECT_EQ(mgr->GetNode().Name(), "[SceneManager]");
    EXPECT_TRUE(mgr->GetNode().IsPersistent());
    EXPECT_GE(Engine::Tweens::TweenCapacity(), 2024);
    EXPECT_GE(Engine::Tweens::SequenceCapacity(), 512);
    // 1 is the first-run value, while the missing-template test below sees 0 when nothing was
    // loaded, so this tells a load from an untouched field.
    EXPECT_EQ(SceneManager::FPSLevel, 1);  // preferences loaded at start
    EXPECT_FLOAT_EQ(mgr->FadeAlpha(), 0);

    // A second start and a second copy in a scene leave the first in place.
    SceneManager::Initialize();
    Engine::Clone(*Engine::Templates::Get(SceneManager::kTemplatePath), nullptr, "Copy");
    app.Step();
    EXPECT_EQ(SceneManager::Instance(), mgr);
    // Checked by both names: the first service is still the single persistent one, and the clone
    // is gone under the name it was given.
    EXPECT_EQ(NodesNamed("[SceneManager]"), 1);
    EXPECT_EQ(Engine::FindNode("Copy"), nullptr);

    // It outlives scene loads.
    ASSERT_TRUE(Engine::Scenes::LoadNow("FadeTestGame"));
    app.Step();
    EXPECT_EQ(SceneManager::Instance(), mgr);
}

TEST(SceneManagerStart, AMissingTemplateIsLoggedAndLeavesNoServiceAndNoPreferences) {
    // An empty builder stands for a missing template. The registration is not tied to one TestApp,
    // so it can be made before the app exists.
    Engine::Templates::Register(SceneManager::kTemplatePath, {});
    {
        Engine::TestApp app;
        Engine::LogCapture log;
        Engine::Prefs::WriteInt("FPSLevel", 2);
        SceneManager::Initialize();
        EXPECT_EQ(SceneManager::Instance(), nullptr);
        EXPECT_TRUE(log.Contains("Prefabs/UI/SceneManager"));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
        // Level 2 was stored, so 0 here shows that the start gave up before reading the
        // preferences.
        EXPECT_EQ(SceneManager::FPSLevel, 0);
    }
    // Puts the real builder back for later tests. The block above uses only EXPECT, so this line
    // is reached even after a failed check; an ASSERT there would return early and leave the
    // template empty.
    Engine::Templates::Register(SceneManager::kTemplatePath, &SceneManager::BuildTemplate);
}

// ---- scene changes ------------------------------------------------------------------------------

TEST_F(SceneFade, AChangeFromThePauseFadesOnRealTimeLoadsOnceAndEndsThePause) {
    // With a scale of 0 game time stands still, so a fade driven by scaled time would never
    // finish.
    Engine::Time::SetScale(0);
    app.Step();
    Engine::LogCapture log;
    // The returned handle tells whether the request was accepted: a refused one is not running.
    EXPECT_TRUE(mgr->FadeAndLoadScene("FadeTestGame").IsRunning());
    EXPECT_TRUE(mgr->IsChangingScene());
    // A double click on the button that asked: ignored.
    EXPECT_FALSE(mgr->FadeAndLoadScene("FadeTestGame").IsRunning());
    // A different target is refused too while a change is under way. Each refusal logs one
    // warning, which makes two.
    EXPECT_FALSE(mgr->FadeAndLoadScene("FadeTestHome").IsRunning());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);

    app.RunFor(0.5);
    // Half way through the one-second fade; the wide bounds leave room for easing and frame
    // rounding.
    EXPECT_GT(mgr->FadeAlpha(), 0.2f);
    EXPECT_LT(mgr->FadeAlpha(), 0.8f);
    EXPECT_EQ(Engine::Scenes::Current(), "FadeTestHome");
    // The panel takes the pointer while it covers the old scene.
    Click();
    EXPECT_EQ(clicks, 0);

    // Opaque after 1 s, then the load, which ends the pause.
    app.RunFor(0.6);
    // About 1.13 s have passed: 0.5 + 0.6 plus the two frames of the click. That is just past the
    // opaque point, so the panel is still above 0.9.
    EXPECT_EQ(Engine::Scenes::Current(), "FadeTestGame");
    EXPECT_EQ(g_gameBuilds, 1);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    EXPECT_GT(mgr->FadeAlpha(), 0.9f);
    EXPECT_TRUE(mgr->IsChangingScene());

    // The new scene starts behind the panel, which fades out over it.
    app.RunFor(1.1);
    EXPECT_FLOAT_EQ(mgr->FadeAlpha(), 0);
    EXPECT_FALSE(mgr->IsChangingScene());
    // A transparent panel that still took the pointer would block the new scene without being
    // seen.
    EXPECT_FALSE(mgr->fadePanel.Get()->PointerTarget());
    EXPECT_EQ(g_gameBuilds, 1);
    // The one home build is from SetUp; the refused request for that scene added none.
    EXPECT_EQ(g_homeBuilds, 1);

    // And the next change is accepted again.
    EXPECT_TRUE(mgr->FadeAndLoadScene("FadeTestHome").IsRunning());
    // One second to cover, one to uncover, and a margin for the load and frame rounding.
    app.RunFor(2.2);
    EXPECT_EQ(Engine::Scenes::Current(), "FadeTestHome");
    EXPECT_EQ(g_homeBuilds, 2);
}

TEST_F(SceneFade, ASceneThatCannotBeLoadedIsLoggedAndTheCurrentOneUncoveredAgain) {
    Engine::LogCapture log;
    mgr->FadeAndLoadScene("NoSuchScene");
    app.RunFor(1.1);
    EXPECT_TRUE(log.Contains("Failed to load scene: NoSuchScene"));
    // A failed load takes the same path as a good one: the panel is opaque at this point and then
    // fades out over the next second.
    EXPECT_GT(mgr->FadeAlpha(), 0.9f);
    app.RunFor(1.1);
    // Not a black screen that swallows every tap: the player is back where they were.
    EXPECT_FLOAT_EQ(mgr->FadeAlpha(), 0);
    EXPECT_FALSE(mgr->fadePanel.Get()->PointerTarget());
    EXPECT_EQ(Engine::Scenes::Current(), "FadeTestHome");
    Click();
    // The same click that the panel swallows during a fade now reaches the old scene's button, so
    // that scene was kept and not rebuilt.
    EXPECT_EQ(clicks, 1);
    // And going elsewhere still works.
    EXPECT_FALSE(mgr->IsChangingScene());
    mgr->FadeAndLoadScene("FadeTestGame");
    app.RunFor(2.2);
    EXPECT_EQ(Engine::Scenes::Current(), "FadeTestGame");
    EXPECT_FLOAT_EQ(mgr->FadeAlpha(), 0);
}
