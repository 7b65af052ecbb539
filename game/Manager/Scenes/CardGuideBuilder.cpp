/*
 * Assembles the guide's node tree under the canvas and wires its parts into one CardGuidePopup
 * component. Build creates the veil, then the panel with its tabs, grid and details column,
 * storing in the popup the toggles, templates and text widgets it works with later. The grid gets
 * no slots here and the name, description and value texts start empty. A button inside the panel
 * hides the guide, and one on the canvas shows it.
 */
#include "Manager/Scenes/CardGuideBuilder.h"

#include <string>

#include "UI/Components/UiElements.h"
#include "Commons/CustomComponent/SoundButton.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/CustomComponent/SoundToggle.h"
#include "Items/Cards/Card.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "UI/Popups/CardGuidePopup.h"
#include "skeleton/SkeletonImage.h"
#include "ui/Button.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace Manager::Scenes {

using namespace Engine;
using namespace Engine::Ui;

using UI::Components::UiElements;

namespace {

constexpr Vec2 kPanelSize{1560, 900};
// Five columns of card plus 8, four gaps of 18, and 10 of padding on either side. The cell size,
// spacing, padding and column count given to the GridLayout in Build repeat these numbers, so
// change them together or the cards no longer fill the row exactly.
constexpr float kGridWidth = 5 * (BattleUiBuilder::CardWidth + 8) + 4 * 18 + 20;

// The tab's own chip is the unselected look; the "On" chip of the same size covers it and serves
// as the toggle's check graphic. It is no pointer target, so a press goes to the chip beneath that
// carries the toggle.
Toggle* Tab(Node* parent, const std::string& name, const char* text, float x, ToggleSet* set) {
    Rectangle* r = UiElements::Box(parent, name, {x, 0}, {210, 88}, {0, .5f});
    UiElements::SlicedOn(r->GetNode(), "ui_chip", UiElements::ChipBorder);
    Image* on = UiElements::Sliced(&r->GetNode(), "On", "ui_chip_on", UiElements::ChipBorder, {0, 0}, {210, 88});
    on->SetPointerTarget(false);
    UiElements::Label(&r->GetNode(), "Text", text, 40, UiElements::Ink);
    Toggle* toggle = r->GetNode().Add<Toggle>();
    Commons::CustomComponent::SoundToggle::AddTo(r->GetNode());
    toggle->SetCheckGraphic(on);
    toggle->SetSet(set);
    return toggle;
}

// Shared by the close and open buttons. Both pass a light text colour, which the dark outline
// keeps readable on the coloured sprites.
Button* TextButton(Node* parent, const std::string& name, const char* text, const char* sprite, Vec2 pos,
                   Vec2 size, Vec2 anchor, float textSize, Color textColor) {
    Image* img = UiElements::Sliced(parent, name, sprite, UiElements::ButtonBorder, pos, size, anchor);
    img->GetNode().Add<DropShadow>()->SetOffset({0, -5});
    Button* button = img->GetNode().Add<Button>();
    Commons::CustomComponent::SoundButton::AddTo(img->GetNode());
    Text* label = UiElements::Label(&img->GetNode(), "Text", text, textSize, textColor);
    label->SetOutline(UiElements::Ink, 2.5f);
    return button;
}

}  // namespace

