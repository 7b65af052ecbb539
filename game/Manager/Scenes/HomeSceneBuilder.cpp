/*
 * Lays out the title scene in code and hands the finished widgets to HomeScene, which gives them
 * their behaviour. Build registers the statement popup as a template, creates the camera and the
 * canvas with its pictures and buttons, then fills the component's references and calls its
 * OnCreate. The artwork and the figures share one parent so that they zoom, turn and fade as one,
 * while wallpaper, logo and buttons sit outside it and stay put. The popup is not part of the
 * built scene: HomeScene clones it from the template when the statement still has to be accepted.
 */
#include "Manager/Scenes/HomeSceneBuilder.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "Commons/Tools/LayerFilter.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Components/UiElements.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Popups/GameStatementPopup.h"
#include "UI/Popups/SettingPopupBuilder.h"
#include "assets/Templates.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonImage.h"
#include "ui/Group.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/HomeScene.h"
#include "camera/Camera.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Manager::Scenes {

using Engine::Node;
using Engine::Vec2;
using namespace Engine::Ui;
using Engine::TextAlignH;
using Engine::TextAlignV;

namespace {

using UI::Components::UiElements;

// One character of the artwork, drawn from its skeleton in a rectangle of the picture.
Engine::Ui::SkeletonImage* Figure(Node* parent, const char* name, const char* animation, Vec2 pos, Vec2 size) {
    // Loaded before any node is made, so a failure leaves nothing behind in the scene. The caller
    // gets null and leaves that figure out of its list.
    auto data = Engine::SkeletonData::Load(std::string("skeletons/") + name);
    if (!data) {
        Core::ToolKits::Log::Error("HomeScene: 骨骼 skeletons/{} 无法加载", name);
        return nullptr;
    }
    Rectangle* r = UiElements::Box(parent, name, pos, size);
    auto* img = r->GetNode().Add<Engine::Ui::SkeletonImage>();
    img->SetData(std::move(data));
    img->SetStartAnimation(animation);
    img->SetPointerTarget(false);
    // Comes after the data and the start animation, so that it works from both.
    img->Rebuild();
    return img;
}

}  // namespace

