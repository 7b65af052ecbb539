/*
 * Assembles the test panel as a small tree under the canvas: a root that is moved, clipped and
 * hidden as one, a stretched body with the buttons, and a title corner on top. Two components
 * divide the work: TestPanelButton on the root carries out the actions, and TestPanel on the title
 * opens, collapses and drags the root through references assigned here. The helper functions only
 * create widgets; Build connects the clicks afterwards, when the fields holding the buttons are
 * filled.
 */
#include "Test/TestPanelBuilder.h"

#include <string>

#include "Test/TestPanel.h"
#include "Test/TestPanelButton.h"
#include "UI/Components/UiElements.h"
#include "ui/Button.h"
#include "ui/ClipRect.h"
#include "ui/DropShadow.h"
#include "ui/Dropdown.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Test {

using namespace Engine;
using namespace Engine::Ui;
using UI::Components::UiElements;

namespace {

// The panel: its title corner is what the collapsed clip leaves visible.
constexpr Vec2 kPanelSize{360, 620};
// Derived from the clip so that the title fills exactly what a collapsed panel leaves visible: 360
// - 160 = 200 wide and 620 - 540 = 80 high. Changing the panel's size or the insets resizes the
// title along with it.
constexpr Vec2 kTitleSize{kPanelSize.x - TestPanel::CollapsedInsets.z, kPanelSize.y - TestPanel::CollapsedInsets.y};
// Two columns fill the width: 12 + 164 + 8 + 164 = 348, which leaves the same margin of 12 on the
// right.
constexpr Vec2 kButtonSize{164, 66};
constexpr float kRowStep = 78;
// Starts 16 below the title, at -96. Six rows at a step of 78 end at -552, which leaves 68 at the
// bottom for the key hint.
constexpr float kFirstRowTop = -kTitleSize.y - 16;
constexpr float kFontSize = 24;

// Offset from the body's top-left corner, with y negative going down: row 1, column 1 gives {184,
// -174}.
Vec2 Cell(int row, int column) { return {12 + column * (kButtonSize.x + 8), kFirstRowTop - row * kRowStep}; }

// Creates the button without an action. Its caption must stay the first Text below the button's
// node, because TestPanelButton::SetLabel searches there to rewrite it.
Button* ActionButton(Node* body, const std::string& name, const char* caption, int row, int column) {
    Image* bg = UiElements::Sliced(body, name, "ui_chip", UiElements::ChipBorder, Cell(row, column), kButtonSize, {0, 1});
    Button* b = bg->GetNode().Add<Button>();
    ColorTint tint;
    tint.highlighted = {1.04f, 1.04f, 1.04f, 1};
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};
    b->SetTint(tint);
    UiElements::Label(&bg->GetNode(), "Text", caption, kFontSize, UiElements::Ink);
    return b;
}

// Leaves the options empty; TestPanelButton::Start fills them from the enemy list.
Dropdown* EnemyDropdown(Node* body, int row, int column) {
    Image* box = UiElements::Sliced(body, "EnemyNameDropdown", "ui_chip", UiElements::ChipBorder, Cell(row, column),
                                    kButtonSize, {0, 1});
    box->SetColor({0.93f, 0.88f, 0.76f, 1});
    Dropdown* d = box->GetNode().Add<Dropdown>();
    Rectangle* cap = UiElements::Box(&box->GetNode(), "Caption", {0, 0}, {0, 0});
    cap->Stretch(12, 0, 26, 0);
    // A small font, since the caption has only 164 - 12 - 26 = 126 units for an enemy id.
    Text* caption = UiElements::Label(&cap->GetNode(), "Text", "", 17, UiElements::Ink, TextAlignH::Left);
    Rectangle* arrow = UiElements::Box(&box->GetNode(), "Arrow", {-16, 0}, {24, 28}, {1, .5f}, UiElements::Centre);
    UiElements::Label(&arrow->GetNode(), "Text", "▼", 16, UiElements::Ink);
    DropdownStyle style;
    style.panelSprite = "ui_panel_paper";
    style.panelBorder = {40, 40, 40, 40};
    style.itemHeight = 52;
    style.fontSize = 22;
    style.padding = 8;
    d->SetStyle(style);
    d->SetCaption(caption);
    return d;
}

}  // namespace