UI::Popups::CardGuidePopup* CardGuideBuilder::Build(Node* canvas, Items::Cards::Card* cardTemplate, Node* slotTemplate) {
    using UI::Popups::CardGuidePopup;

    // The veil over the battle while the guide is open; it fades with the panel.
    Node* veil = canvas->CreateChild("CardGuideDim");
    veil->Add<Rectangle>()->Stretch();
    auto* veilGroup = veil->Add<Group>();
    // The veil stretches over the whole canvas, so while the guide is closed it has to be
    // transparent and also let presses through; otherwise it would swallow input meant for the
    // battle.
    veilGroup->SetAlpha(0);
    veilGroup->SetBlocksPointer(false);
    veil->Add<Image>()->SetColor({0.05f, 0.04f, 0.03f, 0.45f});

    // Made after the veil so that the panel lies over it. The starting offset of -1300 is the same
    // as posHidden below; keep the two equal.
    Rectangle* rect = UiElements::Box(canvas, "CardGuidePopup", {0, -1300}, kPanelSize);
    rect->GetNode().Add<Group>();
    CardGuidePopup* guide = rect->GetNode().Add<CardGuidePopup>();
    guide->showStartSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_in");
    guide->hideSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_out");
    guide->posDisplay = {0, -10};
    guide->posHidden = {0, -1300};
    guide->closesOnEscape = true;
    // Has to follow the position assignments, since parking relies on posHidden already holding
    // the hidden place.
    guide->ParkHidden();
    Node* root = &guide->GetNode();
    guide->dim = veilGroup;

    // The frame is 28 units larger than the paper in both directions, which leaves a wooden rim
    // visible around the page.
    Image* frame = UiElements::Sliced(root, "Frame", "ui_panel_wood", UiElements::PanelBorder, {0, 0}, kPanelSize + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = UiElements::Sliced(&frame->GetNode(), "Paper", "ui_panel_paper", UiElements::PanelBorder, {0, 0}, kPanelSize);
    Node* page = &paper->GetNode();

    Rectangle* title = UiElements::Box(page, "Title", {0, -20}, {600, 76}, {.5f, 1});
    UiElements::Label(&title->GetNode(), "Text", TitleText, 48, UiElements::Ink);

    // Tabs over the grid.
    Rectangle* tabs = UiElements::Box(page, "Tabs", {40, -140}, {kGridWidth, 88}, {0, 1});
    auto* set = tabs->GetNode().Add<ToggleSet>();
    guide->factionAllyToggle = Tab(&tabs->GetNode(), "Toggle_Ally", AllyTabText, 0, set);
    // The second tab starts at 230: the first one's width of 210 plus a gap of 20. Both join the
    // same ToggleSet.
    guide->factionEnemyToggle = Tab(&tabs->GetNode(), "Toggle_Enemy", EnemyTabText, 230, set);

    // The grid of slots, five to a row, on a darker paper.
    Image* well = UiElements::Sliced(page, "Well", "ui_chip", UiElements::ChipBorder, {30, -240}, {kGridWidth + 20, 620}, {0, 1});
    well->SetColor({0.86f, 0.78f, 0.62f, 1});
    Rectangle* grid = UiElements::Box(&well->GetNode(), "Content", {0, -14}, {kGridWidth, 600}, {.5f, 1});
    auto* layout = grid->GetNode().Add<GridLayout>();
    layout->SetCellSize({BattleUiBuilder::CardWidth + 8, BattleUiBuilder::CardHeight + 8});
    layout->SetSpacing({18, 22});
    layout->SetColumns(CardGuidePopup::SlotsPerRow);
    layout->SetPadding({.left = 10, .right = 10, .top = 12, .bottom = 4});
    guide->content = &grid->GetNode();
    guide->slotTemplate = slotTemplate;
    guide->baseCardTemplate = cardTemplate;

    // The selected character: figure, name, description, statistics.
    const float detailsWidth = kPanelSize.x - kGridWidth - 130;
    // The 130 taken off the width is the well's left margin of 30, its extra 20, a gap of 40
    // between well and details, and the right margin of 40 used here. Moving or widening the well
    // means adjusting that sum.
    Rectangle* details = UiElements::Box(page, "Details", {-40, -110}, {detailsWidth, 760}, {1, 1});
    Node* d = &details->GetNode();
    Image* stage = UiElements::Sliced(d, "Stage", "ui_chip", UiElements::ChipBorder, {0, 0}, {detailsWidth, 330}, {.5f, 1});
    stage->SetColor({0.80f, 0.91f, 0.62f, 1});
    // Anchored to the stage's lower edge and raised by 10, so the figure stands on the ground of
    // the stage; 300 of the 330 height leaves 20 free above.
    Rectangle* pictureRect = UiElements::Box(&stage->GetNode(), "Picture", {0, 10}, {300, 300}, {.5f, 0});
    auto* picture = pictureRect->GetNode().Add<SkeletonImage>();
    picture->SetPointerTarget(false);
    guide->characterSkeleton = picture;

    Rectangle* nameRect = UiElements::Box(d, "Name", {0, -346}, {detailsWidth, 64}, {.5f, 1});
    guide->cardNameText = UiElements::Label(&nameRect->GetNode(), "Text", "", 50, UiElements::Ink);
    Rectangle* descRect = UiElements::Box(d, "Description", {0, -420}, {detailsWidth - 20, 110}, {.5f, 1});
    guide->descriptionText = UiElements::Label(&descRect->GetNode(), "Text", "", 30, UiElements::Ink, TextAlignH::Left,
                                                TextAlignV::Top, true);

    const float cellW = (detailsWidth - 16) / 2;
    // Fills two columns row by row: even indices go left, odd ones right, and i / 2 is the row.
    // Index 3 lands in the right column at y -602. Rows are 48 high at a step of 54, so a fourth
    // row ends at 758 of the 760 available, and a ninth statistic would need a taller column.
    for (size_t i = 0; i < CardGuidePopup::StatsLabels.size(); ++i) {
        const float x = (i % 2 == 0) ? 0 : cellW + 16;
        const float y = -548 - 54 * static_cast<float>(i / 2);
        Image* row = UiElements::Sliced(d, "Stat (" + std::to_string(i) + ")", "ui_chip", UiElements::ChipBorder, {x, y}, {cellW, 48}, {0, 1});
        row->SetColor({1, 1, 1, 0.55f});
        Rectangle* labelRect = UiElements::Box(&row->GetNode(), "Label", {18, 0}, {cellW * 0.6f, 48}, {0, .5f});
        UiElements::Label(&labelRect->GetNode(), "Text", CardGuidePopup::StatsLabels[i], 28, UiElements::Wood, TextAlignH::Left);
        Rectangle* valueRect = UiElements::Box(&row->GetNode(), "Value", {-18, 0}, {cellW * 0.4f, 48}, {1, .5f});
        // The value widget shares its index with the label in StatsLabels, so reordering the
        // labels also changes which number stands beside which name.
        guide->statsTexts[i] = UiElements::Label(&valueRect->GetNode(), "Text", "", 30, UiElements::Ink, TextAlignH::Right);
    }

    Button* close = TextButton(root, "CloseButton", "×", "ui_button_gold", {-6, -6}, {96, 96}, {1, 1}, 60, UiElements::Paper);
    // This button sits inside the guide's own node, so the plain pointer is enough. The argument 0
    // leaves the duration to the popup.
    close->OnClick.Add(guide, [guide] { guide->PopupHide(0); });

    // The open button, a small one next to the top-right corner's.
    Button* open = TextButton(canvas, "CardGuideButton", OpenButtonText, "ui_button_blue", {-234, -18}, {170, 86},
                              {1, 1}, 40, Color::White());
    // The open button hangs on the canvas rather than under the guide, so its callback holds a
    // handle and does nothing once the guide is gone.
    Engine::Handle<CardGuidePopup> handle(guide);
    open->OnClick.Add(guide, [handle] {
        if (CardGuidePopup* g = handle.Get()) g->PopupShow(0);
    });
    return guide;
}

}  // namespace Manager::Scenes
