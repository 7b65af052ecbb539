/*
 * Creates the settings interface in code and wires it together. Build makes the canvas, has
 * BuildPopup fill it with the panel, then adds the round menu button and the Esc handler, both of
 * which are given the same popup. Creation order matters, since later nodes draw over earlier
 * ones. BuildPopup lays its rows out downwards from the panel's top edge with a running y, and
 * hands each control to the SettingPopup, whose Start later attaches the listeners and loads the
 * values.
 */
#include "UI/Popups/SettingPopupBuilder.h"

#include <string>

#include "UI/Components/UiElements.h"
#include "Commons/CustomComponent/SoundButton.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/CustomComponent/SoundToggle.h"
#include "Commons/Sounds/SoundManager.h"
#include "UI/Buttons/HighlightButton.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Components/ToggleSwitch.h"
#include "UI/Popups/SettingPopup.h"
#include "Manager/SceneManager.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace UI::Popups {

using Engine::Color;
using Engine::Node;
using Engine::Vec2;
using namespace Engine::Ui;
using Engine::TextAlignH;

using UI::Components::UiElements;

namespace {

// The caption's x is fixed at the left of the panel, so a row can use this once; a second caption
// on the same row has to be placed by hand.
void RowCaption(Node* panel, const std::string& text, float y) {
    Rectangle* r = UiElements::Box(panel, text, {-270, y}, {260, 70});
    UiElements::Label(&r->GetNode(), "Text", text, 38, UiElements::Ink, TextAlignH::Left);
}

// The settings' big buttons click as every button of the menus does.
Button* BigButton(Node* parent, const std::string& name, const std::string& caption, const char* sprite,
                  Color textColor, Vec2 pos, Vec2 size) {
    Button* b = UiElements::BigButton(parent, name, caption, sprite, textColor, pos, size);
    Commons::CustomComponent::SoundButton::AddTo(b->GetNode());
    return b;
}

// The settings' sliders: tracks 34 high under knobs 64 wide.
Slider* MakeSlider(Node* parent, const std::string& name, Vec2 pos, float width, float lo, float hi) {
    return UiElements::SliderBar(parent, name, pos, {width, 34}, 64, lo, hi);
}

Components::ToggleSwitch* MakeSwitch(Node* parent, const std::string& name, Vec2 pos) {
    Image* track = UiElements::Sliced(parent, name, "ui_chip", UiElements::ChipBorder, pos, {190, 76});
    auto* sw = track->GetNode().Add<Components::ToggleSwitch>();
    Commons::CustomComponent::SoundToggle::AddTo(track->GetNode());
    // The knob begins on the negative side and the text on the positive side, which matches the
    // off state set below.
    Rectangle* knobBox = UiElements::Box(&track->GetNode(), "Knob", {-Components::ToggleSwitch::ToggleImageOffset, 0}, {60, 60});
    Image* knob = knobBox->GetNode().Add<Image>();
    knob->SetSprite("ui_disc");
    // The knob takes no pointer input, so a press on it is left to the track that carries the
    // switch.
    knob->SetPointerTarget(false);
    Rectangle* textBox = UiElements::Box(&track->GetNode(), "Label", {Components::ToggleSwitch::ToggleTextOffset, 0}, {80, 60});
    Text* text = UiElements::Label(&textBox->GetNode(), "Text", Components::ToggleSwitch::OffText, 34, UiElements::Ink);
    sw->toggleImage = knob;
    sw->toggleText = text;
    // The image and text are assigned before the state is set, and no listener is told, as this is
    // only a starting look. LoadConfig sets the real value later.
    sw->SetOnWithoutNotify(false);
    return sw;
}

}  // namespace

