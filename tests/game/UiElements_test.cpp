// The shared interface builders the popups are made of: a box measured from its parent's top-left
// corner lands where the popups' layouts say, a scrolling list's strip spans its view and grows
// downwards, a label keeps the line spacing it is given, and of two popups of one kind in a scene
// only the first is the one the game reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UI/Components/UiElements.h"
#include "UI/Menu/BuffCardDetailPopup.h"
#include "UI/Menu/BuffCardPopup.h"
#include "UI/Menu/EquipDetailPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "app/TestApp.h"
#include "log/Log.h"
#include "ui/Canvas.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Text.h"

using Engine::Vec2;
using UI::Components::UiElements;

namespace {

Engine::Node* MakeCanvas() {
    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>()->SetReferenceResolution({1920, 1080});
    return canvas;
}

// Top-left corner of a rectangle in world space.
Vec2 TopLeftOf(const Engine::Ui::Rectangle& r) {
    Engine::Vec3 c[4];
    r.WorldCorners(c);
    return {c[1].x, c[1].y};
}

}  // namespace

// Offsets are read downwards from the parent's top-left corner, negative ones reach outside it
// (the wooden frame around a paper sheet), and the size is the box's own, whatever the parent's.
TEST(UiElements, AtMeasuresFromTheParentsTopLeftCornerDownwards) {
    Engine::TestApp app;
    Engine::Node* canvas = MakeCanvas();
    Engine::Ui::Rectangle* parent = UiElements::Box(canvas, "Parent", {-100, 50}, {1040, 640});
    app.Step();
    const Vec2 origin = TopLeftOf(*parent);
    struct Case {
        Vec2 topLeft, size;
    };
    const Case cases[] = {{{0, 0}, {554, 330}}, {{40, 26}, {340, 60}}, {{-14, -14}, {1068, 668}}, {{1010, 600}, {88, 88}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.topLeft.x << ", " << c.topLeft.y);
        Engine::Ui::Rectangle* r = UiElements::At(&parent->GetNode(), "Child", c.topLeft, c.size);
        app.Step();
        const Vec2 at = TopLeftOf(*r);
        EXPECT_FLOAT_EQ(at.x - origin.x, c.topLeft.x);
        EXPECT_FLOAT_EQ(origin.y - at.y, c.topLeft.y) << "y grows downwards";
        EXPECT_FLOAT_EQ(r->Width(), c.size.x);
        EXPECT_FLOAT_EQ(r->Height(), c.size.y);
        // Nested: the child's own top-left corner is the origin of its children.
        Engine::Ui::Rectangle* inner = UiElements::At(&r->GetNode(), "Inner", {14, 14}, {10, 10});
        app.Step();
        EXPECT_FLOAT_EQ(TopLeftOf(*inner).x - at.x, 14);
        EXPECT_FLOAT_EQ(at.y - TopLeftOf(*inner).y, 14);
    }
}

// The lists of the hand, the buff cards and the showcase scroll one strip: it spans the view's
// width along its top and grows downwards as rows are added, the top staying put.
TEST(UiElements, ScrollContentSpansTheViewAndGrowsDownwards) {
    Engine::TestApp app;
    Engine::Node* canvas = MakeCanvas();
    Engine::Ui::Rectangle* view = UiElements::Box(canvas, "View", {40, -20}, {300, 400});
    auto* area = view->GetNode().Add<Engine::Ui::ScrollArea>();
    area->SetAxes(false, true);
    Engine::Ui::Rectangle* content = UiElements::ScrollContent(*area);
    EXPECT_EQ(area->Content(), content);
    content->GetNode().Add<Engine::Ui::ListLayout>();
    for (int rows : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        while (static_cast<int>(content->GetNode().ChildCount()) < rows)
            UiElements::Box(&content->GetNode(), "Row", {0, 0}, {300, 80});
        app.Step();
        app.Step();
        EXPECT_FLOAT_EQ(content->Width(), 300);
        EXPECT_FLOAT_EQ(content->Height(), 80.0f * rows);
        EXPECT_FLOAT_EQ(TopLeftOf(*content).x, TopLeftOf(*view).x);
        EXPECT_FLOAT_EQ(TopLeftOf(*content).y, TopLeftOf(*view).y);
    }
}

