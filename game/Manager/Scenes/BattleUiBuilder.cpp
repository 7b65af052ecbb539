/*
 * Assembles the battle's screen in one pass and hands the created parts back in a BattleUi. The
 * file-local builders describe node trees that are registered as templates under a path on first
 * use; TemplateComponent fetches them again later, so the deck and the guide share one card
 * template and one slot template. Popup and Counter create panels that start parked at their
 * hidden place, with both resting places stored on them. Build makes the canvases first, because
 * the later pieces hang from them, and publishes them to the game manager and the pools before it
 * adds the panels.
 */
#include "Manager/Scenes/BattleUiBuilder.h"

#include <algorithm>
#include <string>

#include "UI/Components/UiElements.h"
#include "Characters/Common/AllyDataList.h"

#include "Commons/Tools/PoolManager.h"
#include "Commons/Wasted.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardPlacement.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/CardGuideBuilder.h"
#include "UI/CellManager.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Components/SpeedToggle.h"
#include "UI/Components/SpriteNumberGUI.h"
#include "Commons/CustomComponent/AssetChangeText.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "assets/Templates.h"
#include "camera/Camera.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/ClipRect.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Text.h"

namespace Manager::Scenes {

using namespace Engine;
using namespace Engine::Ui;

using UI::Components::UiElements;

namespace {

constexpr const char* kCardTemplatePath = "Prefabs/UI/Card";
constexpr const char* kNoMaskCardPath = "Prefabs/UI/CardNoMask";
constexpr const char* kPlaceholderPath = "Prefabs/UI/CardPlaceholder";
constexpr const char* kSlotPath = "Prefabs/UI/CardSlot";

// ---- templates ----------------------------------------------------------------------------------

void BuildCard(Node& root) {
    // The root carries the frame picture, the Button and the Card; the child nodes below are found
    // through the pointers stored on the Card, not by name. The pictures laid over the frame opt
    // out of pointer hits, so a press lands on the root, where the Button sits.
    Rectangle* rect = root.Add<Rectangle>();
    rect->SetSize({BattleUiBuilder::CardWidth, BattleUiBuilder::CardHeight});
    Image* frame = root.Add<Image>();
    frame->SetSprite("card_frame");
    frame->SetColor(UiElements::CardFrame);
    root.Add<Button>();
    Items::Cards::Card* card = root.Add<Items::Cards::Card>();

    // The picture window, as authored in the frame: 130 of 150 wide, 10 from the top.
    const float w = BattleUiBuilder::CardWidth * 130.0f / 150.0f;
    // With a card 140 wide the picture is about 121.3 square and starts about 9.3 below the top
    // edge. Deriving both from CardWidth keeps the window aligned with the frame art when the card
    // size changes.
    const float inset = BattleUiBuilder::CardWidth * 10.0f / 150.0f;
    Rectangle* picture = UiElements::Box(&root, "Picture", {0, -inset}, {w, w}, {.5f, 1});
    auto* image = picture->GetNode().Add<UI::Components::ShapeImage>();
    image->SetPointerTarget(false);
    card->cardImage = image;

    // The mask uses the same offset and size as the picture, so it covers the portrait and leaves
    // the frame and price free. Its radial type lets it be uncovered as a sweep, and its node
    // starts inactive.
    Rectangle* maskRect = UiElements::Box(&root, "Mask", {0, -inset}, {w, w}, {.5f, 1});
    Image* mask = maskRect->GetNode().Add<Image>();
    mask->SetType(ImageType::Radial360);
    mask->SetColor(Items::Cards::Card::MaskUnclickableColor);
    mask->SetPointerTarget(false);
    maskRect->GetNode().Activate(false);
    card->cardMaskImage = mask;

    Image* plate = UiElements::Sliced(&root, "PricePlate", "card_price_plate", UiElements::PlateBorder, {0, 6}, {104, 34}, {.5f, 0});
    plate->SetPointerTarget(false);
    Rectangle* icon = UiElements::Box(&plate->GetNode(), "BreadIcon", {4, 0}, {34, 34}, {0, .5f});
    Image* iconImage = icon->GetNode().Add<Image>();
    iconImage->SetSprite("icon_bread");
    iconImage->SetPointerTarget(false);
    Rectangle* price = UiElements::Box(&plate->GetNode(), "Price", {-12, 0}, {62, 34}, {1, .5f});
    auto* digits = price->GetNode().Add<UI::Components::SpriteNumberGUI>();
    digits->alignment = UI::Components::HorizontalAlignment::Right;
    digits->size = 0.8f;
    digits->SetColor(UiElements::Paper);
    card->priceText = digits;

    // The glow is 20 wider and 24 taller than the card, so at 160 by 200 it shows as a rim around
    // the frame. It stays inactive until the card is to be highlighted.
    Rectangle* glowRect = UiElements::Box(&root, "Glow", {0, 0}, {BattleUiBuilder::CardWidth + 20, BattleUiBuilder::CardHeight + 24});
    Image* glow = glowRect->GetNode().Add<Image>();
    glow->SetSprite("card_glow");
    glow->SetPointerTarget(false);
    glowRect->GetNode().Activate(false);
    card->cardGlow = glow;

    // Last, so the atlas pictures of the card draw in one go before it.
    Rectangle* nameRect = UiElements::Box(&root, "Name", {0, -inset - w + 24}, {w, 36}, {.5f, 1});
    Text* name = UiElements::Label(&nameRect->GetNode(), "Text", "", 24, Color::White());
    name->SetOutline(UiElements::Ink, 2.5f);
    name->GetNode().Activate(false);
    card->nameText = name;
}

// The plain picture of a card with its price: the drag preview and the card lying on a cell.
void BuildNoMaskCard(Node& root) {
    // The same 130 to 150 ratio as the picture window in BuildCard, so the loose picture has the
    // size of the portrait on the full card. Keep the two formulas in step.
    const float w = BattleUiBuilder::CardWidth * 130.0f / 150.0f;
    Rectangle* rect = root.Add<Rectangle>();
    rect->SetSize({w, w});
    auto* image = root.Add<UI::Components::ShapeImage>();
    image->SetSprite(Items::Cards::Card::BlankPortrait);
    image->SetPointerTarget(false);
    Rectangle* price = UiElements::Box(&root, "Price", {0, 22}, {w, 40}, {.5f, 0});
    price->SetPivot({.5f, .5f});
    auto* digits = price->GetNode().Add<UI::Components::SpriteNumberGUI>();
    digits->size = 1.1f;
}

// Only a rectangle and nothing to draw: in a layout it takes up the full 140 by 176 of a card
// while staying invisible.
void BuildPlaceholder(Node& root) {
    root.Add<Rectangle>()->SetSize({BattleUiBuilder::CardWidth, BattleUiBuilder::CardHeight});
}

// A bare place in the deck's grid: the paper shows through, and the cards of the deck draw one
// after another without a slot picture between them.
void BuildSlot(Node& root) {
    root.Add<Rectangle>()->SetSize({BattleUiBuilder::CardWidth, BattleUiBuilder::CardHeight});
}

// Registers the template only if the path is still unknown, so a second call with the same path
// ignores its build argument and returns the component of the existing tree. Use one builder per
// path. The result is null when the template cannot be fetched or holds no T, and it points into
// the shared template, so a change made through it affects later copies.
template <class T>
T* TemplateComponent(const char* path, void (*build)(Node&)) {
    if (!Templates::Contains(path)) Templates::Register(path, build);
    Node* root = Templates::Get(path);
    return root ? root->Find<T>() : nullptr;
}

// ---- popups -------------------------------------------------------------------------------------

template <class T>
T* Popup(Node* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 shown, Vec2 hidden) {
    // The box is created at the hidden position, and both positions are stored before ParkHidden
    // runs, so the popup is parked with its own values and not with defaults. The Group lets the
    // panel be faded as a whole.
    Rectangle* r = UiElements::Box(parent, name, hidden, size, anchor);
    r->GetNode().Add<Group>();
    T* popup = r->GetNode().Add<T>();
    popup->posDisplay = shown;
    popup->posHidden = hidden;
    popup->ParkHidden();
    return popup;
}

template <class T>
T* Counter(Node* canvas, const std::string& name, const char* icon, Color textColor, float x) {
    // Anchored to the top left corner, with y pointing up: shown, the chip hangs 18 below the
    // screen's top edge; hidden, it sits 140 above it. Only x differs between counters. The child
    // name "Icon" is looked up again in Build for the coins, so it must not change here alone.
    T* counter = Popup<T>(canvas, name, {0, 1}, {230, 84}, {x, -18}, {x, 140});
    Node* node = &counter->GetNode();
    Image* chip = UiElements::Sliced(node, "Chip", "ui_chip", UiElements::ChipBorder, {0, 0}, {230, 84});
    chip->GetNode().Add<DropShadow>()->SetOffset({0, -5});
    Rectangle* iconRect = UiElements::Box(node, "Icon", {10, 0}, {66, 66}, {0, .5f});
    iconRect->GetNode().Add<Image>()->SetSprite(icon);
    Rectangle* valueRect = UiElements::Box(node, "Value", {-18, 0}, {140, 70}, {1, .5f});
    counter->value = UiElements::Label(&valueRect->GetNode(), "Text", "0", 44, textColor, TextAlignH::Right);
    return counter;
}

// Hands back the scrolling content through the reference parameter; callers put their layout and
// items on that node, not on the viewport. The clip is inset by 4 so that scrolled cards are cut
// off inside the chip's border.
ScrollArea* Viewport(Node* parent, Rectangle*& content) {
    Node* view = parent->CreateChild("Viewport");
    Rectangle* vr = view->Add<Rectangle>();
    vr->Stretch(12, 12, 12, 12);
    Image* back = UiElements::SlicedOn(*view, "ui_chip", UiElements::ChipBorder);
    back->SetColor({0.86f, 0.78f, 0.62f, 1});
    view->Add<ClipRect>()->SetInsets({4, 4, 4, 4});
    ScrollArea* area = view->Add<ScrollArea>();
    content = UiElements::ScrollContent(*area);
    return area;
}

}  // namespace

// Registers the card on the first call and returns the shared template's Card afterwards. The deck
// and the guide both receive this same object as the source of their cards.
Items::Cards::Card* BattleUiBuilder::CardTemplate() {
    return TemplateComponent<Items::Cards::Card>(kCardTemplatePath, &BuildCard);
}

// Needs game.mainCamera to be set, as the coordinate conversion and the defeat sequence both take
// it. The deck's height is also fixed here from game.allyDataSO, so allies added to that list
// later do not enlarge the panel.
BattleUiBuilder::BattleUi BattleUiBuilder::Build(GameManager& game, Commons::Tools::PoolManager& pools) {
    BattleUi ui;

    // The interface canvas and the top layer above it (flights and previews), both matched to the
    // screen height so a wide phone keeps the whole hand.
    Node* uiNode = Node::CreateRoot("UICanvas");
    ui.uiCanvas = uiNode->Add<Canvas>();
    ui.uiCanvas->SetSortOrder(UiCanvasOrder);
    ui.uiCanvas->SetMatch(1.0f);
    Node* topNode = Node::CreateRoot("TopUICanvas");
    ui.topUICanvas = topNode->Add<Canvas>();
    ui.topUICanvas->SetSortOrder(TopUiCanvasOrder);
    ui.topUICanvas->SetMatch(1.0f);

    // The scene canvas lies in the world, 62.5 canvas units to a world unit, so a card lying on a
    // cell about fills the row's height; it draws above the lawn and below the characters.
    Node* sceneNode = Node::CreateRoot("SceneCanvas");
    // At a scale of 0.016 the 4000 by 1600 canvas covers 64 by 25.6 world units, and a plain card
    // picture about 121 wide comes out near 1.94 units.
    ui.sceneCanvas = sceneNode->Add<Canvas>();
    ui.sceneCanvas->SetMode(CanvasMode::World);
    ui.sceneCanvas->SetWorldSize({4000, 1600});
    ui.sceneCanvas->SetDrawLayer("Shadow");
    ui.sceneCanvas->SetDrawOrder(-10);
    sceneNode->SetLocalScale({SceneCanvasScale, SceneCanvasScale, 1});
    Node* marks = sceneNode->CreateChild("MarkCards");
    Rectangle* marksRect = marks->Add<Rectangle>();
    marksRect->Stretch();

    // The canvases are published before any popup or counter is created, so those find the shared
    // references already filled in.
    game.uiCanvas = ui.uiCanvas;
    game.topUICanvas = ui.topUICanvas;
    game.sceneCanvas = ui.sceneCanvas;
    game.markCardsParent = marksRect;
    game.baseCardNoMask = TemplateComponent<UI::Components::ShapeImage>(kNoMaskCardPath, &BuildNoMaskCard);
    pools.uiCanvas = uiNode;
    pools.topUICanvas = topNode;
    pools.sceneCanvas = sceneNode;
    Core::ToolKits::PositionConvert2D::Bind(game.mainCamera.Get(), ui.uiCanvas, ui.sceneCanvas);

    // Counters along the top, left to right: bread, experience, coins.
    ui.bread = Counter<UI::Counter::BreadCounterPopup>(uiNode, "BreadCounterPopup", "icon_bread", UiElements::Ink, 236);
    ui.exp = Counter<UI::Counter::ExpCounterPopup>(uiNode, "ExpCounterPopup", "icon_exp", UiElements::Blue, 486);
    ui.coin = Counter<UI::Counter::CoinCounterPopup>(uiNode, "CoinCounterPopup", "icon_coin", UiElements::Ink, 736);
    ui.coin->icon = ui.coin->GetNode().Child("Icon");
    ui.bread->floatTextSpawnPoint = Commons::CustomComponent::AssetChangeText::AddSpawnPoint(ui.bread->GetNode());
    ui.exp->floatTextSpawnPoint = Commons::CustomComponent::AssetChangeText::AddSpawnPoint(ui.exp->GetNode());
    // The floating texts are built under the top canvas, which sorts above the interface, so they
    // are not covered by the counters they rise from.
    Commons::CustomComponent::AssetChangeText::InitializePool(
        Commons::CustomComponent::AssetChangeText::BuildTemplate(topNode, {1, 0.86f, 0.3f, 1}));

    // The hand: a wooden strip down the left edge with a scrolling list of cards.
    {
        // The viewport's margins take 12 on either side, which leaves the width of a card enlarged
        // to GlowScale plus 16, so a highlighted card still fits in the strip.
        const float width = CardWidth * Items::Cards::Card::GlowScale + 40;
        ui.hand = Popup<UI::Popups::CardHandPopup>(uiNode, "CardHandPopup", {0, .5f}, {width, 0}, {8, -50},
                                                   {-width - 40, -50});
        Rectangle* r = ui.hand->GetNode().Find<Rectangle>();
        // Anchoring to the full height of the left edge turns the height into a difference from
        // the canvas: at 1080 the strip is 1080 - 116 = 964 tall. With the offset of -50 that
        // leaves 108 above and 8 below, just clear of the counters, which end 102 below the top.
        r->SetAnchors({0, 0}, {0, 1});
        r->SetSize({width, -116});
        UiElements::SlicedOn(ui.hand->GetNode(), "ui_panel_wood", UiElements::PanelBorder);
        Rectangle* content = nullptr;
        Viewport(&ui.hand->GetNode(), content);
        auto* list = content->GetNode().Add<ListLayout>();
        list->SetSpacing(10);
        list->SetCrossAlign(Align::Center);
        list->SetPadding({.left = 0, .right = 0, .top = 16, .bottom = 16});
        ui.hand->content = &content->GetNode();
        ui.hand->cardPlaceholder = TemplateComponent<Rectangle>(kPlaceholderPath, &BuildPlaceholder);
    }

    // The deck: a paper panel with its grid of slots, five to a row, in the middle of the screen.
    {
        const Vec2 cell{CardWidth + 8, CardHeight + 8};
        // Tall enough for every ally's card, five to a row.
        const int allies = game.allyDataSO ? game.allyDataSO->Count() : 0;
        // Rounds up to whole rows: 11 allies give (11 + 4) / 5 = 3. A missing or empty list still
        // gives one row, so the panel keeps a usable size.
        const float rows = static_cast<float>(std::max(1, (allies + 4) / 5));
        // The width is 5 * 148 + 4 * 18 + 80 = 892. The grid box below is 60 narrower, 832, which
        // is exactly five cells, four gaps and the padding of 10 on both sides. The five used here
        // must match SlotsPerRow. Three rows give a height of 738.
        const Vec2 size{5 * cell.x + 4 * 18 + 80, cell.y * rows + 18 * (rows - 1) + 150};
        // The hidden place lies 1100 below the centre, so on a 1080 screen even a 738 tall panel
        // is wholly under the bottom edge. A much taller deck would need a lower parking place.
        ui.deck = Popup<UI::Popups::CardDeckPopup>(uiNode, "CardDeckPopup", {.5f, .5f}, size, {90, 30}, {90, -1100});
        // The wooden frame is 28 larger than the paper in both directions, which shows as a border
        // of 14 all round.
        Image* frame = UiElements::Sliced(&ui.deck->GetNode(), "Frame", "ui_panel_wood", UiElements::PanelBorder, {0, 0}, size + Vec2{28, 28});
        frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
        Image* paper = UiElements::Sliced(&frame->GetNode(), "Paper", "ui_panel_paper", UiElements::PanelBorder, {0, 0}, size);
        Rectangle* title = UiElements::Box(&paper->GetNode(), "Title", {0, -22}, {size.x - 60, 70}, {.5f, 1});
        UiElements::Label(&title->GetNode(), "Text", "卡组 · 点击卡牌放入手牌", 40, UiElements::Ink);
        Rectangle* grid = UiElements::Box(&paper->GetNode(), "Content", {0, -100}, {size.x - 60, size.y - 130}, {.5f, 1});
        auto* layout = grid->GetNode().Add<GridLayout>();
        layout->SetCellSize(cell);
        layout->SetSpacing({18, 18});
        layout->SetColumns(UI::Popups::CardDeckPopup::SlotsPerRow);
        layout->SetPadding({.left = 10, .right = 10, .top = 4, .bottom = 4});
        ui.deck->content = &grid->GetNode();
        // BuildSlot has to keep a Rectangle on its root: the lookup goes by that type and its
        // result is used at once to reach the node.
        ui.deck->slotTemplate = &TemplateComponent<Rectangle>(kSlotPath, &BuildSlot)->GetNode();
        ui.deck->baseCardTemplate = CardTemplate();
    }

    // The card guide and its button.
    ui.guide = CardGuideBuilder::Build(uiNode, CardTemplate(), &TemplateComponent<Rectangle>(kSlotPath, &BuildSlot)->GetNode());

    // The fast-forward, in the top bar left of the bag (over the sky, not a lane).
    {
        Image* face = UiElements::Box(uiNode, "SpeedToggle", {-548, -6}, {110, 110}, {1, 1})->GetNode().Add<Image>();
        face->SetSprite("ui_disc");
        face->SetColor(UiElements::Paper);
        Node* node = &face->GetNode();
        auto* button = node->Add<Button>();
        // The tint multiplies the disc's paper colour: slightly brighter under the pointer,
        // clearly darker while pressed.
        ColorTint tint;
        tint.highlighted = {1.04f, 1.04f, 1.04f, 1};
        tint.pressed = {0.72f, 0.72f, 0.72f, 1};
        button->SetTint(tint);
        node->Add<DropShadow>()->SetOffset({0, -5});
        // The icon gets no sprite here; the toggle receives the image and the label below and
        // drives them. It ignores the pointer so that presses reach the disc's button.
        Image* icon = UiElements::Box(node, "Icon", {0, 12}, {64, 64})->GetNode().Add<Image>();
        icon->SetPointerTarget(false);
        Rectangle* caption = UiElements::Box(node, "Caption", {0, -30}, {100, 40});
        Text* label = UiElements::Label(&caption->GetNode(), "Text", "1×", 30, Color::White());
        label->SetOutline(UiElements::Ink, 4);
        auto* toggle = node->Add<UI::Components::SpeedToggle>();
        toggle->icon = icon;
        toggle->label = label;
    }

    // The defeat sequence fades the whole interface (and the top layer's flights) away.
    ui.wasted = Commons::Wasted::Create(game.mainCamera.Get(), {uiNode->Add<Group>(), topNode->Add<Group>()});

    // Done last, when the canvases, the hand and the deck that placing a card involves already
    // exist.
    Items::Cards::CardPlacement::InstallCellServices();
    return ui;
}

}  // namespace Manager::Scenes