// Neither hides nor collapses anything: TestPanel::Start picks the first state by platform. The
// returned component sits on the title's node.
TestPanel* TestPanelBuilder::Build(Node& canvas) {
    // Under the settings button in the top-right corner, where the battle shows nothing else.
    Rectangle* rootRect = UiElements::Box(&canvas, "TestPanel", {-24, -160}, kPanelSize, {1, 1}, {1, 1});
    Node* root = &rootRect->GetNode();
    // Two groups are needed because there are two ways to disappear: this one hides the whole
    // panel with its title, while the body's own group goes off when the panel is collapsed.
    Group* rootGroup = root->Add<Group>();
    ClipRect* mask = root->Add<ClipRect>();
    auto* actions = root->Add<TestPanelButton>();

    // The body: a wooden frame with paper, the buttons and a line about the key.
    Rectangle* bodyRect = UiElements::Box(root, "Body", {0, 0}, {0, 0});
    bodyRect->Stretch();
    Node* body = &bodyRect->GetNode();
    Group* bodyGroup = body->Add<Group>();
    Image* wood = UiElements::Sliced(body, "Frame", "ui_panel_wood", UiElements::PanelBorder, {0, 0}, kPanelSize);
    // Stretching makes the frame follow the body in place of the fixed size it was created with;
    // the paper is held 8 inside it to show a wooden rim.
    wood->GetNode().Find<Rectangle>()->Stretch();
    Image* paper = UiElements::Sliced(body, "Paper", "ui_panel_paper", UiElements::PanelBorder, {0, 0}, kPanelSize);
    paper->GetNode().Find<Rectangle>()->Stretch(8, 8, 8, 8);

    // The switch buttons and the dropdown are stored in fields because the actions use them later,
    // to change a caption or read the choice. The remaining buttons are needed only for the
    // binding below.
    actions->spawnEnemyButton = ActionButton(body, "SpawnEnemy", TestPanelButton::SpawnEnemyOffText, 0, 0);
    actions->enemyNameDropdown = EnemyDropdown(body, 0, 1);
    actions->autoSpawnEnemyButton = ActionButton(body, "SpawnEnemyAuto", TestPanelButton::SpawnEnemyAutoOffText, 1, 0);
    Button* burst = ActionButton(body, "Spawn100Enemy", "生成100敌人", 1, 1);
    Button* levelAllies = ActionButton(body, "LevelUpAllAlly", "友军全升级", 2, 0);
    Button* killAllies = ActionButton(body, "KillAllAlly", "友军全阵亡", 2, 1);
    Button* levelEnemies = ActionButton(body, "LevelUpAllEnemy", "敌人全升级", 3, 0);
    Button* killEnemies = ActionButton(body, "KillAllEnemy", "敌人全阵亡", 3, 1);
    Button* equip = ActionButton(body, "AddEquipRandom", "随机装备", 4, 0);
    Button* buffCard = ActionButton(body, "AddEffectCardRandom", "随机增益卡", 4, 1);
    Button* asset = ActionButton(body, "AddAsset", "面包经验+1万", 5, 0);
    actions->noRechargeButton = ActionButton(body, "NoRecharge", TestPanelButton::NoRechargeOffText, 5, 1);
    Rectangle* keyLine = UiElements::Box(body, "KeyHint", {0, 20}, {kPanelSize.x - 40, 36}, {.5f, 0});
    UiElements::Label(&keyLine->GetNode(), "Text", "按 ` 键显示或隐藏", 20, UiElements::Wood);

    // Registers the component together with a member function, so one line per button is enough.
    // The stored buttons are read back with Get, so they must be assigned before this.
    auto bind = [actions](Button* button, void (TestPanelButton::*action)()) { button->OnClick.Add(actions, action); };
    bind(actions->spawnEnemyButton.Get(), &TestPanelButton::SpawnEnemy);
    bind(actions->autoSpawnEnemyButton.Get(), &TestPanelButton::SpawnEnemyAuto);
    bind(burst, &TestPanelButton::Spawn100Enemy);
    bind(levelAllies, &TestPanelButton::LevelUpAllAlly);
    bind(killAllies, &TestPanelButton::KillAllAlly);
    bind(levelEnemies, &TestPanelButton::LevelUpAllEnemy);
    bind(killEnemies, &TestPanelButton::KillAllEnemy);
    bind(equip, &TestPanelButton::AddEquipRandom);
    bind(buffCard, &TestPanelButton::AddEffectCardRandom);
    bind(asset, &TestPanelButton::AddAsset);
    bind(actions->noRechargeButton.Get(), &TestPanelButton::NoRecharge);

    // The title corner, drawn last: a click collapses or opens, a drag moves the panel.
    Image* titleBack = UiElements::Sliced(root, "Title", "ui_chip", UiElements::ChipBorder, {0, 0}, kTitleSize, {0, 1});
    titleBack->SetColor({0.36f, 0.25f, 0.18f, 1});
    titleBack->GetNode().Add<DropShadow>()->SetOffset({0, -4});
    Button* titleButton = titleBack->GetNode().Add<Button>();
    // Shares the title's node with the button: drags that start on the title reach this
    // component's OnPointer, while clicks come through the button's OnClick.
    auto* panel = titleBack->GetNode().Add<TestPanel>();
    // A drag moves the root and not just the title, so body, clip and title travel together.
    panel->moveTarget = rootRect;
    panel->rectMask = mask;
    panel->panelGroup = bodyGroup;
    panel->rootGroup = rootGroup;
    Text* title = UiElements::Label(&titleBack->GetNode(), "Text", "测试面板", 30, UiElements::Paper);
    title->SetOutline(UiElements::Ink, 2);
    panel->titleText = title;
    titleButton->OnClick.Add(panel, &TestPanel::OnClick);
    return panel;
}

}  // namespace Test
