#include "Showcase/UiShowcase.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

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

namespace {

// Tells scripted checks (the phone test in a browser) where to tap: the centre of its rectangle,
// in drawable pixels from the top-left, once layout has placed it.
class ReportTapPoint : public Component {
    BF_COMPONENT(ReportTapPoint)
public:
    void Update() override {
        if (_reported || ++_frames < 2) return;
        const Rectangle* r = GetNode().Find<Rectangle>();
        if (!r) return;
        Vec3 c[4];
        r->WorldCorners(c);
        float x = (c[0].x + c[2].x) * 0.5f, y = (c[0].y + c[2].y) * 0.5f;
        Log::Info("UiShowcase: test button at {:.0f} {:.0f}", x, Platform::ScreenSize().y - y);
        _reported = true;
    }

private:
    int _frames = 0;
    bool _reported = false;
};

// Palette of the art direction.
constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};       // #3b2a20 outlines and text on paper
constexpr Color kPaper{1, 0.973f, 0.882f, 1};          // #fff8e1
constexpr Color kGold{0.957f, 0.706f, 0, 1};            // #f4b400
constexpr Color kBlue{0.259f, 0.647f, 0.961f, 1};       // #42a5f5
constexpr Color kGrass{0.545f, 0.765f, 0.290f, 1};      // #8bc34a
constexpr Color kRed{0.898f, 0.224f, 0.208f, 1};        // #e53935
constexpr Color kWhite{1, 1, 1, 1};

// Sprite borders in sprite pixels (the art is rasterised at twice its SVG size).
constexpr Vec4 kPanelBorder{60, 60, 60, 60};
constexpr Vec4 kButtonBorder{64, 64, 64, 64};
constexpr Vec4 kChipBorder{44, 44, 44, 44};
constexpr Vec4 kTrackBorder{30, 30, 30, 30};
constexpr Vec4 kRowBorder{36, 36, 36, 36};

Rectangle* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor = {.5f, .5f}) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetAnchors(anchor, anchor);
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
            TextAlignH h = TextAlignH::Center, TextAlignV v = TextAlignV::Middle) {
    Node* n = parent->CreateChild(name);
    n->Add<Rectangle>()->Stretch();
    Text* t = n->Add<Text>();
    TextStyle st;
    st.size = size;
    st.alignH = h;
    st.alignV = v;
    st.wrap = false;
    t->SetStyle(st);
    t->SetColor(color);
    t->SetText(text);
    return t;
}

// Headline text: white with a dark outline and a drop shadow, so it reads on wood.
Text* Headline(Node* parent, const std::string& text, float size, Vec2 pos, Vec2 box) {
    Rectangle* r = Box(parent, "Headline", pos, box);
    Text* t = Label(&r->GetNode(), "Text", text, size, kWhite);
    t->SetOutline(kInk, size * 0.05f);
    t->SetShadow(kInk, {0, -size * 0.08f});
    return t;
}

Button* BigButton(Node* parent, const std::string& name, const std::string& caption, const char* sprite,
                  Color textColor, Vec2 pos, Vec2 size, float fontSize) {
    Image* bg = Sliced(parent, name, sprite, kButtonBorder, pos, size);
    Button* b = bg->GetNode().Add<Button>();
    ColorTint tint;
    tint.highlighted = {1.04f, 1.04f, 1.04f, 1};
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};  // the darker pressed state
    b->SetTint(tint);
    bg->GetNode().Add<DropShadow>()->SetOffset({0, -6});
    Rectangle* face = Box(&bg->GetNode(), "Face", {0, 6}, {0, 0});
    face->Stretch(0, 12, 0, 0);
    Label(&face->GetNode(), "Caption", caption, fontSize, textColor);
    return b;
}

Image* Panel(Node* parent, const std::string& title, Vec2 pos, Vec2 size) {
    Image* frame = Sliced(parent, title + " Frame", "ui_panel_wood", kPanelBorder, pos, size + Vec2{28, 28});
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Image* paper = Sliced(&frame->GetNode(), title, "ui_panel_paper", kPanelBorder, {0, 0}, size);
    Rectangle* header = Box(&paper->GetNode(), "Header", {0, -20}, {size.x - 40, 70}, {.5f, 1});
    header->SetPivot({.5f, 1});
    Label(&header->GetNode(), "Title", title, 44, kInk);
    Rectangle* rule = Box(&paper->GetNode(), "Rule", {0, -96}, {size.x - 80, 4}, {.5f, 1});
    rule->GetNode().Add<Image>()->SetColor(kInk.WithAlpha(0.25f));
    return paper;
}

