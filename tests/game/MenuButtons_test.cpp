// The small interface pieces: menu items keep one grouped popup open and light their buttons
// while it is, highlight buttons grow and shrink under the pointer and light independently,
// switches slide while the game is paused, and the statement takes only its first answer.
#include <gtest/gtest.h>

#include "Core/UI/DynamicUI.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "UI/Buttons/HighlightButton.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Components/ToggleSwitch.h"
#include "UI/Popups/GameStatementPopup.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "assets/Templates.h"
#include "core/Core.h"
#include "input/Input.h"
#include "prefs/Prefs.h"
#include "render/Material.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using UI::Buttons::HighlightButton;
using UI::Buttons::MenuItemButton;

namespace {

// The pointer test relies on this resolution: an item anchored at (0, 0) is hit at screen point
// (960, 540), half of 1920 by 1080.
Engine::Ui::Canvas* MakeCanvas() {
    auto* canvas = Engine::Node::CreateRoot("Canvas")->Add<Engine::Ui::Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    return canvas;
}

// The group starts at alpha 0 and is in place before DynamicUI is added, so the popup begins
// invisible. Both directions fade, so a show or hide needs time to finish and the tests run the
// app before they check the end state.
Core::UI::DynamicUI* MakePopup(Engine::Node* parent, const char* name) {
    Engine::Node* n = parent->CreateChild(name);
    n->Add<Engine::Ui::Rectangle>()->SetSize({400, 300});
    n->Add<Engine::Ui::Group>()->SetAlpha(0);
    auto* ui = n->Add<Core::UI::DynamicUI>();
    ui->displayMode = ui->hideMode = Core::UI::DynamicUIType::Fade;
    return ui;
}

// A menu button: image, button, highlight and the item that binds them to a popup.
MenuItemButton* MakeItem(Engine::Node* parent, const char* name, Engine::Vec2 pos, Core::UI::DynamicUI* popup) {
    Engine::Node* n = parent->CreateChild(name);
    auto* r = n->Add<Engine::Ui::Rectangle>();
    r->SetSize({120, 120});
    r->SetAnchoredPosition(pos);
    n->Add<Engine::Ui::Image>();
    n->Add<Engine::Ui::Button>();
    n->Add<HighlightButton>();
    r->SetAnchoredPosition(pos);
    auto* item = n->Add<MenuItemButton>();
    // The popup is linked before the caller's first app.Step(). The grouping test reads
    // PopupManager() only after that step.
    item->popup = popup;
    return item;
}

// Reads the value from the material the image draws with, not from the button's flag, so it shows
// how far the light has really come.
float OutlineWidth(HighlightButton* b) { return b->GetImage()->GetMaterial()->GetFloat(HighlightButton::OutlineWidth()); }
Engine::Color FillColor(HighlightButton* b) { return b->GetImage()->GetMaterial()->GetColor(HighlightButton::FillColor()); }

}  // namespace

// Follows one exchange between two items: a opens its popup, b opens its own and so pushes a's
// away, then b closes its own. Each 0.5 s run is long enough for a fade to finish.
TEST(MenuItems, OpeningOneGroupedPopupHidesTheOtherAndItsLightGoesOutWhenTheHideEnds) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = MakeCanvas();
    Core::UI::DynamicUI* missions = MakePopup(&canvas->GetNode(), "Missions");
    Core::UI::DynamicUI* ranking = MakePopup(&canvas->GetNode(), "Ranking");
    MenuItemButton* a = MakeItem(&canvas->GetNode(), "MissionButton", {-300, 0}, missions);
    MenuItemButton* b = MakeItem(&canvas->GetNode(), "RankingButton", {300, 0}, ranking);
    app.Step();
    // The registry is reached statically, not through an item, so entries left behind by another
    // test would also break this count.
    ASSERT_EQ(MenuItemButton::PopupManager().size(), 2u);

    a->OnButtonClick();
    app.RunFor(0.5);
    EXPECT_TRUE(missions->isShowing());
    EXPECT_TRUE(a->GetHighlightButton()->IsHighlighted());

    b->OnButtonClick();
    // No frame has run since the click, so b's handler itself must have started the hide of the
    // other popup.
    EXPECT_TRUE(missions->IsHiding());
    EXPECT_TRUE(a->GetHighlightButton()->IsHighlighted());  // until its hide completes
    app.RunFor(0.5);
    EXPECT_FALSE(missions->isShowing());
    EXPECT_TRUE(ranking->isShowing());
    EXPECT_FALSE(a->GetHighlightButton()->IsHighlighted());
    EXPECT_TRUE(b->GetHighlightButton()->IsHighlighted());
    // Each button lights its own copy of the material.
    app.RunFor(0.3);
    // IsHighlighted() is only a flag, while the outline width and fill colour move over time. The
    // extra 0.3 s lets both settle: b at the full width and a fill alpha of 0.3, a back at zero
    // for both.
    EXPECT_FLOAT_EQ(OutlineWidth(b->GetHighlightButton()), HighlightButton::HighlightWidth);
    EXPECT_FLOAT_EQ(OutlineWidth(a->GetHighlightButton()), 0);
    EXPECT_NEAR(FillColor(b->GetHighlightButton()).a, 0.3f, 1e-4f);
    EXPECT_NEAR(FillColor(a->GetHighlightButton()).a, 0, 1e-4f);

    // Clicking the open popup's item closes it and puts the light out at once.
    b->OnButtonClick();
    // The flag is read without stepping a frame, so it must clear inside the click. That differs
    // from a above, whose light waited for its hide to end.
    EXPECT_FALSE(b->GetHighlightButton()->IsHighlighted());
    app.RunFor(0.5);
    EXPECT_FALSE(ranking->isShowing());

    // A destroyed item must take its registry entry with it, bringing the count from 2 to 1. The
    // step gives the destruction a frame to take effect before counting.
    Engine::Destroy(&a->GetNode());
    app.Step();
    EXPECT_EQ(MenuItemButton::PopupManager().size(), 1u);
}

