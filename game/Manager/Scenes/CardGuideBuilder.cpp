#include "Manager/Scenes/CardGuideBuilder.h"

#include <string>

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

namespace {

constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};   // #3b2a20
constexpr Color kPaper{1, 0.973f, 0.882f, 1};      // #fff8e1
constexpr Color kWood{0.553f, 0.431f, 0.388f, 1};  // #8d6e63
constexpr Vec4 kPanelBorder{60, 60, 60, 60};
constexpr Vec4 kChipBorder{44, 44, 44, 44};
constexpr Vec4 kButtonBorder{64, 64, 64, 64};

constexpr Vec2 kPanelSize{1560, 900};
constexpr float kGridWidth = 5 * (BattleUiBuilder::CardWidth + 8) + 4 * 18 + 20;

Rectangle* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor = {.5f, .5f}) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(anchor);
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

Image* Sliced(Node* parent, const std::string& name, const char* sprite, Vec4 border, Vec2 pos, Vec2 size,
              Vec2 anchor = {.5f, .5f}) {
    Image* img = Box(parent, name, pos, size, anchor)->GetNode().Add<Image>();
    img->SetSprite(sprite);
    img->SetType(ImageType::Sliced);
    img->SetSliceBorder(border);
    return img;
}

Text* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color,
            TextAlignH h = TextAlignH::Center, bool wrap = false) {
    Node* n = parent->CreateChild(name);
    n->Add<Rectangle>()->Stretch();
    Text* t = n->Add<Text>();
    TextStyle st;
    st.size = size;
    st.alignH = h;
    st.alignV = wrap ? TextAlignV::Top : TextAlignV::Middle;
    st.wrap = wrap;
    st.lineSpacing = wrap ? 1.15f : 1.0f;
    t->SetStyle(st);
    t->SetColor(color);
    t->SetText(text);
    t->SetPointerTarget(false);
    return t;
}

Toggle* Tab(Node* parent, const std::string& name, const char* text, float x, ToggleSet* set) {
    Rectangle* r = Box(parent, name, {x, 0}, {210, 88}, {0, .5f});
    Image* back = r->GetNode().Add<Image>();
    back->SetSprite("ui_chip");
    back->SetType(ImageType::Sliced);
    back->SetSliceBorder(kChipBorder);
    Image* on = Sliced(&r->GetNode(), "On", "ui_chip_on", kChipBorder, {0, 0}, {210, 88});
    on->SetPointerTarget(false);
    Label(&r->GetNode(), "Text", text, 40, kInk);
    Toggle* toggle = r->GetNode().Add<Toggle>();
    Commons::CustomComponent::SoundToggle::AddTo(r->GetNode());
    toggle->SetCheckGraphic(on);
    toggle->SetSet(set);
    return toggle;
}

Button* TextButton(Node* parent, const std::string& name, const char* text, const char* sprite, Vec2 pos,
                   Vec2 size, Vec2 anchor, float textSize, Color textColor) {
    Image* img = Sliced(parent, name, sprite, kButtonBorder, pos, size, anchor);
    img->GetNode().Add<DropShadow>()->SetOffset({0, -5});
    Button* button = img->GetNode().Add<Button>();
    Commons::CustomComponent::SoundButton::AddTo(img->GetNode());
    Text* label = Label(&img->GetNode(), "Text", text, textSize, textColor);
    label->SetOutline(kInk, 2.5f);
    return button;
}

}  // namespace