// The popups' texts differ only in the style they ask for: each label keeps its own, a wrapping
// one not told otherwise gets a little more line spacing, and none of them takes the pointer from
// the button or panel under it.
TEST(UiElements, LabelKeepsTheStyleItIsGiven) {
    Engine::TestApp app;
    Engine::Node* canvas = MakeCanvas();
    struct Case {
        Engine::TextAlignH h;
        Engine::TextAlignV v;
        bool wrap;
        float lineSpacing, expectedSpacing;
    };
    const Case cases[] = {{Engine::TextAlignH::Center, Engine::TextAlignV::Middle, false, 0, 1.0f},
                          {Engine::TextAlignH::Left, Engine::TextAlignV::Top, true, 0, 1.15f},
                          {Engine::TextAlignH::Left, Engine::TextAlignV::Top, true, 1.0f, 1.0f},
                          {Engine::TextAlignH::Left, Engine::TextAlignV::Top, true, 1.35f, 1.35f},
                          {Engine::TextAlignH::Right, Engine::TextAlignV::Middle, false, 1.2f, 1.2f}};
    for (const Case& c : cases) {
        Engine::Ui::Text* t = UiElements::Label(canvas, "Text", "防御力提升30%", 30, UiElements::Ink, c.h, c.v, c.wrap,
                                                c.lineSpacing);
        const Engine::TextStyle& st = t->Style();
        EXPECT_EQ(st.alignH, c.h);
        EXPECT_EQ(st.alignV, c.v);
        EXPECT_EQ(st.wrap, c.wrap);
        EXPECT_FLOAT_EQ(st.lineSpacing, c.expectedSpacing);
        EXPECT_FLOAT_EQ(st.size, 30);
        EXPECT_EQ(t->GetText(), "防御力提升30%");
        EXPECT_FALSE(t->PointerTarget());
    }
}

// A second popup of a kind (a stray copy in a scene) is named in the log and left out: the first
// stays the one the game reaches, also after the copy is gone, and only its own end clears it.
TEST(UiElements, OnlyTheFirstPopupOfAKindIsTheInstance) {
    struct Kind {
        const char* name;
        std::function<Engine::Component*(Engine::Node&)> build;
        std::function<Engine::Component*()> instance;
        const char* warning;
    };
    const Kind kinds[] = {
        {"inventory", [](Engine::Node& c) { return UI::Menu::InventoryPopup::Build(c); },
         [] { return UI::Menu::InventoryPopup::Instance(); }, "InventoryPopup: 场景中已有一个背包，忽略 InventoryPopup"},
        {"equipment card", [](Engine::Node& c) { return UI::Menu::EquipDetailPopup::Build(c); },
         [] { return UI::Menu::EquipDetailPopup::Instance(); },
         "EquipDetailPopup: 场景中已有一个装备详情，忽略 EquipDetailPopup"},
        {"character details", [](Engine::Node& c) { return UI::Popups::CharDetailPopup::Build(c); },
         [] { return UI::Popups::CharDetailPopup::Instance(); },
         "CharDetailPopup: 场景中已有一个角色详情面板，忽略 CharDetailPopup"},
        {"buff cards", [](Engine::Node& c) { return UI::Menu::BuffCardPopup::Build(c); },
         [] { return UI::Menu::BuffCardPopup::Instance(); }, "BuffCardPopup: 场景中已有一个增益卡面板，忽略 BuffCardPopup"},
        {"buff card details",
         [](Engine::Node& c) -> Engine::Component* {
             UI::Menu::BuffCardPopup::Build(c);  // builds the detail popup beside its own
             return nullptr;
         },
         [] { return UI::Menu::BuffCardDetailPopup::Instance(); },
         "BuffCardDetailPopup: 场景中已有一个增益卡详情面板，忽略 BuffCardDetailPopup"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Engine::TestApp app;
        Engine::LogCapture log;
        Engine::Node* canvas = MakeCanvas();
        k.build(*canvas);
        app.Step();
        Engine::Component* first = k.instance();
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(log.Contains(k.warning));
        Engine::Node* second = canvas->CreateChild("Second");
        k.build(*second);
        app.Step();
        EXPECT_TRUE(log.Contains(k.warning));
        EXPECT_EQ(k.instance(), first) << "the copy took over";
        Engine::Destroy(second);
        app.Step();
        EXPECT_EQ(k.instance(), first) << "the copy's end cleared the first";
        Engine::Destroy(&first->GetNode());
        app.Step();
        EXPECT_EQ(k.instance(), nullptr);
    }
}