TEST(MenuItems, AHighlightButtonGrowsUnderThePointerShrinksWhilePressedAndFadesItsLightWhilePaused) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = MakeCanvas();
    MenuItemButton* item = MakeItem(&canvas->GetNode(), "Button", {0, 0}, MakePopup(&canvas->GetNode(), "Popup"));
    HighlightButton* b = item->GetHighlightButton();
    app.Step();
    const Engine::Vec2 centre{960, 540};
    Engine::Input::InjectMouseMove(centre);
    // Each injected input gets two frames before the scale is read, so the checks do not demand a
    // response within the very first frame.
    app.Step();
    app.Step();
    EXPECT_FLOAT_EQ(b->GetNode().LocalScale().x, HighlightButton::EnterScale);
    Engine::Input::InjectMouseButton(0, true);
    app.Step();
    app.Step();
    EXPECT_FLOAT_EQ(b->GetNode().LocalScale().x, HighlightButton::PressedScale);
    Engine::Input::InjectMouseButton(0, false);
    app.Step();
    app.Step();
    // Releasing brings the scale to 1, not back to EnterScale, although the pointer is still over
    // the button. Moving away afterwards must leave it at 1.
    EXPECT_FLOAT_EQ(b->GetNode().LocalScale().x, 1);
    Engine::Input::InjectMouseMove({10, 10});
    app.Step();
    app.Step();
    EXPECT_FLOAT_EQ(b->GetNode().LocalScale().x, 1);

    // With the time scale at 0, game time stands still. The outline can only reach alpha 1 in the
    // 0.3 s below if the light runs on unscaled time.
    Engine::Time::SetScale(0);
    b->EnableHighlight(true);
    app.RunFor(0.3);
    EXPECT_NEAR(b->GetImage()->GetMaterial()->GetColor(HighlightButton::OutlineColor()).a, 1, 1e-4f);
    // The scale is set through a static call and not on an object of this test, so it is put back
    // before the test ends.
    Engine::Time::SetScale(1);
}