// Fills the root of the template. The popup component sits on that same root, which is where
// HomeScene looks for it after cloning.
void HomeSceneBuilder::BuildStatementTemplate(Node& root) {
    root.Add<Rectangle>()->Stretch();
    root.Add<Group>();
    Node* dim = root.CreateChild("ScreenDim");
    dim->Add<Rectangle>()->Stretch();
    dim->Add<Image>()->SetColor({0, 0, 0, 0.6f});

    const Vec2 size{1120, 700};
    // The wood is 28 units larger than the paper each way, 1148 by 728 against 1120 by 700. With
    // both centred, a rim of 14 units shows on every side.
    Image* frame =
        UiElements::Sliced(&root, "Frame", "ui_panel_wood", UiElements::PanelBorder, {0, 0}, size + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = UiElements::Sliced(&frame->GetNode(), "Panel", "ui_panel_paper", UiElements::PanelBorder, {0, 0}, size);
    Node* panel = &paper->GetNode();
    Rectangle* titleBox = UiElements::Box(panel, "Title", {0, size.y / 2 - 70}, {600, 90});
    UiElements::Label(&titleBox->GetNode(), "Text", UI::Popups::GameStatementPopup::Title, 56, UiElements::Ink);
    Rectangle* body = UiElements::Box(panel, "Body", {0, 10}, {size.x - 140, 380});
    UiElements::Label(&body->GetNode(), "Text", UI::Popups::GameStatementPopup::Text, 34, UiElements::Ink,
                      TextAlignH::Left, TextAlignV::Top, true, 1.35f);

    auto* popup = root.Add<UI::Popups::GameStatementPopup>();
    popup->displayMode = popup->hideMode = Core::UI::DynamicUIType::Fade;
    popup->hideDuration = 0.3f;
    // Measured up from the lower edge: -350 + 90 = -260. The buttons are 110 high and reach up to
    // -205, which leaves 25 units below the body text, whose box ends at 10 - 190 = -180. Changing
    // the panel height moves the buttons but not the body.
    const float buttonY = -size.y / 2 + 90;
    popup->cancelButton = UiElements::BigButton(panel, "CancelButton", UI::Popups::GameStatementPopup::CancelText,
                                                "ui_button_blue", UiElements::White, {-230, buttonY}, {380, 110}, 44);
    popup->confirmButton = UiElements::BigButton(panel, "ConfirmButton", UI::Popups::GameStatementPopup::ConfirmText,
                                                 "ui_button_gold", UiElements::Ink, {230, buttonY}, {380, 110}, 48);
}

void HomeSceneBuilder::Build() {
    Commons::Tools::LayerFilter::RegisterLayers();

    // Build runs again each time the title scene is loaded, while the template stays registered,
    // so it is added only if it isn't there yet.
    if (!Engine::Templates::Contains(HomeScene::StatementTemplatePath))
        Engine::Templates::Register(HomeScene::StatementTemplatePath, &HomeSceneBuilder::BuildStatementTemplate);

    // Behind everything a warm dark, seen only at the edges while the picture turns into the door.
    Engine::Camera* camera = Engine::Camera::CreateMain();
    camera->background = {0.16f, 0.11f, 0.08f, 1};

    Node* canvasNode = Node::CreateRoot("MainCanvas");
    Canvas* canvas = canvasNode->Add<Canvas>();
    // The sizes and positions below are in these units; a box of 1920 by 1080 is the whole
    // picture.
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetMatch(1.0f);

    Node* wallNode = canvasNode->CreateChild("ScreenWallpaper");
    wallNode->Add<Rectangle>()->Stretch();
    Image* wallpaper = wallNode->Add<Image>();
    wallpaper->SetSprite("home_wallpaper");
    wallpaper->SetPointerTarget(false);

    // The artwork, scaled, turned and moved as a whole.
    Rectangle* scaled = UiElements::Box(canvasNode, "ScaledScene", {0, 0}, {1920, 1080});
    // HomeScene finds this group by looking on the node of scaledScene and fades the artwork
    // through it. It doesn't block the pointer, since the picture is only decoration.
    scaled->GetNode().Add<Group>()->SetBlocksPointer(false);
    Node* artNode = scaled->GetNode().CreateChild("Artwork");
    artNode->Add<Rectangle>()->Stretch();
    Image* art = artNode->Add<Image>();
    art->SetSprite("home_scene");
    art->SetPointerTarget(false);
    std::vector<Engine::Ref<Engine::Ui::SkeletonImage>> figures;
    struct Spot {
        const char* name;
        const char* animation;
        Vec2 pos, size;
    };
    // Positions count from the centre of the artwork. The first figure is 300 wide at x = -800, so
    // it spans -950 to -650 and just clears the left edge at -960.
    const Spot spots[] = {
        {"Lobber_A1", "melonpult/ready/idle", {-800, -235}, {300, 280}},
        {"Baker_A1", "baker/squat/idle1", {-560, -225}, {250, 280}},
        {"Bard_A1", "guitar/idle", {-330, -235}, {250, 290}},
        {"Cheems_E1", "default/idle", {640, -330}, {230, 170}},
    };
    for (const Spot& spot : spots)
        if (auto* img = Figure(&scaled->GetNode(), spot.name, spot.animation, spot.pos, spot.size)) figures.emplace_back(img);

    Rectangle* logoBox = UiElements::Box(canvasNode, "ScreenLogo", {-560, 370}, {620, 240});
    Image* logo = logoBox->GetNode().Add<Image>();
    logo->SetSprite("home_logo");
    logo->SetPointerTarget(false);
    Rectangle* titleBox = UiElements::Box(&logoBox->GetNode(), "Title", {0, 12}, {620, 180});
    Text* title = UiElements::Label(&titleBox->GetNode(), "Text", "面包防线", 118, UiElements::White);
    title->SetOutline(UiElements::Ink, 7);
    title->SetShadow(UiElements::Ink, {0, -10});

    Button* button = UiElements::BigButton(canvasNode, "StartButton", HomeScene::StartButtonText, "ui_button_gold",
                                           UiElements::Ink, {0, -400}, {460, 130}, 60);
    // HomeScene fades and hides the whole button through this group; without it the start button
    // would have no entrance and no fade-out.
    button->GetNode().Add<Group>();
    // Shown only when an unfinished battle waits (the scene decides).
    Button* resume = UiElements::BigButton(canvasNode, "ContinueButton", HomeScene::ContinueButtonText,
                                           "ui_button_blue", UiElements::White, {0, -255}, {460, 120}, 56);
    // Serves the same purpose for the continue button. That one is 120 high at y = -255 and ends
    // at -315, 20 units above the start button, whose top is at -335.
    resume->GetNode().Add<Group>();

    // The component is added before its references exist, so lookups made at that moment would
    // find nothing.
    HomeScene* home = Node::CreateRoot("HomeScene")->Add<HomeScene>();
    home->mainCanvas = canvas;
    home->startButton = button;
    home->continueButton = resume;
    home->screenWallpaper = wallpaper;
    home->screenLogo = logo;
    home->scaledScene = scaled;
    home->characters = std::move(figures);
    // HomeScene switches both of these off while the statement waits, so they have to be handed
    // over here.
    const auto settings = UI::Popups::SettingPopupBuilder::Build(false);
    home->escapeKey = settings.escape;
    home->settingButton = settings.menuButton;
    // Called by hand now that the references are set, so that the groups and the label are found
    // before Start runs.
    home->OnCreate();
    // Scripts that drive the window wait for this line before they click.
    Core::ToolKits::Log::Info("HomeScene: scene built");
}

std::vector<std::string> HomeSceneBuilder::ArtGroups() {
    // The figures' rigs draw from their own groups: keep this list with the spots above. Together
    // they are a little more than one page holds; in this order the artwork, the figures and the
    // icons fill the first page and the interface opens the second.
    return {"home", "lobber", "baker", "bard", "cheems", "icon", "ui"};
}

// Ties Build to the scene's name, so that loading the scene by that name runs it.
BF_REGISTER_SCENE(SceneManager::HomeSceneName, &HomeSceneBuilder::Build);

}  // namespace Manager::Scenes
