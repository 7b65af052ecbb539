// Draw list order, draw groups, batching, outlines, materials and sprites, observed through the
// headless renderer's record of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "app/TestApp.h"
#include "core/Core.h"
#include "core/Layers.h"
#include "log/Log.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"
#include "render/Material.h"
#include "render/Meshes.h"
#include "render/OutlineHighlight.h"
#include "render/RenderSmoke.h"
#include "render/Renderer.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"

using namespace Engine;

namespace {

// Registers a one-colour sprite from a tightly packed RGBA buffer, 4 bytes per pixel, so the
// default 4 by 4 size takes 64 bytes.
const Sprite* SolidSprite(const std::string& name, int w = 4, int h = 4, uint8_t r = 255, uint8_t g = 0,
                          uint8_t b = 0, uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) { px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a; }
    return Sprites::Add(name, w, h, px.data());
}

// Builds a node with one sprite drawable, as a root or under parent. The layer here is the draw
// layer used for sorting, which is separate from the node layer that selects the pass and is
// tested by the culling mask.
SpriteDrawable* MakeSprite(const char* name, const Sprite* sprite, const char* layer, int order, float z,
                           Node* parent = nullptr) {
    Node* n = parent ? parent->CreateChild(name) : Node::CreateRoot(name);
    n->SetPosition({0, 0, z});
    auto* d = n->Add<SpriteDrawable>();
    d->SetSprite(sprite);
    d->SetLayer(layer);
    d->order = order;
    return d;
}

// Reads node names in final draw order from the last recorded frame, so a Step has to come first.
// The list has one entry per draw item, not per node: an outlined sprite appears twice. An item
// whose node handle is empty reads as "?".
std::vector<std::string> DrawnNames(RenderPass pass = RenderPass::World) {
    std::vector<std::string> out;
    const PassRecord& p = Render::LastFrame().Pass(pass);
    for (size_t i = 0; i < p.order.size(); ++i) {
        const DrawItem& it = p.Sorted(i);
        out.push_back(it.node ? it.node->Name() : std::string("?"));
    }
    return out;
}

}  // namespace

// The cases are set so that a weaker key would give another order. bg has order 5 and shadow 100,
// yet both precede the Character sprites because the layer is compared first. charOrder1 has the
// highest z, 9, yet follows the other Character sprites because order outranks z.
TEST(RenderSort, LayerThenOrderThenZDescendingThenCreation) {
    TestApp app;
    const Sprite* s = SolidSprite("sort_px");
    struct Case { const char* name; const char* layer; int order; float z; };
    // Created in this order; the expected draw order is spelled out below.
    const Case cases[] = {
        {"fg", "Foreground", 0, 0},       {"bg", "Background", 5, 0},   {"charLowZ", "Character", 0, -1.0f},
        {"charHighZ", "Character", 0, 2.0f}, {"charOrder1", "Character", 1, 9.0f}, {"charTieA", "Character", 0, 0.5f},
        {"charTieB", "Character", 0, 0.5f},  {"shadow", "Shadow", 100, 0},
    };
    for (const Case& c : cases) MakeSprite(c.name, s, c.layer, c.order, c.z);
    // NaN z sorts as 0 (after charTieB by creation, before charLowZ) instead of breaking the sort.
    MakeSprite("charNan", s, "Character", 0, std::nanf(""));
    app.Step();
    const std::vector<std::string> expected = {"bg",       "shadow",  "charHighZ", "charTieA",  "charTieB",
                                               "charNan",  "charLowZ", "charOrder1", "fg"};
    EXPECT_EQ(DrawnNames(), expected);
}

TEST(RenderSort, DrawGroupSortsAsOneUnitAndHideHidesWhileRunning) {
    TestApp app;
    const Sprite* s = SolidSprite("group_px");
    // A group at Character/5 holding a Foreground child and a Background child: both draw between
    // the Character/4 and Character/6 sprites, and among themselves by their own layers.
    Node* groupNode = Node::CreateRoot("group");
    auto* g = groupNode->Add<DrawGroup>();
    g->SetLayer("Character");
    g->order = 5;
    MakeSprite("inFg", s, "Foreground", 0, 0, groupNode);
    MakeSprite("inBg", s, "Background", 0, 0, groupNode);
    MakeSprite("before", s, "Character", 4, 0);
    MakeSprite("after", s, "Character", 6, 0);
    app.Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"before", "inBg", "inFg", "after"}));

    struct Counter : Component {
        BF_COMPONENT(Counter)
    public:
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto* counter = groupNode->Add<Counter>();
    // The children keep their Foreground and Background layers; the group's own layer is enough to
    // take both out of the frame.
    g->SetLayer("Hide");
    app.Run(2);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"before", "after"}));
    EXPECT_GT(counter->updates, 0) << "a hidden group keeps running";
}