TEST(ToggleSwitches, ASwitchSlidesAndRelabelsItselfWhileTheGameIsPaused) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = MakeCanvas();
    Engine::Node* n = canvas->GetNode().CreateChild("Switch");
    n->Add<Engine::Ui::Rectangle>()->SetSize({190, 76});
    n->Add<Engine::Ui::Image>();
    auto* sw = n->Add<UI::Components::ToggleSwitch>();
    // The knob and label are created after the switch component and handed to it through its
    // fields. Both must be linked before the first step, after which the switch is expected to
    // have laid them out.
    Engine::Node* knob = n->CreateChild("Knob");
    auto* knobRect = knob->Add<Engine::Ui::Rectangle>();
    sw->toggleImage = knob->Add<Engine::Ui::Image>();
    Engine::Node* label = n->CreateChild("Label");
    auto* labelRect = label->Add<Engine::Ui::Rectangle>();
    sw->toggleText = label->Add<Engine::Ui::Text>();
    app.Step();
    // SetOn has not been called yet, so this is the starting state: off, with the knob on the
    // left.
    EXPECT_EQ(sw->toggleText->GetText(), "关");
    EXPECT_FLOAT_EQ(knobRect->AnchoredPosition().x, -50);

    Engine::Time::SetScale(0);
    // The expected resting state after one flip. Knob and label take opposite sides, so their x
    // values have opposite signs in each row.
    struct Flip {
        bool on;
        const char* text;
        float knobX, labelX;
        Engine::Color color;
    };
    // The order matters: the switch starts off, so "on" has to come first for both rows to be real
    // changes.
    const Flip flips[] = {
        {true, "开", 50, -40, UI::Components::ToggleSwitch::SwitchOnColor},
        {false, "关", -50, 40, UI::Components::ToggleSwitch::SwitchOffColor},
    };
    for (const Flip& f : flips) {
        sw->SetOn(f.on);
        // The text is checked before any frame runs, so SetOn must change it directly. The
        // positions and colour are checked only after 0.2 s of sliding.
        EXPECT_EQ(sw->toggleText->GetText(), f.text);
        app.RunFor(0.2);
        EXPECT_FLOAT_EQ(knobRect->AnchoredPosition().x, f.knobX);
        EXPECT_FLOAT_EQ(labelRect->AnchoredPosition().x, f.labelX);
        EXPECT_EQ(sw->toggleImage->GetColor(), f.color);
    }
    Engine::Time::SetScale(1);
}

TEST(Statement, OnlyTheFirstAnswerCountsAndAcceptingIsStored) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = MakeCanvas();
    Engine::Node* tmpl = Engine::Templates::Get("Prefabs/UI/GameStatementPopup");
    // Both statement tests need this template and either may run first, so it is registered only
    // when it is absent.
    if (!tmpl) {
        Engine::Templates::Register("Prefabs/UI/GameStatementPopup", &Manager::Scenes::HomeSceneBuilder::BuildStatementTemplate);
        tmpl = Engine::Templates::Get("Prefabs/UI/GameStatementPopup");
    }
    ASSERT_NE(tmpl, nullptr);
    Engine::Node* node = Engine::Clone(*tmpl, &canvas->GetNode(), "Statement").Get();
    // The handle reads null once the node is destroyed, so it can be asked at the end, when the
    // raw pointer may no longer be used.
    const Engine::Handle<Engine::Node> handle(node);
    auto* statement = node->Find<UI::Popups::GameStatementPopup>();
    ASSERT_NE(statement, nullptr);
    int confirms = 0;
    statement->OnConfirmButtonClick.Add([&] { ++confirms; });
    app.Step();
    // The test never calls PopupShow: the statement must open itself and accept input within its
    // first frame.
    EXPECT_TRUE(statement->isShowing());
    EXPECT_TRUE(statement->root->Interactive());

    // A double click on "同意", then a late click on "拒绝并退出" while it fades out.
    statement->confirmButton->OnClick.Raise();
    // All three clicks are raised without a frame between them, so the first handler must shut out
    // later answers before it returns, not when the fade ends.
    statement->confirmButton->OnClick.Raise();
    statement->cancelButton->OnClick.Raise();
    EXPECT_EQ(confirms, 1);
    EXPECT_FALSE(Engine::App::ExitRequested());
    EXPECT_EQ(Engine::Prefs::ReadInt(Manager::SceneManager::StatementShowedKey, 0), 1);
    app.RunFor(0.6);
    EXPECT_EQ(handle.Get(), nullptr);  // gone once hidden
}

TEST(Statement, DecliningQuitsAndStoresNothing) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = MakeCanvas();
    if (!Engine::Templates::Contains("Prefabs/UI/GameStatementPopup"))
        Engine::Templates::Register("Prefabs/UI/GameStatementPopup", &Manager::Scenes::HomeSceneBuilder::BuildStatementTemplate);
    Engine::Node* node = Engine::Clone(*Engine::Templates::Get("Prefabs/UI/GameStatementPopup"), &canvas->GetNode(), "S").Get();
    auto* statement = node->Find<UI::Popups::GameStatementPopup>();
    int confirms = 0;
    statement->OnConfirmButtonClick.Add([&] { ++confirms; });
    app.Step();
    statement->cancelButton->OnClick.Raise();
    // The reverse order of the test above: once declined, a confirm must neither raise the event
    // nor store anything.
    statement->confirmButton->OnClick.Raise();
    EXPECT_TRUE(Engine::App::ExitRequested());
    EXPECT_EQ(confirms, 0);
    // Asks whether the key exists, since a stored 0 would also count as storing something. The
    // accepting test writes the same key, so this also relies on prefs not carrying over from one
    // TestApp to the next.
    EXPECT_FALSE(Engine::Prefs::Contains(Manager::SceneManager::StatementShowedKey));
}