// Builds the panel under the given canvas and returns it hidden, with its references filled in.
// The restart and home references stay empty unless inBattle is true.
SettingPopup* SettingPopupBuilder::BuildPopup(Node* canvas, bool inBattle) {
    // The popup's root covers the screen, so its dim image fades with the panel.
    Node* rootNode = canvas->CreateChild("SettingPopup");
    rootNode->Add<Rectangle>()->Stretch();
    rootNode->Add<Group>();
    // Created before the frame so that it lies behind the panel and darkens only the scene.
    Node* dimNode = rootNode->CreateChild("ScreenDim");
    dimNode->Add<Rectangle>()->Stretch();
    Image* dim = dimNode->Add<Image>();
    dim->SetColor({0, 0, 0, 0.55f});

    // The battle panel is 180 taller to make room for the restart and home buttons.
    const Vec2 size{880, inBattle ? 940.0f : 760.0f};
    // The frame is 28 larger than the paper in both directions, which leaves a wooden edge of 14
    // on each side: 908 by 968 around 880 by 940 in the battle.
    Image* frame = UiElements::Sliced(rootNode, "Frame", "ui_panel_wood", UiElements::PanelBorder, {0, 0}, size + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = UiElements::Sliced(&frame->GetNode(), "Panel", "ui_panel_paper", UiElements::PanelBorder, {0, 0}, size);
    Node* panel = &paper->GetNode();
    const float top = size.y / 2;

    Rectangle* title = UiElements::Box(panel, "Title", {0, top - 60}, {400, 80});
    UiElements::Label(&title->GetNode(), "Text", "设置", 52, UiElements::Ink);
    Rectangle* rule = UiElements::Box(panel, "Rule", {0, top - 110}, {size.x - 80, 4});
    rule->GetNode().Add<Image>()->SetColor(UiElements::Ink.WithAlpha(0.25f));

    SettingPopup* popup = rootNode->Add<SettingPopup>();
    popup->showStartSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_in");
    popup->hideSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_out");
    popup->displayMode = Core::UI::DynamicUIType::Fade;
    popup->hideMode = Core::UI::DynamicUIType::Fade;
    popup->displayDuration = 0.2f;
    popup->hideDuration = 0.2f;
    popup->closesOnEscape = true;
    popup->screenDimImage = dim;

    // The centre of the first row. With the battle's top of 470 the rows fall at 290, 195, 100, 5
    // and -90; on the title screen, where top is 380, they fall at 200, 105, 10, -85 and -180.
    float y = top - 180;
    // Frame rate: three chips, one always chosen.
    RowCaption(panel, "帧率", y);
    {
        Rectangle* row = UiElements::Box(panel, "FpsToggleGroup", {110, y}, {420, 80});
        ToggleSet* set = row->GetNode().Add<ToggleSet>();
        const char* captions[] = {"30", "60", "144"};
        for (int i = 0; i < 3; ++i) {
            // Both the name and the order of the chips matter: OnFpsToggleChanged finds the level
            // by the node's name, and LoadConfig finds the toggle by its child index. The centres
            // lie at -140, 0 and 140, so chips 124 wide stand 16 apart.
            Image* chip = UiElements::Sliced(&row->GetNode(), SettingPopup::FpsToggleNames[size_t(i)], "ui_chip", UiElements::ChipBorder,
                                 {-140.0f + 140 * i, 0}, {124, 76});
            Toggle* t = chip->GetNode().Add<Toggle>();
            Commons::CustomComponent::SoundToggle::AddTo(chip->GetNode());
            Image* on = UiElements::Sliced(&chip->GetNode(), "On", "ui_chip_on", UiElements::ChipBorder, {0, 0}, {124, 76});
            // The highlight covers the whole chip, so it must let the pointer through to the
            // toggle underneath.
            on->SetPointerTarget(false);
            t->SetCheckGraphic(on);
            t->SetSet(set);
            UiElements::Label(&chip->GetNode(), "Label", captions[i], 34, UiElements::Ink);
            // Gives the set a chosen chip from the start without running listeners. LoadConfig
            // switches to the stored level if that differs.
            if (i == Manager::SceneManager::DefaultFPSLevel) t->SetOnWithoutNotify(true);
        }
        popup->fpsToggleGroup = set;
    }
    y -= 95;
    RowCaption(panel, "界面缩放", y);
    // Shorter than the volume sliders to leave room for the scale text on its right. Its centre
    // moves from 110 to 60 with the width going from 420 to 320, so the left ends still line up at
    // -100.
    popup->uiScaleSlider = MakeSlider(panel, "UIScaleSlider", {60, y}, 320, Manager::SceneManager::UIScaleMin,
                                      Manager::SceneManager::UIScaleMax);
    {
        Rectangle* r = UiElements::Box(panel, "UIScaleText", {310, y}, {140, 60});
        // A placeholder text; LoadConfig replaces it with the current scale.
        popup->uiScaleText = UiElements::Label(&r->GetNode(), "Text", SettingPopup::FormatScale(1), 34, UiElements::Ink, TextAlignH::Right);
    }
    y -= 95;
    RowCaption(panel, "音乐音量", y);
    popup->musicVolumeSlider = MakeSlider(panel, "MusicVolumeSlider", {110, y}, 420, 0, 1);
    y -= 95;
    RowCaption(panel, "音效音量", y);
    popup->sfxVolumeSlider = MakeSlider(panel, "SFXVolumeSlider", {110, y}, 420, 0, 1);
    y -= 95;
    RowCaption(panel, "显示血条", y);
    popup->displayHealthBarToggle = MakeSwitch(panel, "HealthBarToggle", {-70, y});
    {
        // The second caption of this row, placed by hand between the two switches because
        // RowCaption would put it on top of the first.
        Rectangle* r = UiElements::Box(panel, "伤害数字", {145, y}, {170, 70});
        UiElements::Label(&r->GetNode(), "Text", "伤害数字", 38, UiElements::Ink, TextAlignH::Left);
    }
    popup->displayDamageNumberToggle = MakeSwitch(panel, "DamageNumberToggle", {330, y});

    if (inBattle) {
        // A wider step than the 95 between rows, since these buttons are 100 high. In the battle
        // it takes y from -90 to -215.
        y -= 125;
        popup->restartButton = BigButton(panel, "RestartButton", "重新开始", "ui_button_blue", UiElements::White, {-200, y}, {340, 100});
        popup->homeButton = BigButton(panel, "HomeButton", "返回主页", "ui_button_blue", UiElements::White, {200, y}, {340, 100});
    }
    // Placed from the bottom edge rather than from y, so it sits 80 above that edge in both
    // layouts: at -390 in the battle and -300 on the title screen.
    popup->closeButton = BigButton(panel, "CloseButton", inBattle ? "继续游戏" : "确定", "ui_button_gold", UiElements::Ink,
                                   {0, -top + 80}, {400, 104});

    // Hidden last, once everything is built and assigned, so the caller receives a closed panel.
    popup->ParkHidden();
    return popup;
}

// Returns plain pointers to components that live on the new canvas's nodes; the caller does not
// own them.
SettingPopupBuilder::Parts SettingPopupBuilder::Build(bool inBattle, Vec2 buttonPos) {
    Parts parts;
    Node* canvasNode = Node::CreateRoot(CanvasName);
    Canvas* canvas = canvasNode->Add<Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetMatch(1.0f);
    canvas->SetSortOrder(CanvasSortOrder);

    // The panel first: the menu button draws over its dim, lit while the panel is open, and a
    // second click on it closes the panel again.
    parts.popup = BuildPopup(canvasNode, inBattle);
    // Anchored to the top-right corner but positioned by its centre: the default of -90, -90 with
    // a size of 120 leaves 30 units free to the edges of the canvas.
    Image* face = UiElements::Box(canvasNode, "SettingButton", buttonPos, {120, 120}, {1, 1}, UiElements::Centre)->GetNode().Add<Image>();
    face->SetSprite("ui_disc");
    face->SetColor({1, 0.973f, 0.882f, 1});
    Node* buttonNode = &face->GetNode();
    // No group of its own: the button is always on screen, and only its highlight comes and goes.
    Button* button = buttonNode->Add<Button>();
    Commons::CustomComponent::SoundButton::AddTo(*buttonNode);
    buttonNode->Add<DropShadow>()->SetOffset({0, -5});
    Image* icon = UiElements::Box(buttonNode, "Icon", {0, 0}, {84, 84})->GetNode().Add<Image>();
    icon->SetSprite("icon_settings");
    // The icon lies over the button's face and must not take the clicks meant for it.
    icon->SetPointerTarget(false);
    auto* highlight = buttonNode->Add<Buttons::HighlightButton>();
    // It never flies: it stays where it was put (the base parked it at its hidden position).
    highlight->displayMode = highlight->hideMode = Core::UI::DynamicUIType::Fade;
    highlight->posDisplay = highlight->posHidden = buttonPos;
    buttonNode->Find<Rectangle>()->SetAnchoredPosition(buttonPos);

    auto* item = buttonNode->Add<Buttons::MenuItemButton>();
    // The button and the Esc handler act on the same popup, so they share its open or closed
    // state.
    item->popup = parts.popup;
    button->OnClick.Add(item, &Buttons::MenuItemButton::OnButtonClick);
    parts.menuButton = item;

    parts.escape = canvasNode->Add<Components::EscapeKey>();
    // The Esc handler gets the menu button as well as the popup, which is why it is added after
    // both exist.
    parts.escape->settingPopup = parts.popup;
    parts.escape->settingButton = item;
    return parts;
}

}  // namespace UI::Popups