TEST(RenderSort, SubmittedItemsJoinTheirDrawGroup) {
    TestApp app;
    const Sprite* s = SolidSprite("submit_px");
    // Static storage lets the lambdas below reach the node without capturing it.
    static Node* emitter;  // a particle-like producer inside a group
    Node* groupNode = Node::CreateRoot("group");
    auto* g = groupNode->Add<DrawGroup>();
    g->SetLayer("Foreground");
    emitter = groupNode->CreateChild("particles");
    MakeSprite("front", s, "Foreground", 1, 0);
    MakeSprite("back", s, "Background", 0, 0);
    Render::AddSubmitter(RenderPass::World, [](DrawList& out, const PassView& view) {
        if (!emitter) return;
        Render::SubmitWorldDrawable(out, view, false, *emitter, DrawLayers::Index("Character"), [](DrawList& list) {
            // BeginItem and EndItem bracket one item, and the vertices and indices pushed between
            // them belong to it. Default vertices are enough, because this test looks at order and
            // not at geometry.
            DrawItem& it = list.BeginItem(VertexFormat::World);
            it.layer = DrawLayers::Index("Character");
            it.node = Handle<Node>(emitter);
            for (int i = 0; i < 4; ++i) list.Push(WorldVertex{});
            list.PushQuadIndices(0);
            list.EndItem();
        });
    });
    app.Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "particles", "front"}));
    // The item's own layer, Character, would also sort between back and front. It is this step
    // that shows the item follows its group: hiding the group removes it.
    g->SetLayer("Hide");
    app.Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "front"}));
    // Should the submitter run again after this test, the null check at its top makes it return
    // instead of touching a destroyed node.
    emitter = nullptr;
}

// Four sprites each have a different reason not to draw: the Hide layer, an inactive node, a
// disabled component and a null sprite. The fifth proves that the frame did draw, so an empty pass
// cannot satisfy the check.
TEST(RenderSort, HiddenInactiveAndSpritelessDrawNothing) {
    TestApp app;
    const Sprite* s = SolidSprite("misc_px");
    MakeSprite("hidden", s, "Hide", 0, 0);
    MakeSprite("inactive", s, "Character", 0, 0)->GetNode().Activate(false);
    MakeSprite("disabled", s, "Character", 0, 0)->SetEnabled(false);
    MakeSprite("none", nullptr, "Character", 0, 0);
    MakeSprite("shown", s, "Character", 0, 0);
    app.Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"shown"}));
}

TEST(RenderPasses, UiNodeLayerDrawsInItsOwnPassAndCullingMaskApplies) {
    TestApp app;
    const Sprite* s = SolidSprite("pass_px");
    int ui = Layers::Register("UI");
    int hidden = Layers::Register("RenderTestCulled");
    MakeSprite("world", s, "Character", 0, 0);
    // This sets the node layer, while the drawable stays on the draw layer Character. The node
    // layer alone moves the sprite to the WorldUi pass.
    MakeSprite("highlighted", s, "Character", 0, 0)->GetNode().SetLayer(ui);
    MakeSprite("culled", s, "Character", 0, 0)->GetNode().SetLayer(hidden);
    // Starting from the current view keeps the rest of the camera as it is and changes just the
    // mask.
    PassView v = Render::CurrentWorldView();
    // Node layers are bit positions in the mask. With hidden at 9, for example, bit 9 is cleared
    // and the other 31 stay set.
    v.cullingMask = ~(1u << hidden);
    Render::SetViewOverride(v);
    app.Step();
    EXPECT_EQ(DrawnNames(RenderPass::World), (std::vector<std::string>{"world"}));
    EXPECT_EQ(DrawnNames(RenderPass::WorldUi), (std::vector<std::string>{"highlighted"}));
}

