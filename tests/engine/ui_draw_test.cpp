// What canvases hand to the renderer: pass, order, colours, clips, and the vertex stream after
// geometry modifiers.
#include <gtest/gtest.h>

#include "app/TestApp.h"
#include "camera/Camera.h"
#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "log/Log.h"
#include "ui/ClipRect.h"
#include "ui/Text.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Pointer.h"
#include "ui_fixture.h"

using namespace UiTest;

namespace {

// A modifier that throws the whole mesh away (an element that draws nothing).
class ClearMesh : public GeometryModifier {
    BF_COMPONENT(ClearMesh)
public:
    void ModifyMesh(VertexStream& s) override { s.clear(); }
};

// Moves the top edge sideways, like a slanted card picture.
class Slant : public GeometryModifier {
    BF_COMPONENT(Slant)
public:
    // A plain field with no setter, so writing it does not by itself rebuild the mesh. Call
    // MarkDirty() after a change, as the modifier test does.
    float offset = 10;
    // Edits positions in place and keeps the vertex count. The modulo holds only while the stream
    // is made of whole six-vertex quads.
    void ModifyMesh(VertexStream& s) override {
        // Quads come as (bl, tl, tr) (tr, br, bl): vertices 1, 2 and 3 are the top corners.
        for (size_t i = 0; i < s.size(); ++i)
            if (i % 6 == 1 || i % 6 == 2 || i % 6 == 3) s[i].position.x += offset;
    }
};

// Reads the last finished frame, so the tests call app.Step() first and fetch the record again
// after another step.
const PassRecord& Pass(RenderPass p) { return Render::LastFrame().Pass(p); }

// Returns names in draw order by going through Sorted() instead of the raw item list. Items
// without a live node are skipped, and a node with several draw items would appear once per item.
std::vector<std::string> DrawnNodes(RenderPass p) {
    std::vector<std::string> names;
    const PassRecord& rec = Pass(p);
    for (size_t i = 0; i < rec.order.size(); ++i)
        if (Node* n = rec.Sorted(i).node.Get()) names.push_back(n->Name());
    return names;
}

}  // namespace

TEST(UiDrawTest, CanvasesDrawBySortOrderAroundTheSplitAndElementsInHierarchyOrder) {
    TestApp app;
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* base = MakeCanvas("Base", 0);
    Image* panel = MakeImage(&base->GetNode(), "Panel", {0, 0}, {400, 400});
    MakeImage(&panel->GetNode(), "Child", {0, 0}, {100, 100});
    MakeImage(&base->GetNode(), "Later", {0, 0}, {50, 50});
    MakeImage(&top->GetNode(), "Popup", {0, 0}, {50, 50});
    // 5 lies between the two sort orders, so Base (0) lands in OverlayLower and Top (10) in
    // OverlayUpper.
    Render::SetOverlaySplitOrder(5);
    app.Step();
    EXPECT_EQ(DrawnNodes(RenderPass::OverlayLower), (std::vector<std::string>{"Panel", "Child", "Later"}));
    EXPECT_EQ(DrawnNodes(RenderPass::OverlayUpper), (std::vector<std::string>{"Popup"}));

    // Group alpha multiplies into the vertex colours; an invisible subtree draws nothing.
    panel->SetColor({1, 1, 1, 0.5f});
    // The image's own alpha and the group's multiply: 0.5 * 0.5 = 0.25, read below from the first
    // vertex of Panel, the first item in the pass.
    panel->GetNode().Add<Group>()->SetAlpha(0.5f);
    app.Step();
    const PassRecord& rec = Pass(RenderPass::OverlayLower);
    ASSERT_FALSE(rec.order.empty());
    const DrawItem& first = rec.Sorted(0);
    EXPECT_NEAR(rec.list.UiVertices()[first.firstVertex].color.a, 0.25f, 1e-5f);
    // The group sits on Panel, so alpha 0 removes Panel and its descendant Child. Later is a
    // sibling outside the group and remains.
    panel->GetNode().Find<Group>()->SetAlpha(0);
    app.Step();
    EXPECT_EQ(DrawnNodes(RenderPass::OverlayLower), (std::vector<std::string>{"Later"}));
    // The split is set through a global call, not on the app, so it is put back for the tests that
    // follow, which look for their canvases in OverlayUpper.
    Render::SetOverlaySplitOrder(0);
}

