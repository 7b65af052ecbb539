/*
 * Builds a scene with a headline and three wood-and-paper panels, for controls, lists and effects,
 * in front of a wood background. Build makes the camera and canvas first, then passes the paper
 * node of each panel to one builder function, which hangs its widgets below that node. After the
 * build the scene runs by itself on click and change callbacks and on two endless tweens; the one
 * piece of per-frame code here is the component that logs where the start button is. Callbacks
 * that write to a text keep a Handle to it and test it at each use.
 */
#include "Showcase/UiShowcase.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "UI/Components/UiElements.h"
#include "camera/Camera.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/ClipRect.h"
#include "ui/DropShadow.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiTweens.h"

namespace Showcase {

using namespace Engine;
using namespace Engine::Ui;

using UI::Components::UiElements;

namespace {

// Tells scripted checks (the phone test in a browser) where to tap: the centre of its rectangle,
// in drawable pixels from the top-left, once layout has placed it.
class ReportTapPoint : public Component {
    BF_COMPONENT(ReportTapPoint)
public:
    void Update() override {
        // The first update only counts, and the second is the earliest that can report. Once
        // reported, the first test ends the call and the counter stops growing.
        if (_reported || ++_frames < 2) return;
        const Rectangle* r = GetNode().Find<Rectangle>();
        // Without a rectangle nothing is marked as reported, so the next frame tries again.
        if (!r) return;
        Vec3 c[4];
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre.
        r->WorldCorners(c);
        float x = (c[0].x + c[2].x) * 0.5f, y = (c[0].y + c[2].y) * 0.5f;
        // The corners measure y upward from the bottom, while the log promises y from the top: on
        // a screen 1080 high, a centre at y 300 is logged as 780.
        Log::Info("UiShowcase: test button at {:.0f} {:.0f}", x, Platform::ScreenSize().y - y);
        _reported = true;
    }

private:
    int _frames = 0;
    bool _reported = false;
};

// Headline text: white with a dark outline and a drop shadow, so it reads on wood.
Text* Headline(Node* parent, const std::string& text, float size, Vec2 pos, Vec2 box) {
    Rectangle* r = UiElements::Box(parent, "Headline", pos, box);
    Text* t = UiElements::Label(&r->GetNode(), "Text", text, size, UiElements::White);
    // Outline and shadow scale with the font size to keep their proportions: at size 110 the
    // outline is 5.5 and the shadow falls 8.8 below the letters.
    t->SetOutline(UiElements::Ink, size * 0.05f);
    t->SetShadow(UiElements::Ink, {0, -size * 0.08f});
    return t;
}

// Returns the paper and not the outer frame, so whatever a caller adds is placed relative to the
// paper. The frame is 28 larger in both directions, which leaves a wooden rim of 14 on each side:
// a 560 by 760 paper gets a 588 by 788 frame.
Image* Panel(Node* parent, const std::string& title, Vec2 pos, Vec2 size) {
    Image* frame = UiElements::Sliced(parent, title + " Frame", "ui_panel_wood", UiElements::PanelBorder, pos, size + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = UiElements::Sliced(&frame->GetNode(), title, "ui_panel_paper", UiElements::PanelBorder, {0, 0}, size);
    Rectangle* header = UiElements::Box(&paper->GetNode(), "Header", {0, -20}, {size.x - 40, 70}, {.5f, 1}, UiElements::Centre);
    // With the pivot on the top edge, the -20 is the gap between the paper's top and the header's
    // top. The header then covers 20 to 90 below the paper's top, and the rule, centred at 96 and
    // 4 thick, lies just under it.
    header->SetPivot({.5f, 1});
    UiElements::Label(&header->GetNode(), "Title", title, 44, UiElements::Ink);
    Rectangle* rule = UiElements::Box(&paper->GetNode(), "Rule", {0, -96}, {size.x - 80, 4}, {.5f, 1}, UiElements::Centre);
    rule->GetNode().Add<Image>()->SetColor(UiElements::Ink.WithAlpha(0.25f));
    return paper;
}

// ---- the controls panel -------------------------------------------------------------------------

void BuildControls(Node* panel) {
    Node* root = panel;
    Text* status = nullptr;
    {
        Rectangle* r = UiElements::Box(root, "Status", {0, 40}, {480, 40}, {.5f, 0}, UiElements::Centre);
        status = UiElements::Label(&r->GetNode(), "Text", "点击按钮试试", 28, UiElements::Ink.WithAlpha(0.7f));
    }
    Button* start =
        UiElements::BigButton(root, "StartButton", "开始战斗", "ui_button_gold", UiElements::Ink, {0, 220}, {440, 120}, 56);
    start->GetNode().Add<ReportTapPoint>();
    // The click callbacks run long after this function has returned, so they take a handle, which
    // gives null once the text is gone, in place of the raw pointer.
    Handle<Text> statusHandle(status);
    // The count lives on the heap because the lambda isn't mutable and couldn't change an int it
    // had captured by value. Copies of the callback also share this one count.
    auto clicks = std::make_shared<int>(0);
    start->OnClick.Add([statusHandle, clicks] {
        ++*clicks;
        Log::Info("UiShowcase: button clicked");
        // The count has already gone up here, so clicks are counted even when there is no text
        // left to show them.
        if (Text* t = statusHandle.Get()) t->SetText(fmt::format("开始战斗 已点击 {} 次", *clicks));
    });
    Button* settings =
        UiElements::BigButton(root, "SettingsButton", "设置", "ui_button_blue", UiElements::White, {0, 80}, {440, 96}, 44);
    settings->OnClick.Add([statusHandle] {
        Log::Info("UiShowcase: button clicked");
        if (Text* t = statusHandle.Get()) t->SetText("设置 已点击");
    });

    // Frame-rate chips in a set: one is always chosen.
    {
        Rectangle* caption = UiElements::Box(root, "FpsCaption", {-170, -30}, {120, 60});
        UiElements::Label(&caption->GetNode(), "Text", "帧率", 32, UiElements::Ink, TextAlignH::Left);
        Rectangle* row = UiElements::Box(root, "FpsRow", {60, -30}, {380, 76});
        // The set has to exist before the loop, since each chip's toggle joins it there.
        ToggleSet* set = row->GetNode().Add<ToggleSet>();
        const char* names[] = {"30", "60", "144"};
        // Chip centres fall at -125, 0 and 125. At 112 wide they leave gaps of 13 and span -181 to
        // 181, inside the row's 380.
        for (int i = 0; i < 3; ++i) {
            Image* chip = UiElements::Sliced(&row->GetNode(), std::string("Toggle_") + names[i], "ui_chip", UiElements::ChipBorder,
                                 {-125.0f + 125 * i, 0}, {112, 72});
            Toggle* t = chip->GetNode().Add<Toggle>();
            Image* on = UiElements::Sliced(&chip->GetNode(), "On", "ui_chip_on", UiElements::ChipBorder, {0, 0}, {112, 72});
            // The highlight covers the whole chip. As it takes no pointer, a tap hits the chip
            // below, which carries the toggle.
            on->SetPointerTarget(false);
            t->SetCheckGraphic(on);
            t->SetSet(set);
            UiElements::Label(&chip->GetNode(), "Label", names[i], 32, UiElements::Ink);
            // Index 1 is the "60" chip. It is switched on after joining the set, so the set has
            // its chosen member from the start, and no change callback is fired for this initial
            // state.
            if (i == 1) t->SetOnWithoutNotify(true);
        }
    }

    // Volume slider with its value shown.
    {
        Rectangle* caption = UiElements::Box(root, "VolumeCaption", {-170, -130}, {120, 60});
        UiElements::Label(&caption->GetNode(), "Text", "音量", 32, UiElements::Ink, TextAlignH::Left);
        Slider* s = UiElements::SliderBar(root, "Volume", {30, -130}, {260, 30}, 56);
        Rectangle* value = UiElements::Box(root, "VolumeValue", {205, -130}, {100, 50});
        Text* vt = UiElements::Label(&value->GetNode(), "Text", "", 32, UiElements::Ink, TextAlignH::Right);
        Handle<Text> vh(vt);
        s->OnChanged.Add([vh](float v) {
            // Rounds to the nearest whole percent, where a plain cast would cut down: 0.756 shows
            // as 76%, not 75%.
            if (Text* t = vh.Get()) t->SetText(fmt::format("{}%", int(std::lround(v * 100))));
        });
        // Set only after the callback is attached, so that this first change can fill the label,
        // which was created empty; 0.75 reads 75%.
        s->SetValue(0.75f);
    }

    // A dropdown of enemy kinds.
    {
        Image* box = UiElements::Sliced(root, "EnemyDropdown", "ui_chip", UiElements::ChipBorder, {0, -230}, {440, 80});
        Dropdown* d = box->GetNode().Add<Dropdown>();
        Rectangle* cap = UiElements::Box(&box->GetNode(), "Caption", {0, 0}, {0, 0});
        // Stretching replaces the zero size given above. The 70 on the right keeps the caption off
        // the arrow, which is centred 38 from the right edge and 40 wide, and so reaches 58
        // inwards.
        cap->Stretch(28, 0, 70, 0);
        Text* caption = UiElements::Label(&cap->GetNode(), "Text", "", 32, UiElements::Ink, TextAlignH::Left);
        Rectangle* arrow = UiElements::Box(&box->GetNode(), "Arrow", {-38, 0}, {40, 40}, {1, .5f}, UiElements::Centre);
        UiElements::Label(&arrow->GetNode(), "Text", "▼", 26, UiElements::Ink);
        DropdownStyle style;
        style.panelSprite = "ui_panel_paper";
        style.panelBorder = {40, 40, 40, 40};
        style.itemHeight = 64;
        style.fontSize = 30;
        style.padding = 12;
        d->SetStyle(style);
        d->SetCaption(caption);
        d->SetOptions({"剑士", "柴犬", "巨型柴犬"});
    }
}

// ---- the lists panel ----------------------------------------------------------------------------

ScrollArea* MakeScroll(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Rectangle*& content) {
    Image* view = UiElements::Sliced(parent, name, "ui_chip", UiElements::ChipBorder, pos, size);
    view->SetColor({0.93f, 0.88f, 0.76f, 1});
    // The clip sits 6 inside the chip on each side, so scrolled items disappear before they reach
    // its drawn border.
    view->GetNode().Add<ClipRect>()->SetInsets({6, 6, 6, 6});
    ScrollArea* area = view->GetNode().Add<ScrollArea>();
    area->SetInertia(true);
    // Hands the content node back through the reference parameter. Items belong under this node
    // and not under the view, because it is the one that scrolls.
    content = UiElements::ScrollContent(*area);
    return area;
}

void BuildLists(Node* panel) {
    // The row loop reads this with indices 0 to 11, so the table must keep at least as many names
    // as the loop has rounds. The icons below are picked by remainder and can be any three.
    static const char* kNames[] = {"面包师", "西瓜投手", "吉他手", "赌徒", "猛禽", "剑士", "柴犬", "巨型柴犬",
                                   "面包师", "西瓜投手", "吉他手", "赌徒"};
    static const char* kIcons[] = {"icon_bread", "icon_exp", "icon_coin"};
    Rectangle* content = nullptr;
    Rectangle* caption = UiElements::Box(panel, "ListCaption", {-140, 240}, {200, 40}, {.5f, .5f});
    UiElements::Label(&caption->GetNode(), "Text", "角色", 30, UiElements::Ink, TextAlignH::Left);
    MakeScroll(panel, "ListView", {0, 85}, {500, 260}, content);
    auto* list = content->GetNode().Add<ListLayout>();
    // The layout places the rows, which is why they are created with an empty position. Twelve
    // rows of 76, eleven gaps of 10 and 24 of padding come to 1046, far more than the 260 of the
    // view, so there is something to scroll.
    list->SetSpacing(10);
    list->SetPadding({.left = 12, .right = 12, .top = 12, .bottom = 12});
    for (int i = 0; i < 12; ++i) {
        // The width is the view's 500 less the left and right padding of 12 each.
        Image* row = UiElements::Sliced(&content->GetNode(), fmt::format("Row {}", i), "ui_row", UiElements::RowBorder, {}, {476, 76});
        row->GetNode().Add<Button>();
        Image* icon = UiElements::Box(&row->GetNode(), "Icon", {44, 0}, {56, 56}, {0, .5f}, UiElements::Centre)->GetNode().Add<Image>();
        icon->SetSprite(kIcons[i % 3]);
        Rectangle* name = UiElements::Box(&row->GetNode(), "Name", {90, 0}, {260, 60}, {0, .5f}, UiElements::Centre);
        // A left-edge pivot makes 90 the place where the name starts, 18 past the icon, which ends
        // at 72. The level below does the same from the right edge.
        name->SetPivot({0, .5f});
        UiElements::Label(&name->GetNode(), "Text", kNames[i], 32, UiElements::Ink, TextAlignH::Left);
        Rectangle* lv = UiElements::Box(&row->GetNode(), "Level", {-24, 0}, {120, 60}, {1, .5f}, UiElements::Centre);
        lv->SetPivot({1, .5f});
        // Gives varied levels between 1 and 18 without a random source, so screenshots stay
        // comparable: the first rows show 1, 8, 15 and 4.
        UiElements::Label(&lv->GetNode(), "Text", fmt::format("Lv.{}", 1 + (i * 7) % 18), 28, UiElements::Blue, TextAlignH::Right);
    }

    Rectangle* gridCaption = UiElements::Box(panel, "GridCaption", {-140, -80}, {200, 40});
    UiElements::Label(&gridCaption->GetNode(), "Text", "背包", 30, UiElements::Ink, TextAlignH::Left);
    Rectangle* grid = nullptr;
    MakeScroll(panel, "GridView", {0, -225}, {500, 230}, grid);
    auto* g = grid->GetNode().Add<GridLayout>();
    // Five cells fit across the 500-wide view: 5 x 84 plus 4 gaps of 10 plus 30 of padding is 490.
    // The 23 slots then need five lines, the last with three, and are 488 high against a view of
    // 230.
    g->SetCellSize({84, 84});
    g->SetSpacing({10, 10});
    g->SetPadding({.left = 18, .right = 12, .top = 14, .bottom = 14});
    for (int i = 0; i < 23; ++i) {
        Image* cell = UiElements::Sliced(&grid->GetNode(), fmt::format("Slot {}", i), "ui_row", UiElements::RowBorder, {}, {84, 84});
        // Slots 0, 4, 8 and so on up to 20 get the warm tint, which shows two looks of one sprite.
        cell->SetColor(i % 4 == 0 ? Color{1, 0.93f, 0.7f, 1} : UiElements::White);
        cell->GetNode().Add<Button>();
        Image* icon = UiElements::Box(&cell->GetNode(), "Icon", {0, 0}, {60, 60})->GetNode().Add<Image>();
        icon->SetSprite(kIcons[(i * 2) % 3]);
        // Lets the pointer through to the cell, which holds the button.
        icon->SetPointerTarget(false);
    }
}

// ---- the effects panel --------------------------------------------------------------------------

void BuildEffects(Node* panel) {
    // A cooldown sweep that empties and refills, with its percentage.
    Rectangle* dial = UiElements::Box(panel, "Cooldown", {-150, 165}, {170, 170});
    Image* back = dial->GetNode().Add<Image>();
    back->SetSprite("ui_disc");
    back->SetColor(UiElements::Ink);
    // The sweep is 14 smaller than the dark disc behind it, so a ring 7 wide stays visible around
    // it.
    Rectangle* inner = UiElements::Box(&dial->GetNode(), "Sweep", {0, 0}, {156, 156});
    Image* sweep = inner->GetNode().Add<Image>();
    sweep->SetSprite("ui_disc");
    sweep->SetColor(UiElements::Gold);
    sweep->SetType(ImageType::Radial360);
    // This is the fill the tween starts from; it must be set before the tween is made.
    sweep->SetFillAmount(0.65f);
    Image* icon = UiElements::Box(&dial->GetNode(), "Icon", {0, 0}, {96, 96})->GetNode().Add<Image>();
    icon->SetSprite("icon_bread");
    // Unscaled time keeps this running when the game clock is slowed or stopped, and -1 repeats it
    // without end.
    Tween::Fill(sweep, 1.0f, 3.0f)
        .Ease(Ease::Linear)
        .Unscaled()
        .Loops(-1, LoopMode::Restart);

    // Sliced panels: the corners stay crisp at any size.
    Rectangle* slicedCaption = UiElements::Box(panel, "SlicedCaption", {100, 235}, {200, 40});
    UiElements::Label(&slicedCaption->GetNode(), "Text", "九宫格", 28, UiElements::Ink);
    // The same sprite and border as the big panel frames, here at only 90 by 90, for comparing the
    // corners.
    UiElements::Sliced(panel, "SlicedSmall", "ui_panel_wood", UiElements::PanelBorder, {40, 150}, {90, 90});
    UiElements::Sliced(panel, "SlicedTall", "ui_chip_on", UiElements::ChipBorder, {160, 150}, {120, 130});

    // A masked area: a big picture scrolled under a clip.
    Rectangle* maskCaption = UiElements::Box(panel, "MaskCaption", {0, 50}, {480, 40});
    UiElements::Label(&maskCaption->GetNode(), "Text", "遮罩区域", 28, UiElements::Ink);
    Image* mask = UiElements::Sliced(panel, "Mask", "ui_chip", UiElements::ChipBorder, {0, -40}, {480, 130});
    mask->SetColor({0.72f, 0.9f, 1, 1});
    mask->GetNode().Add<ClipRect>()->SetInsets({8, 8, 8, 8});
    // Wider than the mask on purpose. The clip shows -232 to 232, while the box spans -250 to 650
    // at one end of its travel and -650 to 250 at the other, so it covers the opening throughout.
    Rectangle* big = UiElements::Box(&mask->GetNode(), "BigText", {0, 0}, {900, 110});
    UiElements::Label(&big->GetNode(), "Text", "面包防线 面包防线 面包防线", 84, UiElements::Red);
    // Puts the text at the right-hand end before the tween is created; the alternating loop then
    // swings it between 200 and -200.
    big->SetAnchoredPosition({200, 0});
    Tween::AnchoredX(big, -200.0f, 4.0f)
        .Ease(Ease::InOutSine)
        .Unscaled()
        .Loops(-1, LoopMode::Alternate);

    // A wrapped paragraph and texts at several sizes.
    Rectangle* para = UiElements::Box(panel, "Paragraph", {0, -190}, {480, 140});
    UiElements::Label(&para->GetNode(), "Text",
                    "把卡牌拖到草地上放下角色。面包师会烤出面包，西瓜投手把西瓜抛向敌人，吉他手为身边的伙伴加油。"
                    "守住小屋，别让柴犬们闯进来！",
                    26, UiElements::Ink, TextAlignH::Left, TextAlignV::Top, true);
    Rectangle* sizes = UiElements::Box(panel, "Sizes", {0, -305}, {480, 60});
    auto* row = sizes->GetNode().Add<ListLayout>();
    row->SetAxis(ListAxis::Horizontal);
    row->SetSpacing(16);
    row->SetCrossAlign(Align::Center);
    const float fontSizes[] = {20, 28, 36, 48};
    for (float fs : fontSizes) {
        // Two square characters need about twice the font size in width, and 2.3 leaves a little
        // room. The four boxes with their gaps take 303.6 + 48 = 351.6 of the 480 available.
        Rectangle* r = UiElements::Box(&sizes->GetNode(), "Size", {}, {fs * 2.3f, 60});
        UiElements::Label(&r->GetNode(), "Text", "设置", fs, UiElements::Ink);
    }
}

}  // namespace

// Ties the same name to the same builder as the macro below, for callers that want to register the
// scene explicitly.
void UiShowcase::Register() { Scenes::Register(kSceneName, &UiShowcase::Build); }

BF_REGISTER_SCENE(UiShowcase::kSceneName, &UiShowcase::Build);

void UiShowcase::Build() {
    Camera* cam = Camera::CreateMain();
    cam->background = {0.553f, 0.431f, 0.388f, 1};  // wood

    Node* root = Node::CreateRoot("ShowcaseCanvas");
    Canvas* canvas = root->Add<Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    // Match the height: landscape phones are wider than 16:9, and a half-and-half match would push
    // the headline off the top of a 2.16:1 screen.
    canvas->SetMatch(1.0f);

    // Created before the other children so that they are drawn over it.
    Node* bg = root->CreateChild("Background");
    bg->Add<Rectangle>()->Stretch();
    Image* wood = bg->Add<Image>();
    wood->SetSprite("ui_wood_bg");
    wood->SetPointerTarget(false);

    Headline(root, "面包防线", 110, {0, 460}, {900, 130});
    Rectangle* sub = UiElements::Box(root, "Subtitle", {0, 380}, {900, 50});
    UiElements::Label(&sub->GetNode(), "Text", "界面组件展示", 36, UiElements::Paper)->SetOutline(UiElements::Ink, 2.5f);

    // Panel centres are 620 apart and frames 588 wide, which leaves 32 between neighbours. The
    // outer edges lie 914 from the centre, inside the 960 of a 16:9 screen.
    Image* controls = Panel(root, "控制", {-620, -70}, {560, 760});
    BuildControls(&controls->GetNode());
    Image* lists = Panel(root, "列表", {0, -70}, {560, 760});
    BuildLists(&lists->GetNode());
    Image* effects = Panel(root, "效果", {620, -70}, {560, 760});
    BuildEffects(&effects->GetNode());
    (void)UiElements::Grass;
    // Scripts that drive the window wait for this line before they click.
    Log::Info("UiShowcase: scene built");
}

}  // namespace Showcase