TEST(RenderBatching, RunsShareADrawCallUntilTextureMaterialOrPropertiesChange) {
    TestApp app;
    const Sprite* a = SolidSprite("batch_a");
    const Sprite* b = SolidSprite("batch_b");
    // The counts below rest on this: with two textures the alternating plain sprites would split
    // into five calls.
    ASSERT_EQ(a->texture, b->texture) << "small sprites share an atlas page";
    auto gray = Material::Create("gray");
    const int blend = PropId("_GrayBlend");

    for (int i = 0; i < 5; ++i) MakeSprite("plain", i % 2 ? a : b, "Character", i, 0);  // 1 call
    MakeSprite("grayA", a, "Character", 10, 0)->SetMaterial(gray);                      // 2
    MakeSprite("grayB", b, "Character", 11, 0)->SetMaterial(gray);                      //   shared
    auto* over = MakeSprite("override", a, "Character", 12, 0);                          // 3
    over->SetMaterial(gray);
    // over and same each fill their own override block. They can share a call because equal values
    // are enough; the blocks need not be the same object.
    over->Overrides().SetFloat(blend, 1);
    auto* same = MakeSprite("sameOverride", a, "Character", 13, 0);                      //   same values
    same->SetMaterial(gray);
    same->Overrides().SetFloat(blend, 1);
    MakeSprite("plainAgain", a, "Character", 14, 0);                                     // 4
    app.Step();
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    // The ten sprites fall into runs of 5, 2, 2 and 1. plainAgain matches the first run but is not
    // merged with it, since the gray sprites are drawn in between and batching keeps the draw
    // order.
    ASSERT_EQ(p.batches.size(), 4u);
    // Five quads of six indices each make the 30 indices checked further down.
    EXPECT_EQ(p.batches[0].itemCount, 5u);
    EXPECT_EQ(p.batches[1].itemCount, 2u);
    EXPECT_EQ(p.batches[2].itemCount, 2u);
    EXPECT_EQ(p.batches[3].itemCount, 1u);
    EXPECT_EQ(Render::LastFrame().drawCalls, 4);
    // The merged index stream addresses each item's own vertices.
    EXPECT_EQ(p.batches[0].indexCount, 30u);
    for (uint32_t idx : p.indices) EXPECT_LT(idx, p.list.WorldVertices().size());
}

TEST(RenderOutline, EightOffsetCopiesInOutlineColourJustBeforeTheItem) {
    TestApp app;
    const Sprite* s = SolidSprite("outline_px", 20, 20);
    auto mat = Material::Create("outline");
    mat->SetFloat(PropId("_OutlineWidth"), 5);  // reference pixels: 0.05 world units
    mat->SetColor(PropId("_OutlineColor"), Color{0, 0, 1, 1});
    MakeSprite("back", s, "Background", 0, 0);
    auto* outlined = MakeSprite("outlined", s, "Character", 0, 0);
    outlined->SetMaterial(mat);
    auto* noWidth = MakeSprite("noWidth", s, "Character", 1, 0);
    noWidth->SetMaterial(mat->Copy());
    // The zero width goes to a material separate from mat, so outlined keeps its width of 5.
    noWidth->MaterialCopy()->SetFloat(PropId("_OutlineWidth"), 0);
    app.Step();

    // The copies form an item of their own that carries the same node, hence the repeated name. A
    // width of 0 submits no such item, so noWidth appears once.
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "outlined", "outlined", "noWidth"}));
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    const DrawItem& copies = p.Sorted(1);
    const DrawItem& item = p.Sorted(2);
    // All eight copies sit in one item: for a four-vertex quad that is 32 vertices and 48 indices
    // against 4 and 6.
    ASSERT_EQ(copies.vertexCount, item.vertexCount * 8);
    ASSERT_EQ(copies.indexCount, item.indexCount * 8);
    const auto& wv = p.list.WorldVertices();
    float maxShift = 0;
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t v = 0; v < item.vertexCount; ++v) {
            // Copies are stored one after another, each in the item's vertex order. With 4
            // vertices, vertex 1 of copy 2 is at offset 2 * 4 + 1 = 9.
            const WorldVertex& c = wv[copies.firstVertex + k * item.vertexCount + v];
            const WorldVertex& o = wv[item.firstVertex + v];
            // uv1.x is 1 on the outline copies and 0 on the item itself, which lets one shader
            // tell them apart.
            EXPECT_EQ(c.uv1.x, 1.0f);
            const float d = std::hypot(c.position.x - o.position.x, c.position.y - o.position.y);
            // The distance is the same in each direction, so a diagonal copy moves about 0.035
            // along both axes. Moving 0.05 along both would give 0.071 and fail.
            EXPECT_NEAR(d, 0.05f, 1e-5f);
            maxShift = std::max(maxShift, d);
        }
    // maxShift stays 0 if the loops find no vertices, so this also guards against a check that
    // compared nothing.
    EXPECT_GT(maxShift, 0.0f);
    EXPECT_EQ(wv[item.firstVertex].uv1.x, 0.0f) << "the item itself is not marked";
}