TEST(UiDrawTest, NestedClipsBecomeTheIntersectedScissor) {
    TestApp app;
    Canvas* c = MakeCanvas();
    Image* outer = MakeImage(&c->GetNode(), "Outer", {0, 0}, {400, 200});
    // Insets apply in the order low x, low y, high x, high y, which leaves x 770 to 1130 and y 460
    // to 600.
    outer->GetNode().Add<ClipRect>()->SetInsets({10, 20, 30, 40});
    Image* inner = MakeImage(&outer->GetNode(), "Inner", {100, 0}, {400, 400});
    inner->GetNode().Add<ClipRect>();
    // Larger than both clips, so the scissor must come from the ancestors and not from Leaf's own
    // bounds.
    MakeImage(&inner->GetNode(), "Leaf", {0, 0}, {1000, 1000});
    app.Step();
    const PassRecord& rec = Pass(RenderPass::OverlayUpper);
    // Without this flag the test would pass when Leaf is never drawn, because the loop would check
    // nothing.
    bool found = false;
    for (size_t i = 0; i < rec.order.size(); ++i) {
        const DrawItem& it = rec.Sorted(i);
        if (!it.node || it.node.Get()->Name() != "Leaf") continue;
        found = true;
        ASSERT_TRUE(it.scissorOn);
        // Outer clip: x 760+10 .. 1160-30, y 440+20 .. 640-40; inner: x 860 .. 1260, y 340 .. 740.
        EXPECT_EQ(it.scissor, (ScissorRect{860, 460, 270, 140}));
    }
    EXPECT_TRUE(found);
}

TEST(UiDrawTest, ModifiersEditTheStreamAndAnEmptyMeshStillTakesHits) {
    TestApp app;
    Canvas* c = MakeCanvas();
    Image* card = MakeImage(&c->GetNode(), "Card", {0, 0}, {100, 200});
    // Taken before a modifier is added, so later counts are relative to the image's own mesh.
    const size_t plain = card->Mesh().size();
    Slant* slant = card->GetNode().Add<Slant>();
    const VertexStream& slanted = card->Mesh();
    ASSERT_EQ(slanted.size(), plain);
    EXPECT_FLOAT_EQ(slanted[1].position.x, -40);  // top-left moved right by 10
    EXPECT_FLOAT_EQ(slanted[0].position.x, -50);  // bottom-left unchanged
    slant->offset = 0;
    slant->MarkDirty();
    EXPECT_FLOAT_EQ(card->Mesh()[1].position.x, -50);

    // A switchable drop shadow: an offset, tinted copy drawn first.
    DropShadow* shadow = card->GetNode().Add<DropShadow>();
    // The copy's bottom-left corner is (-50, -100) + (4, -6) = (-46, -106). The original vertices
    // follow it, starting at index plain.
    shadow->SetOffset({4, -6});
    ASSERT_EQ(card->Mesh().size(), plain * 2);
    EXPECT_EQ(card->Mesh()[0].position, (Vec2{-46, -106}));
    EXPECT_EQ(card->Mesh()[plain].position, (Vec2{-50, -100}));
    shadow->SetEnabled(false);
    EXPECT_EQ(card->Mesh().size(), plain);

    // Nothing to draw, but the rectangle still takes the pointer.
    card->GetNode().Add<ClearMesh>();
    EXPECT_TRUE(card->Mesh().empty());
    std::vector<Hit> hits;
    // (40, 90) lies inside the card's half extents of 50 and 100, so the hit depends on the
    // rectangle and not on the emptied mesh.
    Pointer::HitAll(Screen({40, 90}), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().node, &card->GetNode());
}

TEST(UiDrawTest, MaterialCopiesAreIndependentAndSpritesSizeTheirImage) {
    TestApp app;
    Canvas* c = MakeCanvas();
    Image* a = MakeImage(&c->GetNode(), "A", {0, 0}, {10, 10});
    Image* b = MakeImage(&c->GetNode(), "B", {0, 0}, {10, 10});
    MaterialPtr shared = Material::Create("interface", "shared");
    a->SetMaterial(shared);
    b->SetMaterial(shared);
    const int fill = PropId("_FillColor");
    // Held by reference so that the address check below can tell a reused copy from a second one.
    const MaterialPtr& own = a->MaterialCopy();
    EXPECT_NE(own, shared);
    EXPECT_EQ(&a->MaterialCopy(), &own);  // one copy per image, made once
    own->SetColor(fill, {1, 0, 0, 1});
    EXPECT_EQ(b->GetMaterial(), shared);
    EXPECT_FALSE(shared->HasProperty(fill));

    // A 64 x 32 px sprite at 200 px per unit is 32 x 16 reference pixels.
    std::vector<uint8_t> px(64 * 32 * 4, 255);
    const Sprite* s = Sprites::Add("ui_test_sprite", 64, 32, px.data());
    ASSERT_NE(s, nullptr);
    a->SetSprite(s);
    // 64 / 200 = 0.32 units, and at 100 reference pixels per unit that gives 32.
    a->SizeToSprite();
    EXPECT_EQ(a->Rect()->Size(), (Vec2{32, 16}));
}