// ---- the controls panel -------------------------------------------------------------------------

void BuildControls(Node* panel) {
    Node* root = panel;
    Text* status = nullptr;
    {
        Rectangle* r = Box(root, "Status", {0, 40}, {480, 40}, {.5f, 0});
        status = Label(&r->GetNode(), "Text", "点击按钮试试", 28, kInk.WithAlpha(0.7f));
    }
    Button* start = BigButton(root, "StartButton", "开始战斗", "ui_button_gold", kInk, {0, 220}, {440, 120}, 56);
    start->GetNode().Add<ReportTapPoint>();
    Handle<Text> statusHandle(status);
    auto clicks = std::make_shared<int>(0);
    start->OnClick.Add([statusHandle, clicks] {
        ++*clicks;
        Log::Info("UiShowcase: button clicked");
        if (Text* t = statusHandle.Get()) t->SetText(fmt::format("开始战斗 已点击 {} 次", *clicks));
    });
    Button* settings = BigButton(root, "SettingsButton", "设置", "ui_button_blue", kWhite, {0, 80}, {440, 96}, 44);
    settings->OnClick.Add([statusHandle] {
        Log::Info("UiShowcase: button clicked");
        if (Text* t = statusHandle.Get()) t->SetText("设置 已点击");
    });

    // Frame-rate chips in a set: one is always chosen.
    {
        Rectangle* caption = Box(root, "FpsCaption", {-170, -30}, {120, 60});
        Label(&caption->GetNode(), "Text", "帧率", 32, kInk, TextAlignH::Left);
        Rectangle* row = Box(root, "FpsRow", {60, -30}, {380, 76});
        ToggleSet* set = row->GetNode().Add<ToggleSet>();
        const char* names[] = {"30", "60", "144"};
        for (int i = 0; i < 3; ++i) {
            Image* chip = Sliced(&row->GetNode(), std::string("Toggle_") + names[i], "ui_chip", kChipBorder,
                                 {-125.0f + 125 * i, 0}, {112, 72});
            Toggle* t = chip->GetNode().Add<Toggle>();
            Image* on = Sliced(&chip->GetNode(), "On", "ui_chip_on", kChipBorder, {0, 0}, {112, 72});
            on->SetPointerTarget(false);
            t->SetCheckGraphic(on);
            t->SetSet(set);
            Label(&chip->GetNode(), "Label", names[i], 32, kInk);
            if (i == 1) t->SetOnWithoutNotify(true);
        }
    }

    // Volume slider with its value shown.
    {
        Rectangle* caption = Box(root, "VolumeCaption", {-170, -130}, {120, 60});
        Label(&caption->GetNode(), "Text", "音量", 32, kInk, TextAlignH::Left);
        Image* track = Sliced(root, "Volume", "ui_track", kTrackBorder, {30, -130}, {260, 30});
        Slider* s = track->GetNode().Add<Slider>();
        ColorTint noTint;
        noTint.highlighted = noTint.pressed = kWhite;
        s->SetTint(noTint);
        Image* fill = Sliced(&track->GetNode(), "Fill", "ui_track_fill", kTrackBorder, {0, 0}, {0, 0});
        fill->GetNode().Find<Rectangle>()->SetPivot({0, .5f});
        fill->SetPointerTarget(false);
        Image* knob = Box(&track->GetNode(), "Knob", {0, 0}, {56, 56})->GetNode().Add<Image>();
        knob->SetSprite("ui_knob");
        s->SetFill(fill->GetNode().Find<Rectangle>());
        s->SetHandle(knob->GetNode().Find<Rectangle>());
        Rectangle* value = Box(root, "VolumeValue", {205, -130}, {100, 50});
        Text* vt = Label(&value->GetNode(), "Text", "", 32, kInk, TextAlignH::Right);
        Handle<Text> vh(vt);
        s->OnChanged.Add([vh](float v) {
            if (Text* t = vh.Get()) t->SetText(fmt::format("{}%", int(std::lround(v * 100))));
        });
        s->SetValue(0.75f);
    }

    // A dropdown of enemy kinds.
    {
        Image* box = Sliced(root, "EnemyDropdown", "ui_chip", kChipBorder, {0, -230}, {440, 80});
        Dropdown* d = box->GetNode().Add<Dropdown>();
        Rectangle* cap = Box(&box->GetNode(), "Caption", {0, 0}, {0, 0});
        cap->Stretch(28, 0, 70, 0);
        Text* caption = Label(&cap->GetNode(), "Text", "", 32, kInk, TextAlignH::Left);
        Rectangle* arrow = Box(&box->GetNode(), "Arrow", {-38, 0}, {40, 40}, {1, .5f});
        Label(&arrow->GetNode(), "Text", "▼", 26, kInk);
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
    Image* view = Sliced(parent, name, "ui_chip", kChipBorder, pos, size);
    view->SetColor({0.93f, 0.88f, 0.76f, 1});
    view->GetNode().Add<ClipRect>()->SetInsets({6, 6, 6, 6});
    ScrollArea* area = view->GetNode().Add<ScrollArea>();
    area->SetInertia(true);
    content = Box(&view->GetNode(), "Content", {0, 0}, {0, 10}, {0, 1});
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({.5f, 1});
    content->SetSize({0, 10});
    content->GetNode().Add<ContentFit>()->SetFit(false, true);
    area->SetContent(content);
    return area;
}

void BuildLists(Node* panel) {
    static const char* kNames[] = {"面包师", "西瓜投手", "吉他手", "赌徒", "猛禽", "剑士", "柴犬", "巨型柴犬",
                                   "面包师", "西瓜投手", "吉他手", "赌徒"};
    static const char* kIcons[] = {"icon_bread", "icon_exp", "icon_coin"};
    Rectangle* content = nullptr;
    Rectangle* caption = Box(panel, "ListCaption", {-140, 240}, {200, 40}, {.5f, .5f});
    Label(&caption->GetNode(), "Text", "角色", 30, kInk, TextAlignH::Left);
    MakeScroll(panel, "ListView", {0, 85}, {500, 260}, content);
    auto* list = content->GetNode().Add<ListLayout>();
    list->SetSpacing(10);
    list->SetPadding({.left = 12, .right = 12, .top = 12, .bottom = 12});
    for (int i = 0; i < 12; ++i) {
        Image* row = Sliced(&content->GetNode(), fmt::format("Row {}", i), "ui_row", kRowBorder, {}, {476, 76});
        row->GetNode().Add<Button>();
        Image* icon = Box(&row->GetNode(), "Icon", {44, 0}, {56, 56}, {0, .5f})->GetNode().Add<Image>();
        icon->SetSprite(kIcons[i % 3]);
        Rectangle* name = Box(&row->GetNode(), "Name", {90, 0}, {260, 60}, {0, .5f});
        name->SetPivot({0, .5f});
        Label(&name->GetNode(), "Text", kNames[i], 32, kInk, TextAlignH::Left);
        Rectangle* lv = Box(&row->GetNode(), "Level", {-24, 0}, {120, 60}, {1, .5f});
        lv->SetPivot({1, .5f});
        Label(&lv->GetNode(), "Text", fmt::format("Lv.{}", 1 + (i * 7) % 18), 28, kBlue, TextAlignH::Right);
    }

    Rectangle* gridCaption = Box(panel, "GridCaption", {-140, -80}, {200, 40});
    Label(&gridCaption->GetNode(), "Text", "背包", 30, kInk, TextAlignH::Left);
    Rectangle* grid = nullptr;
    MakeScroll(panel, "GridView", {0, -225}, {500, 230}, grid);
    auto* g = grid->GetNode().Add<GridLayout>();
    g->SetCellSize({84, 84});
    g->SetSpacing({10, 10});
    g->SetPadding({.left = 18, .right = 12, .top = 14, .bottom = 14});
    for (int i = 0; i < 23; ++i) {
        Image* cell = Sliced(&grid->GetNode(), fmt::format("Slot {}", i), "ui_row", kRowBorder, {}, {84, 84});
        cell->SetColor(i % 4 == 0 ? Color{1, 0.93f, 0.7f, 1} : kWhite);
        cell->GetNode().Add<Button>();
        Image* icon = Box(&cell->GetNode(), "Icon", {0, 0}, {60, 60})->GetNode().Add<Image>();
        icon->SetSprite(kIcons[(i * 2) % 3]);
        icon->SetPointerTarget(false);
    }
}

// ---- the effects panel --------------------------------------------------------------------------

void BuildEffects(Node* panel) {
    // A cooldown sweep that empties and refills, with its percentage.
    Rectangle* dial = Box(panel, "Cooldown", {-150, 165}, {170, 170});
    Image* back = dial->GetNode().Add<Image>();
    back->SetSprite("ui_disc");
    back->SetColor(kInk);
    Rectangle* inner = Box(&dial->GetNode(), "Sweep", {0, 0}, {156, 156});
    Image* sweep = inner->GetNode().Add<Image>();
    sweep->SetSprite("ui_disc");
    sweep->SetColor(kGold);
    sweep->SetType(ImageType::Radial360);
    sweep->SetFillAmount(0.65f);
    Image* icon = Box(&dial->GetNode(), "Icon", {0, 0}, {96, 96})->GetNode().Add<Image>();
    icon->SetSprite("icon_bread");
    Tween::Fill(sweep, 1.0f, 3.0f)
        .Ease(Ease::Linear)
        .Unscaled()
        .Loops(-1, LoopMode::Restart);

    // Sliced panels: the corners stay crisp at any size.
    Rectangle* slicedCaption = Box(panel, "SlicedCaption", {100, 235}, {200, 40});
    Label(&slicedCaption->GetNode(), "Text", "九宫格", 28, kInk);
    Sliced(panel, "SlicedSmall", "ui_panel_wood", kPanelBorder, {40, 150}, {90, 90});
    Sliced(panel, "SlicedTall", "ui_chip_on", kChipBorder, {160, 150}, {120, 130});

    // A masked area: a big picture scrolled under a clip.
    Rectangle* maskCaption = Box(panel, "MaskCaption", {0, 50}, {480, 40});
    Label(&maskCaption->GetNode(), "Text", "遮罩区域", 28, kInk);
    Image* mask = Sliced(panel, "Mask", "ui_chip", kChipBorder, {0, -40}, {480, 130});
    mask->SetColor({0.72f, 0.9f, 1, 1});
    mask->GetNode().Add<ClipRect>()->SetInsets({8, 8, 8, 8});
    Rectangle* big = Box(&mask->GetNode(), "BigText", {0, 0}, {900, 110});
    Label(&big->GetNode(), "Text", "面包防线 面包防线 面包防线", 84, kRed);
    big->SetAnchoredPosition({200, 0});
    Tween::AnchoredX(big, -200.0f, 4.0f)
        .Ease(Ease::InOutSine)
        .Unscaled()
        .Loops(-1, LoopMode::Alternate);

    // A wrapped paragraph and texts at several sizes.
    Rectangle* para = Box(panel, "Paragraph", {0, -190}, {480, 140});
    Text* p = Label(&para->GetNode(), "Text",
                    "把卡牌拖到草地上放下角色。面包师会烤出面包，西瓜投手把西瓜抛向敌人，吉他手为身边的伙伴加油。"
                    "守住小屋，别让柴犬们闯进来！",
                    26, kInk, TextAlignH::Left, TextAlignV::Top);
    TextStyle st = p->Style();
    st.wrap = true;
    st.lineSpacing = 1.15f;
    p->SetStyle(st);
    Rectangle* sizes = Box(panel, "Sizes", {0, -305}, {480, 60});
    auto* row = sizes->GetNode().Add<ListLayout>();
    row->SetAxis(ListAxis::Horizontal);
    row->SetSpacing(16);
    row->SetCrossAlign(Align::Center);
    const float fontSizes[] = {20, 28, 36, 48};
    for (float fs : fontSizes) {
        Rectangle* r = Box(&sizes->GetNode(), "Size", {}, {fs * 2.3f, 60});
        Label(&r->GetNode(), "Text", "设置", fs, kInk);
    }
}

}  // namespace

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

    Node* bg = root->CreateChild("Background");
    bg->Add<Rectangle>()->Stretch();
    Image* wood = bg->Add<Image>();
    wood->SetSprite("ui_wood_bg");
    wood->SetPointerTarget(false);

    Headline(root, "面包防线", 110, {0, 460}, {900, 130});
    Rectangle* sub = Box(root, "Subtitle", {0, 380}, {900, 50});
    Label(&sub->GetNode(), "Text", "界面组件展示", 36, kPaper)->SetOutline(kInk, 2.5f);

    Image* controls = Panel(root, "控制", {-620, -70}, {560, 760});
    BuildControls(&controls->GetNode());
    Image* lists = Panel(root, "列表", {0, -70}, {560, 760});
    BuildLists(&lists->GetNode());
    Image* effects = Panel(root, "效果", {620, -70}, {560, 760});
    BuildEffects(&effects->GetNode());
    (void)kGrass;
    // Scripts that drive the window wait for this line before they click.
    Log::Info("UiShowcase: scene built");
}

}  // namespace Showcase