TEST(RenderMaterial, CopiesAreIndependentAndClonesDoNotShareTheTemplatesCopy) {
    TestApp app;
    const Sprite* s = SolidSprite("mat_px");
    auto shared = Material::Create("fill");
    const int fill = PropId("_FillColor");
    shared->SetColor(fill, Color{1, 1, 1, 0});
    auto* d = MakeSprite("a", s, "Character", 0, 0);
    auto* other = MakeSprite("b", s, "Character", 0, 0);
    d->SetMaterial(shared);
    other->SetMaterial(shared);
    // The first MaterialCopy call gives this drawable a private material in place of the shared
    // one. The shared alpha therefore stays 0, and b still points at the shared material.
    d->MaterialCopy()->SetColor(fill, Color{1, 1, 1, 0.5f});
    EXPECT_EQ(shared->GetColor(fill).a, 0.0f);
    EXPECT_EQ(other->GetMaterial(), shared);
    EXPECT_EQ(d->MaterialCopy(), d->GetMaterial()) << "the copy is made once";

    Handle<Node> clone = Clone(d->GetNode(), nullptr, "clone");
    auto* cd = clone->Find<SpriteDrawable>();
    ASSERT_NE(cd, nullptr);
    // If the clone held the same private copy, turning it red with alpha 1 would also change the
    // template, whose alpha must remain 0.5.
    EXPECT_NE(cd->GetMaterial(), d->GetMaterial());
    cd->GetMaterial()->SetColor(fill, Color{1, 0, 0, 1});
    EXPECT_EQ(d->GetMaterial()->GetColor(fill).a, 0.5f);
    // Creation order breaks sorting ties, so a clone with equal layer, order and z draws after its
    // template.
    EXPECT_GT(cd->CreationOrder(), d->CreationOrder());

    // Int and float setters feed the same uniform.
    const int gb = PropId("_GrayBlend");
    shared->SetInt(gb, 1);
    EXPECT_EQ(shared->GetFloat(gb), 1.0f);
    // Asking again for the same name gives the same id, which is what allows callers to look an id
    // up once and keep it.
    EXPECT_EQ(PropId("_GrayBlend"), gb);
}