TEST(UiDrawTest, WorldCanvasesDrawInTheWorldPassAsOneUnitAtTheirLayer) {
    TestApp app;
    Camera::CreateMain();
    Node* root = Node::CreateRoot("SceneCanvas");
    Canvas* c = root->Add<Canvas>();
    c->SetMode(CanvasMode::World);
    c->SetWorldSize({4, 2});
    c->SetDrawLayer("Foreground");
    c->SetDrawOrder(7);
    root->SetPosition({1, 2, -3});
    Image* back = MakeImage(root, "Back", {0, 0}, {4, 2});
    MakeImage(&back->GetNode(), "Front", {1, 0}, {1, 1});
    app.Step();
    const PassRecord& rec = Pass(RenderPass::World);
    std::vector<std::string> names;
    for (size_t i = 0; i < rec.order.size(); ++i) {
        const DrawItem& it = rec.Sorted(i);
        if (!it.node) continue;
        names.push_back(it.node.Get()->Name());
        // Back and Front share layer, order and z, so the name order checked after the loop shows
        // that hierarchy breaks the tie.
        EXPECT_EQ(it.layer, DrawLayers::Index("Foreground"));
        EXPECT_EQ(it.order, 7);
        EXPECT_FLOAT_EQ(it.z, -3);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "Front"}));
    // Vertices are world positions: the front image's centre is one unit right of the canvas.
    const DrawItem* front = nullptr;
    for (const DrawItem& it : rec.list.Items())
        if (it.node && it.node.Get()->Name() == "Front") front = &it;
    ASSERT_NE(front, nullptr);
    float cx = 0;
    // Front spans x 1.5 to 2.5, because the canvas is at 1 and the image is offset by 1. A quad
    // has three vertices on each side, so the plain average is the centre, 2.
    for (uint32_t i = 0; i < front->vertexCount; ++i) cx += rec.list.UiVertices()[front->firstVertex + i].position.x;
    EXPECT_NEAR(cx / float(front->vertexCount), 2, 1e-4f);
    EXPECT_TRUE(Pass(RenderPass::OverlayUpper).list.Items().empty());
}

TEST(UiDrawTest, TextOutlineAndShadowDrawCopiesUnderTheGlyphs) {
    TestApp app;
    Canvas* c = MakeCanvas();
    Rectangle* r = MakeRect(&c->GetNode(), "Title", {0, 0}, {600, 120});
    Text* t = r->GetNode().Add<Text>();
    t->SetText("面包防线");
    // Steps a frame on every call, so style changes made since the last call are included. It
    // keeps one colour per non-empty draw item of the text, in draw order.
    auto drawn = [&]() {
        app.Step();
        std::vector<Color> colours;
        const PassRecord& rec = Pass(RenderPass::OverlayUpper);
        for (size_t i = 0; i < rec.order.size(); ++i) {
            const DrawItem& it = rec.Sorted(i);
            if (it.node.Get() == &r->GetNode() && it.vertexCount > 0)
                colours.push_back(rec.list.UiVertices()[it.firstVertex].color);
        }
        return colours;
    };
    const size_t plain = drawn().size();
    // Zero items would make the times-ten check below hold trivially and leave front() and back()
    // without an element.
    ASSERT_GT(plain, 0u);
    t->SetOutline({0, 0, 0, 1}, 3);
    t->SetShadow({0.2f, 0, 0, 1}, {0, -4});
    const std::vector<Color> styled = drawn();
    // With one copy for the shadow and one for the glyphs, eight remain for the ring. If plain is
    // 1, the shadow is index 0, the ring 1 to 8 and the glyphs 9.
    ASSERT_EQ(styled.size(), plain * 10);
    EXPECT_EQ(styled.front(), (Color{0.2f, 0, 0, 1}));  // the shadow first
    EXPECT_EQ(styled[plain], (Color{0, 0, 0, 1}));      // then the ring
    EXPECT_EQ(styled.back(), Color::White());          // the glyphs last, on top
    LogCapture log;
    // A negative width is refused with a single warning, and the earlier width of 3 stays in
    // force.
    t->SetOutline({0, 0, 0, 1}, -1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(t->OutlineWidth(), 3);
}