UI::Popups::CardGuidePopup* CardGuideBuilder::Build(Node* canvas, Items::Cards::Card* cardTemplate, Node* slotTemplate) {
    using UI::Popups::CardGuidePopup;

    // The veil over the battle while the guide is open; it fades with the panel.
    Node* veil = canvas->CreateChild("CardGuideDim");
    veil->Add<Rectangle>()->Stretch();
    auto* veilGroup = veil->Add<Group>();
    veilGroup->SetAlpha(0);
    veilGroup->SetBlocksPointer(false);
    veil->Add<Image>()->SetColor({0.05f, 0.04f, 0.03f, 0.45f});

    Rectangle* rect = Box(canvas, "CardGuidePopup", {0, -1300}, kPanelSize);
    rect->GetNode().Add<Group>();
    CardGuidePopup* guide = rect->GetNode().Add<CardGuidePopup>();
    guide->showStartSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_in");
    guide->hideSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_out");
    guide->posDisplay = {0, -10};
    guide->posHidden = {0, -1300};
    guide->closesOnEscape = true;
    guide->ParkHidden();
    Node* root = &guide->GetNode();
    guide->dim = veilGroup;

    Image* frame = Sliced(root, "Frame", "ui_panel_wood", kPanelBorder, {0, 0}, kPanelSize + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = Sliced(&frame->GetNode(), "Paper", "ui_panel_paper", kPanelBorder, {0, 0}, kPanelSize);
    Node* page = &paper->GetNode();

    Rectangle* title = Box(page, "Title", {0, -20}, {600, 76}, {.5f, 1});
    Label(&title->GetNode(), "Text", TitleText, 48, kInk);

    // Tabs over the grid.
    Rectangle* tabs = Box(page, "Tabs", {40, -140}, {kGridWidth, 88}, {0, 1});
    auto* set = tabs->GetNode().Add<ToggleSet>();
    guide->factionAllyToggle = Tab(&tabs->GetNode(), "Toggle_Ally", AllyTabText, 0, set);
    guide->factionEnemyToggle = Tab(&tabs->GetNode(), "Toggle_Enemy", EnemyTabText, 230, set);

    // The grid of slots, five to a row, on a darker paper.
    Image* well = Sliced(page, "Well", "ui_chip", kChipBorder, {30, -240}, {kGridWidth + 20, 620}, {0, 1});
    well->SetColor({0.86f, 0.78f, 0.62f, 1});
    Rectangle* grid = Box(&well->GetNode(), "Content", {0, -14}, {kGridWidth, 600}, {.5f, 1});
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
    Rectangle* details = Box(page, "Details", {-40, -110}, {detailsWidth, 760}, {1, 1});
    Node* d = &details->GetNode();
    Image* stage = Sliced(d, "Stage", "ui_chip", kChipBorder, {0, 0}, {detailsWidth, 330}, {.5f, 1});
    stage->SetColor({0.80f, 0.91f, 0.62f, 1});
    Rectangle* pictureRect = Box(&stage->GetNode(), "Picture", {0, 10}, {300, 300}, {.5f, 0});
    auto* picture = pictureRect->GetNode().Add<SkeletonImage>();
    picture->SetPointerTarget(false);
    guide->characterSkeleton = picture;

    Rectangle* nameRect = Box(d, "Name", {0, -346}, {detailsWidth, 64}, {.5f, 1});
    guide->cardNameText = Label(&nameRect->GetNode(), "Text", "", 50, kInk);
    Rectangle* descRect = Box(d, "Description", {0, -420}, {detailsWidth - 20, 110}, {.5f, 1});
    guide->descriptionText = Label(&descRect->GetNode(), "Text", "", 30, kInk, TextAlignH::Left, true);

    const float cellW = (detailsWidth - 16) / 2;
    for (size_t i = 0; i < CardGuidePopup::StatsLabels.size(); ++i) {
        const float x = (i % 2 == 0) ? 0 : cellW + 16;
        const float y = -548 - 54 * static_cast<float>(i / 2);
        Image* row = Sliced(d, "Stat (" + std::to_string(i) + ")", "ui_chip", kChipBorder, {x, y}, {cellW, 48}, {0, 1});
        row->SetColor({1, 1, 1, 0.55f});
        Rectangle* labelRect = Box(&row->GetNode(), "Label", {18, 0}, {cellW * 0.6f, 48}, {0, .5f});
        Label(&labelRect->GetNode(), "Text", CardGuidePopup::StatsLabels[i], 28, kWood, TextAlignH::Left);
        Rectangle* valueRect = Box(&row->GetNode(), "Value", {-18, 0}, {cellW * 0.4f, 48}, {1, .5f});
        guide->statsTexts[i] = Label(&valueRect->GetNode(), "Text", "", 30, kInk, TextAlignH::Right);
    }

    Button* close = TextButton(root, "CloseButton", "×", "ui_button_gold", {-6, -6}, {96, 96}, {1, 1}, 60, kPaper);
    close->OnClick.Add(guide, [guide] { guide->PopupHide(0); });

    // The open button, a small one next to the top-right corner's.
    Button* open = TextButton(canvas, "CardGuideButton", OpenButtonText, "ui_button_blue", {-234, -18}, {170, 86},
                              {1, 1}, 40, Color::White());
    Engine::Handle<CardGuidePopup> handle(guide);
    open->OnClick.Add(guide, [handle] {
        if (CardGuidePopup* g = handle.Get()) g->PopupShow(0);
    });
    return guide;
}

}  // namespace Manager::Scenes