TEST(RenderMaterial, UnknownShaderLogsOnceAndFallsBack) {
    TestApp app;
    LogCapture log;
    const Shader* a = Shaders::Get("no-such-shader");
    const Shader* b = Shaders::Get("no-such-shader");
    // Get replaces an unknown name with the sprite shader and remembers the miss, so the second
    // request logs nothing.
    EXPECT_EQ(a, Shaders::Find("sprite"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // Short names and path-like names both have to resolve, since materials can be created from
    // either form.
    for (const char* name : {"sprite", "interface", "gray", "fill", "outline", "Sprites/Shader/Outline",
                             "fill-outline", "text", "text-outline", "particle", "shadow", "UI/Shader/OutlineEx",
                             "UI/Shader/SpriteOutlineEx"}) {
        const Shader* sh = Shaders::Find(name);
        ASSERT_NE(sh, nullptr) << name;
        // This directive selects GLSL ES 3.00, the shading language of OpenGL ES 3.0 and WebGL 2.
        EXPECT_NE(sh->FragmentSource().find("#version 300 es"), std::string::npos) << name;
    }
}

TEST(RenderGeometry, OverridesAreCopiesAndNeverTouchTheSharedSprite) {
    TestApp app;
    const Sprite* s = SolidSprite("geo_px", 200, 100);  // 1 x 0.5 units at 200 px per unit
    // Taken by value, so a write into the shared sprite would show up as a difference after the
    // frame.
    const std::vector<Vec2> original = s->vertices;
    auto* grown = MakeSprite("grown", s, "Character", 0, 0);
    auto* plain = MakeSprite("plain", s, "Character", 1, 0);
    auto& geo = grown->Geometry();
    // Each override array gets one entry per sprite vertex, matching the vertices that the
    // sprite's triangles refer to.
    for (Vec2 v : s->vertices) geo.positions.push_back(v * 2);
    geo.uv1.assign(s->vertices.size(), Vec2{0.25f, 0});
    geo.tangent.assign(s->vertices.size(), Vec4{0, 0, 1, 1});
    app.Step();
    EXPECT_EQ(s->vertices, original);
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    const auto& wv = p.list.WorldVertices();
    const DrawItem& g = p.Sorted(0);
    const DrawItem& q = p.Sorted(1);
    EXPECT_EQ(g.node->Name(), "grown");
    EXPECT_FLOAT_EQ(wv[g.firstVertex].position.x, original[0].x * 2);
    EXPECT_EQ(wv[g.firstVertex].uv1.x, 0.25f);
    EXPECT_EQ(wv[g.firstVertex].tangent.w, 1.0f);
    // plain uses the same sprite without overrides, so its vertex must still be at the unscaled
    // position.
    EXPECT_FLOAT_EQ(wv[q.firstVertex].position.x, original[0].x);
    (void)plain;
}

TEST(RenderGeometry, SpriteTransformFlipAndPivot) {
    TestApp app;
    std::vector<uint8_t> px(200 * 100 * 4, 255);
    const Sprite* s = Sprites::Add("pivot_px", 200, 100, px.data(), {0.5f, 0.0f});
    ASSERT_NE(s, nullptr);
    // At 200 pixels per unit the sprite is 1 by 0.5 units. The pivot at (0.5, 0) is the middle of
    // the bottom edge, so x runs from -0.5 to 0.5 and y from 0 to 0.5.
    EXPECT_FLOAT_EQ(s->Bounds().x, -0.5f);
    EXPECT_FLOAT_EQ(s->Bounds().y, 0.0f);
    EXPECT_FLOAT_EQ(s->Bounds().h, 0.5f);
    auto* d = MakeSprite("moved", s, "Character", 0, 0);
    d->GetNode().SetPosition({3, 1, 0});
    d->GetNode().SetLocalScale({2, 2, 1});
    d->GetNode().SetLocalRotation(90);
    // The flip mirrors x around the pivot before the node's transform applies. Without it the
    // checked corner would land at (3, 0) instead of (3, 2).
    d->flipX = true;
    app.Step();
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    const WorldVertex& bl = p.list.WorldVertices()[p.Sorted(0).firstVertex];
    // Local bottom-left (-0.5, 0) flipped to (0.5, 0), scaled to (1, 0), rotated 90° to (0, 1).
    EXPECT_NEAR(bl.position.x, 3.0f, 1e-5f);
    // Adding the node position (3, 1) to the rotated corner (0, 1) gives (3, 2).
    EXPECT_NEAR(bl.position.y, 2.0f, 1e-5f);
}

TEST(RenderMeshes, Radial360CoversTheSweptFractionFromTheTopClockwise) {
    std::vector<Vec2> pts;
    std::vector<uint16_t> idx;
    // Sums signed triangle areas, so a triangle wound the wrong way subtracts and the winding is
    // tested along with the size. Writing i + 2 < size, rather than size - 2, keeps the unsigned
    // arithmetic from wrapping when there are no indices.
    auto area = [&] {
        float a = 0;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec2 p0 = pts[idx[i]], p1 = pts[idx[i + 1]], p2 = pts[idx[i + 2]];
            a += Vec2::Cross(p1 - p0, p2 - p0) * 0.5f;  // counter-clockwise triangles are positive
        }
        return a;
    };
    struct Case { float fraction; float area; };
    // Multiples of 1/8 turn end at a corner or at the middle of an edge and cut the unit square
    // into equal parts, so the area equals the fraction: 0.625 is five eighths. Values below 0 and
    // above 1 are clamped, so -1 gives 0 and 3 gives 1.
    for (Case c : {Case{0, 0}, Case{-1, 0}, Case{0.125f, 0.125f}, Case{0.25f, 0.25f}, Case{0.625f, 0.625f},
                   Case{1, 1}, Case{3, 1}}) {
        Meshes::Radial360(c.fraction, pts, idx);
        EXPECT_NEAR(area(), c.area, 1e-4f) << "fraction " << c.fraction;
    }
    // Between corners the area is not linear in the angle; the sweep's edge must still sit at it:
    // 0.6 turns = 216 degrees clockwise from 12 o'clock meets the bottom edge left of centre.
    Meshes::Radial360(0.6f, pts, idx);
    // The last point is where the sweep ends. 216 degrees is 36 past 6 o'clock, and the bottom
    // edge lies 0.5 below the centre, so x = 0.5 - 0.5 * tan(36°), about 0.137.
    EXPECT_NEAR(pts.back().x, 0.5f - 0.5f * std::tan(36 * Deg2Rad), 1e-4f);
    EXPECT_NEAR(pts.back().y, 0.0f, 1e-5f);
    // Ordered comparisons with NaN are false, so a range check written with them may let it
    // through. The expected result is no triangles at all.
    Meshes::Radial360(std::nanf(""), pts, idx);
    EXPECT_TRUE(idx.empty());
    // A quarter sweep from 12 o'clock ends at 3 o'clock: every point lies in the top-right quadrant.
    Meshes::Radial360(0.25f, pts, idx);
    for (Vec2 p : pts) { EXPECT_GE(p.x, 0.5f - 1e-5f); EXPECT_GE(p.y, 0.5f - 1e-5f); }

    std::vector<Vec2> uvs;
    // The slant moves the top edge 0.2 to the right and leaves the bottom edge in place. Point 2
    // is the top right corner and point 3 the top left; the texture coordinates do not follow the
    // shift.
    Meshes::SlantedQuad(0.2f, pts, uvs, idx);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(uvs[2], (Vec2{1, 1})) << "the picture keeps its rectangle";
    EXPECT_EQ(pts[0], (Vec2{0, 0}));
    EXPECT_EQ(pts[3], (Vec2{0.2f, 1}));
    EXPECT_EQ(pts[2], (Vec2{1.2f, 1}));
}

TEST(Sprites, MissingSpriteLogsOnceAndDrawsNothing) {
    TestApp app;
    LogCapture log;
    auto* d = MakeSprite("ghost", nullptr, "Character", 0, 0);
    d->SetSprite("render_test_missing_sprite");
    // Together with the Get below, the missing name is requested three times, and the single error
    // shows that the miss is remembered.
    d->SetSprite("render_test_missing_sprite");
    EXPECT_EQ(Sprites::Get("render_test_missing_sprite"), nullptr);
    app.Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("render_test_missing_sprite"));
    EXPECT_TRUE(DrawnNames().empty());
}

