// The settings panel: every change is applied and stored at once and is there again after a
// restart, a broken preferences file gives the first-run values with one warning, the panel
// pauses a battle (and only a battle), and Esc closes the popup opened last or opens the settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Commons/Tools/GlobalEvents.h"
#include "Core/UI/DynamicUI.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "UI/Buttons/HighlightButton.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Components/ToggleSwitch.h"
#include "UI/Popups/SettingPopup.h"
#include "UI/Popups/SettingPopupBuilder.h"
#include "app/TestApp.h"
#include "audio/Mixer.h"
#include "core/Core.h"
#include "input/Input.h"
#include "log/Log.h"
#include "prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "time/Time.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

using Manager::SceneManager;
using UI::Popups::SettingPopup;
using UI::Popups::SettingPopupBuilder;

namespace {

std::string TempPrefsPath(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / ("bf_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + ".broken");
    return path.string();
}

Engine::Ui::Toggle* FpsToggle(SettingPopup* popup, int level) {
    return popup->fpsToggleGroup->GetNode().ChildAt(size_t(level))->Find<Engine::Ui::Toggle>();
}

float MixerDb(const char* name) {
    float dB = 12345;
    Engine::Mixer::GetParam(name, dB);
    return dB;
}

// The scene as the player meets it: the service started, the preferences read, the panel built.
struct Settings {
    Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
    SettingPopupBuilder::Parts parts;
    explicit Settings(bool inBattle, const std::string& prefsFile = {}) {
        if (!prefsFile.empty()) {
            Engine::Prefs::UseFile(prefsFile);
            SceneManager::LoadGamePrefs();
        }
        if (inBattle) Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
        parts = SettingPopupBuilder::Build(inBattle);
        app.Step();
    }
    SettingPopup* popup() const { return parts.popup; }
    void PressEscape() {
        Engine::Input::InjectKey(Engine::Key::Escape, true);
        app.Step();
        Engine::Input::InjectKey(Engine::Key::Escape, false);
        app.Step();
    }
};

}  // namespace

TEST(SettingPopupScale, TheSliderMovesTheScaleInStepsOfAFiftiethAboveASmallThreshold) {
    Settings s(true);
    SettingPopup* popup = s.popup();
    Engine::Ui::Slider* slider = popup->uiScaleSlider.Get();
    ASSERT_NE(slider, nullptr);
    ASSERT_FLOAT_EQ(slider->Value(), 1);  // the stored scale, first run
    struct Step {
        float value;
        float scale;
        const char* text;
    };
    // In order: each step starts where the previous one left the slider.
    const Step steps[] = {
        {1.01f, 1.00f, "1.00 倍"},  // below the threshold: nothing changes
        {1.03f, 1.05f, "1.05 倍"},
        {1.125f, 1.10f, "1.10 倍"},  // 22.5 steps: the half goes to the even step
        {0.5f, 0.5f, "0.50 倍"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        slider->SetValue(step.value);
        EXPECT_FLOAT_EQ(SceneManager::UIScale, step.scale);
        EXPECT_FLOAT_EQ(Engine::Prefs::ReadFloat(SceneManager::UIScaleKey, -1), step.scale);
        EXPECT_EQ(popup->uiScaleText->GetText(), step.text);
    }
    EXPECT_FLOAT_EQ(SettingPopup::QuantizeScale(1.075f), 1.1f);
}

TEST(SettingPopupPrefs, EveryChangeIsAppliedStoredAndThereAgainAfterARestart) {
    const std::string file = TempPrefsPath("restart.json");
    {
        Settings s(true, file);
        SettingPopup* popup = s.popup();
        int barEvents = 0;
        bool lastBar = true;
        // The event outlives the test: the handler, which writes to this scope's locals, is
        // taken off again when the scope ends (left on, the next test's raise wrote into a dead
        // stack frame and crashed it).
        struct Listening {
            Engine::Connection c;
            ~Listening() { Commons::Tools::GlobalEvents::OnHealthBarVisibilityChanged.Remove(c); }
        } listening{Commons::Tools::GlobalEvents::OnHealthBarVisibilityChanged.Add([&](bool on) {
            ++barEvents;
            lastBar = on;
        })};
        FpsToggle(popup, 0)->SetOn(true);
        popup->musicVolumeSlider->SetValue(0.3f);
        popup->sfxVolumeSlider->SetValue(0.6f);
        popup->displayHealthBarToggle->SetOn(false);
        popup->displayDamageNumberToggle->SetOn(false);
        popup->uiScaleSlider->SetValue(1.2f);
        // Applied at once.
        EXPECT_EQ(Engine::Time::FpsCap(), 30);
        EXPECT_NEAR(MixerDb("MusicVolume"), SceneManager::LinearToDecibel(0.3f), 1e-4f);
        EXPECT_NEAR(MixerDb("SFXVolume"), SceneManager::LinearToDecibel(0.6f), 1e-4f);
        EXPECT_EQ(barEvents, 1);
        EXPECT_FALSE(lastBar);
        EXPECT_FALSE(SceneManager::HealthBarVisible);
        EXPECT_FALSE(SceneManager::DamageNumberVisible);
        s.app.Step();  // the store is written at the end of the frame
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    // A new run: a fresh service reads the file the last one wrote.
    Settings s(true, file);
    EXPECT_EQ(SceneManager::FPSLevel, 0);
    EXPECT_FLOAT_EQ(SceneManager::MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(SceneManager::SFXVolume, 0.6f);
    EXPECT_FALSE(SceneManager::HealthBarVisible);
    EXPECT_FALSE(SceneManager::DamageNumberVisible);
    EXPECT_FLOAT_EQ(SceneManager::UIScale, 1.2f);
    // And the panel shows them.
    SettingPopup* popup = s.popup();
    EXPECT_TRUE(FpsToggle(popup, 0)->IsOn());
    EXPECT_FALSE(FpsToggle(popup, 1)->IsOn());
    EXPECT_FLOAT_EQ(popup->musicVolumeSlider->Value(), 0.3f);
    EXPECT_FLOAT_EQ(popup->sfxVolumeSlider->Value(), 0.6f);
    EXPECT_FALSE(popup->displayHealthBarToggle->IsOn());
    EXPECT_FALSE(popup->displayDamageNumberToggle->IsOn());
    EXPECT_EQ(popup->displayHealthBarToggle->toggleText->GetText(), "关");
    EXPECT_EQ(popup->uiScaleText->GetText(), "1.20 倍");
}

TEST(SettingPopupPrefs, ACorruptedFileGivesTheFirstRunValuesWithOneWarningAndIsKeptAside) {
    const std::string file = TempPrefsPath("broken.json");
    {
        std::ofstream out(file);
        out << "{\"MusicVolume\": 0.4, \"FPSLevel\": ";  // cut off mid-write
    }
    Engine::LogCapture log;
    Settings s(true, file);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(file));
    EXPECT_EQ(SceneManager::FPSLevel, 1);
    EXPECT_FLOAT_EQ(SceneManager::UIScale, 1);
    EXPECT_FLOAT_EQ(SceneManager::MusicVolume, 1);
    EXPECT_FLOAT_EQ(SceneManager::SFXVolume, 1);
    EXPECT_TRUE(SceneManager::HealthBarVisible);
    EXPECT_TRUE(SceneManager::DamageNumberVisible);
    EXPECT_TRUE(std::filesystem::exists(file + ".broken"));
    // The next change writes a good file again.
    s.popup()->musicVolumeSlider->SetValue(0.5f);
    s.app.Step();
    Engine::Prefs::UseFile(file);
    EXPECT_FLOAT_EQ(Engine::Prefs::ReadFloat(SceneManager::MusicVolumeKey, -1), 0.5f);
}

TEST(SettingPopupPause, ThePanelPausesABattleAndOnlyABattle) {
    for (bool inBattle : {true, false}) {
        SCOPED_TRACE(inBattle ? "battle" : "title screen");
        Settings s(inBattle);
        SettingPopup* popup = s.popup();
        EXPECT_FALSE(popup->isShowing());
        popup->PopupShow(0);
        s.app.RunFor(0.5);  // the fade runs on real time, also while paused
        EXPECT_TRUE(popup->isShowing());
        EXPECT_FLOAT_EQ(popup->root->Alpha(), 1);
        EXPECT_FLOAT_EQ(Engine::Time::Scale(), inBattle ? 0.0f : 1.0f);
        EXPECT_EQ(Manager::GameManager::IsPaused, inBattle);
        popup->PopupShow(0);  // already open: no second pause to undo
        popup->PopupHide(0);
        EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
        EXPECT_FALSE(Manager::GameManager::IsPaused);
        s.app.RunFor(0.5);
        EXPECT_FALSE(popup->isShowing());
        EXPECT_FALSE(popup->root->Interactive());
    }
}

TEST(SettingPopupEscape, EscClosesThePopupOpenedLastAndWithNoneOpenOpensTheSettings) {
    Settings s(true);
    SettingPopup* settings = s.popup();
    // Another popup the player can open over the game, and a panel that always stays.
    auto makePopup = [](const char* name, bool escapable) {
        Engine::Node* n = Engine::Node::CreateRoot(name);
        n->Add<Engine::Ui::Rectangle>();
        n->Add<Engine::Ui::Group>()->SetAlpha(0);
        auto* ui = n->Add<Core::UI::DynamicUI>();
        ui->displayMode = ui->hideMode = Core::UI::DynamicUIType::Fade;
        ui->closesOnEscape = escapable;
        return ui;
    };
    Core::UI::DynamicUI* guide = makePopup("Guide", true);
    Core::UI::DynamicUI* hand = makePopup("Hand", false);
    hand->PopupShow(0);
    s.app.RunFor(0.5);

    s.PressEscape();  // nothing open: the settings, and the battle pauses
    s.app.RunFor(0.5);
    EXPECT_TRUE(settings->isShowing());
    EXPECT_TRUE(Manager::GameManager::IsPaused);
    EXPECT_TRUE(s.parts.menuButton->GetHighlightButton()->IsHighlighted());  // as if clicked

    guide->PopupShow(0);
    s.app.RunFor(0.5);
    s.PressEscape();  // the guide was opened last
    s.app.RunFor(0.5);
    EXPECT_FALSE(guide->isShowing());
    EXPECT_TRUE(settings->isShowing());

    s.PressEscape();
    s.app.RunFor(0.5);
    EXPECT_FALSE(settings->isShowing());
    EXPECT_FALSE(Manager::GameManager::IsPaused);
    EXPECT_FALSE(s.parts.menuButton->GetHighlightButton()->IsHighlighted());
    EXPECT_TRUE(hand->isShowing());  // the hand is not a popup Esc closes

    // While the title screen waits for the statement, Esc opens nothing.
    s.parts.escape->opensSettings = false;
    s.PressEscape();
    s.app.RunFor(0.5);
    EXPECT_FALSE(settings->isShowing());
}

TEST(SettingPopupMenu, TheMenuButtonOpensAndClosesThePanelAndLightsWhileItIsOpen) {
    Settings s(true);
    UI::Buttons::MenuItemButton* item = s.parts.menuButton;
    UI::Buttons::HighlightButton* light = item->GetHighlightButton();
    ASSERT_NE(light, nullptr);
    item->OnButtonClick();
    s.app.RunFor(0.5);
    EXPECT_TRUE(s.popup()->isShowing());
    EXPECT_TRUE(light->IsHighlighted());
    // Closed another way (its own button): the hide completion puts the light out.
    s.popup()->PopupHide(0);
    s.app.RunFor(0.5);
    EXPECT_FALSE(light->IsHighlighted());
}

TEST(SettingPopupLeave, HomeFromThePausedBattleFadesOutOnceUnpausedEvenWhenClickedTwice) {
    static int homeBuilds;
    homeBuilds = 0;
    Engine::Scenes::Register("HomeScene", [] {
        ++homeBuilds;
        Engine::Node::CreateRoot("Home");
    });
    Settings s(true);
    SettingPopup* popup = s.popup();
    popup->PopupShow(0);
    s.app.RunFor(0.5);
    ASSERT_FLOAT_EQ(Engine::Time::Scale(), 0);
    // The panel stays clickable while it fades: a double click.
    popup->homeButton->OnClick.Raise();
    popup->homeButton->OnClick.Raise();
    EXPECT_FALSE(Manager::GameManager::IsStartGame);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);  // resumed, so the change's fade runs
    EXPECT_TRUE(SceneManager::Instance()->IsChangingScene());
    s.app.RunFor(3);
    EXPECT_EQ(Engine::Scenes::Current(), "HomeScene");
    EXPECT_EQ(homeBuilds, 1);
    EXPECT_FALSE(Manager::GameManager::IsPaused);
    Engine::Scenes::Register("HomeScene", &Manager::Scenes::HomeSceneBuilder::Build);
}