TEST(Sprites, AtlasPremultipliesFlipsAndSpillsToNewPages) {
    TestApp app;
    // Top row red at half alpha, bottom row opaque green: the page stores the bottom row first.
    const uint8_t px[2 * 2 * 4] = {255, 0, 0, 128, 255, 0, 0, 128, 0, 255, 0, 255, 0, 255, 0, 255};
    const Sprite* s = Sprites::Add("atlas_px", 2, 2, px);
    ASSERT_NE(s, nullptr);
    const auto& page = s->texture->Pixels();
    const int size = Sprites::PageSize();
    // uv is a fraction of the page, so multiplying by the page size gives the texel. Rounding
    // instead of truncating avoids landing one texel low through float error.
    const int x = int(std::lround(s->uv.x * size)), y = int(std::lround(s->uv.y * size));
    const uint8_t* bottom = &page[(size_t(y) * size_t(size) + size_t(x)) * 4];
    // Rows are stored from the bottom up, so y + 1 is the sprite's top row.
    const uint8_t* top = &page[(size_t(y + 1) * size_t(size) + size_t(x)) * 4];
    EXPECT_EQ(bottom[1], 255);
    EXPECT_EQ(bottom[3], 255);
    // Red 255 times alpha 128 / 255 gives 128. The opaque green row keeps its 255.
    EXPECT_EQ(top[0], 128) << "premultiplied";
    EXPECT_EQ(top[3], 128);

    const size_t pagesBefore = Sprites::Pages().size();
    // A page is narrower than 3000 pixels, as the refused sprite below shows, so two images of
    // 1500 by 1500 cannot lie on one page.
    std::vector<uint8_t> big(1500 * 1500 * 4, 200);
    const Sprite* b1 = Sprites::Add("atlas_big1", 1500, 1500, big.data());
    const Sprite* b2 = Sprites::Add("atlas_big2", 1500, 1500, big.data());
    ASSERT_TRUE(b1 && b2);
    EXPECT_NE(b1->texture, b2->texture);
    // One new page is the minimum, because the first big sprite may still find room on an existing
    // page.
    EXPECT_GE(Sprites::Pages().size(), pagesBefore + 1);

    LogCapture log;
    std::vector<uint8_t> huge(size_t(3000) * 10 * 4, 1);
    EXPECT_EQ(Sprites::Add("atlas_huge", 3000, 10, huge.data()), nullptr);
    EXPECT_TRUE(log.Contains("atlas_huge"));
}

TEST(Sprites, IndexFileErrorsNameTheFieldAndGoodEntriesLoad) {
    TestApp app;
    const std::string dir = ::testing::TempDir();
    const uint8_t redPx[4] = {255, 0, 0, 255};
    ASSERT_TRUE(stbi_write_png((dir + "/idx_red.png").c_str(), 1, 1, 4, redPx, 4));
    std::ofstream(dir + "/idx_broken.png", std::ios::binary) << "not a png";
    std::ofstream(dir + "/sprites_idx.json") << R"([
        {"name": "idx_red", "file": "idx_red.png", "pivot": [0.5, 0], "ppu": 100, "border": [1, 2, 3, 4]},
        {"name": "idx_badpivot", "file": "idx_red.png", "pivot": "middle"},
        {"file": "idx_red.png"},
        {"name": "idx_broken", "file": "idx_broken.png"},
        {"name": "idx_red", "file": "idx_red.png"},
        {"name": "idx_badborder", "file": "idx_red.png", "border": [1, 2]}
    ])";
    LogCapture log;
    // Entries 0, 1 and 5 load. A bad pivot or border costs just that field, which takes its
    // default, while a missing name, an undecodable image or a repeated name drops the whole
    // entry.
    EXPECT_EQ(Sprites::LoadIndex(dir + "/sprites_idx.json"), 3);
    EXPECT_TRUE(log.Contains("[5].border"));
    EXPECT_TRUE(log.Contains("[1].pivot"));
    EXPECT_TRUE(log.Contains("[2].name"));
    EXPECT_TRUE(log.Contains("idx_broken.png"));
    EXPECT_TRUE(log.Contains("[4].name"));
    const Sprite* red = Sprites::Find("idx_red");
    ASSERT_NE(red, nullptr);
    // The later duplicate sets no ppu, pivot or border, so these values show that the first entry
    // was kept.
    EXPECT_EQ(red->pixelsPerUnit, 100);
    EXPECT_EQ(red->pivot, (Vec2{0.5f, 0}));
    EXPECT_EQ(red->border, (Vec4{1, 2, 3, 4}));
    EXPECT_EQ(Sprites::Find("idx_badborder")->border, (Vec4{}));
    const Sprite* fallback = Sprites::Find("idx_badpivot");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->pivot, (Vec2{0.5f, 0.5f}));

    // A new capture starts the count at zero, apart from the errors the first index produced.
    LogCapture log2;
    std::ofstream(dir + "/sprites_bad.json") << "{ not json";
    EXPECT_EQ(Sprites::LoadIndex(dir + "/sprites_bad.json"), 0);
    EXPECT_EQ(log2.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log2.Contains("sprites_bad.json"));
}

TEST(Sprites, PartsNamedAlikeShareOnePageEvenWhenAnEarlierPageHasRoomForSome) {
    TestApp app;
    const std::string dir = ::testing::TempDir();
    // The lambda has to return void, because a failing ASSERT_TRUE leaves it with a plain return.
    auto png = [&](const char* name, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
        ASSERT_TRUE(stbi_write_png((dir + "/" + name + ".png").c_str(), w, h, 4, px.data(), w * 4));
    };
    // The wall leaves room on its page for two of the three parts, not for all three.
    png("group_wall", 2040, 1000);
    // Two parts of 1000 fit side by side under the wall and reach row 1900. A third would need a
    // further row down to 2800.
    png("group_part", 1000, 900);
    std::ofstream(dir + "/sprites_group.json") << R"([
        {"name": "wall_a", "file": "group_wall.png"},
        {"name": "hero_arm", "file": "group_part.png"},
        {"name": "hero_body", "file": "group_part.png"},
        {"name": "hero_leg", "file": "group_part.png"},
        {"name": "tiny", "file": "group_part.png"}
    ])";
    EXPECT_EQ(Sprites::LoadIndex(dir + "/sprites_group.json"), 5);
    const Sprite* arm = Sprites::Find("hero_arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(Sprites::Find("hero_body")->texture, arm->texture);
    // Placing the parts one by one would put two beside the wall and the third elsewhere,
    // splitting the hero across textures and so across draw calls.
    EXPECT_EQ(Sprites::Find("hero_leg")->texture, arm->texture);
    EXPECT_NE(Sprites::Find("wall_a")->texture, arm->texture);
    // A sprite of its own still fills the hole the group left on the first page.
    EXPECT_EQ(Sprites::Find("tiny")->texture, Sprites::Find("wall_a")->texture);
}

TEST(Sprites, BuiltArtIndexCoversEverySvgWithoutErrors) {
    TestApp app;
    size_t svgs = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(BF_ASSET_DIR) + "/art"))
        if (e.path().extension() == ".svg") ++svgs;
    // Without this, a wrong or empty art folder would let the comparison below pass as 0 equals 0.
    ASSERT_GT(svgs, 0u);
    // A name that is already registered is refused as a duplicate and not counted, so sprites
    // loaded earlier have to go first.
    Sprites::Reset();
    LogCapture log;
    EXPECT_EQ(Sprites::LoadIndex(Sprites::DefaultIndexPath()), int(svgs));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    const Sprite* bread = Sprites::Find("icon_bread");
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(bread->pixelsPerUnit, 200);
    EXPECT_EQ(bread->pixelSize, (Vec2{128, 128}));  // 64 reference pixels drawn at 2x
    // 128 pixels at 200 per unit make 0.64 world units.
    EXPECT_NEAR(bread->WorldSize().x, 0.64f, 1e-6f);

}

TEST(RenderOutline, HighlightSwitchesSubtreeToFillOutlineKeepsFillAndRestores) {
    TestApp app;
    const Sprite* s = SolidSprite("highlight_px", 20, 20);
    Node* character = Node::CreateRoot("character");
    auto* hl = character->Add<OutlineHighlight>();
    auto* body = MakeSprite("body", s, "Character", 0, 0, character);
    // The body has a material of its own, so the test can tell whether switching the highlight off
    // brings back this very object.
    auto own = Material::Create("fill");
    body->SetMaterial(own);
    const int fill = PropId("_FillColor");
    body->Overrides().SetColor(fill, Color{1, 1, 1, 0.4f});  // breathing glow

    hl->color = Color{1, 1, 0, 1};
    hl->width = 5;
    hl->SetOn(true);
    // If the second call saved the current material as the one to restore, SetOn(false) would
    // leave the body on fill-outline.
    hl->SetOn(true);  // twice is once
    app.Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"body", "body"})) << "outline copies, then the body";
    const PassRecord& p = Render::LastFrame().Pass(RenderPass::World);
    // The copies need no state change of their own, so the highlight adds an item but no draw
    // call.
    ASSERT_EQ(p.batches.size(), 1u) << "copies and body share texture, material and values";
    EXPECT_EQ(p.batches[0].material->GetShader()->Name(), "fill-outline");
    EXPECT_EQ(p.batches[0].block->GetColor(fill).a, 0.4f) << "the fill survives the switch";

    body->Overrides().SetColor(fill, Color{1, 1, 1, 1});  // a hit flash while highlighted
    // The override block is changed while the highlight is on, and Refresh runs before the next
    // frame so that the frame shows the new fill.
    hl->Refresh();
    app.Step();
    EXPECT_EQ(Render::LastFrame().Pass(RenderPass::World).batches[0].block->GetColor(fill).a, 1.0f);

    hl->SetOn(false);
    app.Step();
    EXPECT_EQ(body->GetMaterial(), own);
    // The outline values live in the body's override block while the highlight is on. Left behind,
    // they would outline the body again as soon as its material used them.
    EXPECT_FALSE(body->Overrides().Has(PropId("_OutlineWidth")));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"body"}));
}

// The screenshot test's scene, checked without GL: the order the pixel checks rely on.
TEST(RenderSmokeScene, BuildsWithoutErrorsAndSortsAsThePixelChecksExpect) {
    TestApp app;
    RenderSmoke::Register();
    // The capture begins before the load, so errors raised while the scene is built count as well.
    LogCapture log;
    ASSERT_TRUE(Scenes::LoadNow("RenderSmoke"));
    app.Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    std::vector<std::string> names = DrawnNames();
    // Gives the first position of a name, or names.size() if it was not drawn; the HiddenCoin
    // check relies on that second result.
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Yellow"), at("Red"));
    EXPECT_LT(at("Red"), at("Blue"));
    EXPECT_LT(at("Blue"), at("Green"));
    EXPECT_LT(at("Gray"), at("GrayOff"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Outlined"), 2) << "outline copies and the item";
    EXPECT_EQ(at("HiddenCoin"), std::ptrdiff_t(names.size()));
    // An upper bound rather than an exact count leaves room for small scene changes but still
    // catches a loss of batching.
    EXPECT_LE(Render::LastFrame().drawCalls, 40);
}
