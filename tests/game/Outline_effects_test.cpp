// The outline components and the battle's named materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Commons/MaterialsData.h"
#include "Commons/UIEffect/OutlineEx.h"
#include "Commons/UIEffect/PosterStroke.h"
#include "Commons/UIEffect/SpriteOutline.h"
#include "Commons/UIEffect/SpriteOutlineEx.h"
#include "Resources/Shader/Test/PlayerShadow.h"
#include "app/TestApp.h"
#include "assets/Assets.h"
#include "assets/JsonField.h"
#include "log/Log.h"
#include "render/Material.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

using Commons::MaterialName;
using Commons::MaterialsData;
using Commons::UIEffect::OutlineEx;
using Commons::UIEffect::PosterStroke;
using Commons::UIEffect::SpriteOutlineEx;

namespace {

// A step has run before each test body, so the image already has its mesh and the outline's
// material. The unequal sides make a mixed-up axis show: 4 px is 0.04 of the width but 0.08 of the
// height.
struct Outlined : ::testing::Test {
    Engine::TestApp app;
    Engine::Ui::Image* image = nullptr;
    OutlineEx* outline = nullptr;
    void SetUp() override {
        Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
        canvas->Add<Engine::Ui::Canvas>()->SetReferenceResolution({1920, 1080});
        Engine::Node* n = canvas->CreateChild("Poster");
        n->Add<Engine::Ui::Rectangle>()->SetSize({100, 50});
        image = n->Add<Engine::Ui::Image>();  // no sprite: texture coordinates 0..1 over the quad
        outline = n->Add<OutlineEx>();
        app.Step();
    }
};

// Scores each vertex by its dot product with (sx, sy), so (1, 1) picks the top right corner and
// (-1, 1) the top left. On a tie the first one wins. The result refers into s, which must not be
// empty and must outlive it.
const Engine::Ui::Vertex& Corner(const Engine::Ui::VertexStream& s, float sx, float sy) {
    // The vertex farthest along (sx, sy).
    return *std::max_element(s.begin(), s.end(), [&](const auto& a, const auto& b) {
        return a.position.x * sx + a.position.y * sy < b.position.x * sx + b.position.y * sy;
    });
}

}  // namespace

TEST_F(Outlined, AWidthGrowsEveryTriangleOutwardsAndStretchesItsTextureToMatch) {
    ASSERT_EQ(image->GetMaterial()->GetShader(), Engine::Shaders::Get(OutlineEx::ShaderName));
    // Taken by value, because Refresh changes the mesh and the unexpanded one is needed again at
    // the end.
    const Engine::Ui::VertexStream plain = image->Mesh();
    outline->outlineWidth = 4;
    outline->Refresh();
    EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat(Engine::PropId("_OutlineWidth")), 4);
    const Engine::Ui::VertexStream& grown = image->Mesh();
    // The outline moves the existing vertices and adds none.
    ASSERT_EQ(grown.size(), plain.size());
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const auto& before = Corner(plain, sx, sy);
            const auto& after = Corner(grown, sx, sy);
            EXPECT_FLOAT_EQ(after.position.x, before.position.x + 4 * sx);
            // The texture stretches at the same rate as the quad: the right edge goes from 1 to
            // 1.04 and the left from 0 to -0.04, so the picture itself keeps its size.
            EXPECT_FLOAT_EQ(after.position.y, before.position.y + 4 * sy);
            // 4 px of a 100 x 50 quad that spans the whole texture.
            EXPECT_NEAR(after.uv0.x, before.uv0.x + 0.04f * sx, 1e-5f);
            EXPECT_NEAR(after.uv0.y, before.uv0.y + 0.08f * sy, 1e-5f);
            // The unexpanded rectangle rides along for the shader.
            EXPECT_FLOAT_EQ(after.uv1.x, 0);
            // uv1 carries the low corner of the original texture rectangle and uv2 the high one.
            // They are the same at all four corners, however far the vertex itself has moved.
            EXPECT_FLOAT_EQ(after.uv1.y, 0);
            EXPECT_FLOAT_EQ(after.uv2.x, 1);
            EXPECT_FLOAT_EQ(after.uv2.y, 1);
        }
    outline->outlineWidth = 0;
    // Going back to 0 must restore the first mesh exactly, so growth has to start from the plain
    // mesh and never from an already grown one.
    outline->Refresh();
    const Engine::Ui::VertexStream& flat = image->Mesh();
    for (size_t i = 0; i < flat.size(); ++i) {
        EXPECT_FLOAT_EQ(flat[i].position.x, plain[i].position.x);
        EXPECT_FLOAT_EQ(flat[i].uv0.y, plain[i].uv0.y);
    }
}

TEST_F(Outlined, APosterIsOutlinedAndEnlargedUnderThePointerAndLiesFlatWithItsShadowOtherwise) {
    auto* shadow = image->GetNode().Add<Engine::Ui::DropShadow>();
    auto* poster = image->GetNode().Add<PosterStroke>();
    // Measured with the shadow on, so this count includes the shadow's copy of the mesh.
    const size_t flat = image->Mesh().size();
    // The handlers are called directly and no frame follows, so the mesh, outline, shadow and
    // scale must all change within the call.
    poster->OnPointerEnter();
    EXPECT_LT(image->Mesh().size(), flat) << "the shadow's copy of the mesh is gone";
    EXPECT_EQ(outline->outlineWidth, PosterStroke::HoverOutlineWidth);
    EXPECT_FALSE(shadow->Enabled());
    EXPECT_FLOAT_EQ(image->GetNode().LocalScale().x, PosterStroke::HoverScale);
    poster->OnPointerExit();
    EXPECT_EQ(image->Mesh().size(), flat);
    EXPECT_EQ(outline->outlineWidth, 0);
    EXPECT_TRUE(shadow->Enabled());
    EXPECT_FLOAT_EQ(image->GetNode().LocalScale().x, 1);
}

// Each renderer grows its own copy of the mesh: the shared sprite is never written, a second
// outlined renderer starts from the real mesh, and a destroyed one draws the sprite's mesh again.
TEST(SpriteOutlines, GrowingASpritesMeshNeverTouchesTheSharedSprite) {
    Engine::TestApp app;
    std::vector<uint8_t> pixels(40 * 20 * 4, 255);
    // At 100 px per unit, 40 x 20 px becomes 0.4 x 0.2 units. The centred pivot puts the corners
    // at (±0.2, ±0.1), so a corner's signs tell which way is outwards.
    const Engine::Sprite* sprite = Engine::Sprites::Add("outline_probe", 40, 20, pixels.data(), {0.5f, 0.5f}, 100);
    // A copy made before any outline exists, so later writes to the shared sprite would show up
    // against it.
    const std::vector<Engine::Vec2> shared = sprite->vertices;
    auto make = [&](const char* name) {
        Engine::Node* n = Engine::Node::CreateRoot(name);
        auto* d = n->Add<Engine::SpriteDrawable>();
        d->SetSprite(sprite);
        auto* o = n->Add<SpriteOutlineEx>();
        // The width is in pixels and is set before the first step, when both outlines are expected
        // to grow their meshes.
        o->outlineWidth = 10;
        return std::pair{d, o};
    };
    auto [first, firstOutline] = make("First");
    auto [second, secondOutline] = make("Second");
    app.Step();
    EXPECT_EQ(sprite->vertices, shared);
    ASSERT_EQ(first->Geometry().positions.size(), shared.size());
    EXPECT_EQ(first->Geometry().positions, second->Geometry().positions) << "both grew from the real mesh";
    EXPECT_EQ(first->GetMaterial()->GetShader(), Engine::Shaders::Get(SpriteOutlineEx::ShaderName));
    for (size_t i = 0; i < shared.size(); ++i) {
        // A corner of the 0.4 x 0.2 quad moves 10 px (0.1 units) out along its diagonal.
        const Engine::Vec2 v = shared[i], g = first->Geometry().positions[i];
        const Engine::Vec2 d = g - v;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 0.1f, 1e-4f) << i;
        // A positive product means the offset has the same sign as the corner. The corner at
        // (-0.2, 0.1), for example, has to move left and up.
        EXPECT_GT(d.x * v.x, 0) << "outwards";
        EXPECT_GT(d.y * v.y, 0) << "outwards";
        // The shader gets its data per vertex: the width in pixels in uv1.x, and the bounds of the
        // sprite's original texture coordinates in the tangent.
        EXPECT_FLOAT_EQ(first->Geometry().uv1[i].x, 10);
        EXPECT_EQ(first->Geometry().tangent[i], SpriteOutlineEx::CalculateBound(sprite->uvs));
    }
    // Only the outline component is destroyed, not its node, so the renderer lives on. Its own
    // geometry must then be cleared, and an empty one means it falls back to the sprite's mesh.
    Engine::Destroy(firstOutline);
    app.Step();
    EXPECT_EQ(sprite->vertices, shared);
    EXPECT_TRUE(first->Geometry().Empty()) << "the renderer draws the sprite's own mesh again";
    EXPECT_EQ(second->Geometry().positions.size(), shared.size()) << "the other renderer keeps its outline";
    (void)secondOutline;
}

TEST(SpriteOutlines, TheOutlineMaterialAndThePlayersShadowTextureAreTheRenderersOwn) {
    Engine::TestApp app;
    std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    const Engine::Sprite* sprite = Engine::Sprites::Add("outline_probe_small", 8, 8, pixels.data());
    Engine::Node* a = Engine::Node::CreateRoot("A");
    auto* drawA = a->Add<Engine::SpriteDrawable>();
    drawA->SetSprite(sprite);
    Engine::Node* b = Engine::Node::CreateRoot("B");
    auto* drawB = b->Add<Engine::SpriteDrawable>();
    drawB->SetSprite(sprite);
    auto* outline = a->Add<Commons::UIEffect::SpriteOutline>();
    outline->outlineWidth = 0.1f;
    outline->outlineColor = {1, 0, 0, 1};
    // Carries the width and colour into the material right away, so the checks below need no
    // frame.
    outline->Refresh();
    const Engine::MaterialPtr& m = drawA->GetMaterial();
    EXPECT_EQ(m->GetShader(), Engine::Shaders::Get("Sprites/Shader/Outline"));
    EXPECT_FLOAT_EQ(m->GetFloat(Engine::PropId("_OutLineSpread")), 0.1f);
    // Green is the telling channel: the red outline leaves it at 0, where a white one would give
    // 1.
    EXPECT_FLOAT_EQ(m->GetColor(Engine::PropId("_OutLineColor")).g, 0);
    // Compares the material pointers, not their contents: both renderers show the same sprite, yet
    // the outline must not have changed a material they share.
    EXPECT_NE(drawB->GetMaterial(), m) << "the other sprite is untouched";

    Engine::Node* shadowNode = a->CreateChild("Shadow");
    // This renderer is given no sprite, so the texture found on its material below can only have
    // come from the player's renderer on the parent node.
    auto* shadowDraw = shadowNode->Add<Engine::SpriteDrawable>();
    auto* ps = a->Add<Resources::Shader::Test::PlayerShadow>();
    ps->shadow = shadowNode;
    app.Step();
    EXPECT_EQ(shadowDraw->GetMaterial()->GetTexture(Engine::PropId("_PlayerTex")), sprite->texture);
}

TEST(Materials, TheShippedSetTheFirstMappingOfANameWinsAndAMissingNameIsNone) {
    Engine::TestApp app;
    auto shipped = Engine::Assets::Get<MaterialsData>(MaterialsData::AssetPath);
    ASSERT_NE(shipped, nullptr);
    // Works on a copy, so that Initialize does not touch the loaded asset.
    MaterialsData data = *shipped;
    data.Initialize();
    for (MaterialName n : {MaterialName::SpriteFillOutline, MaterialName::SpriteGray})
        EXPECT_NE(data.GetMaterial(n), nullptr) << Commons::MaterialNameText(n);
    EXPECT_EQ(data.GetMaterial(MaterialName::SpriteFillOutline)->GetShader(), Engine::Shaders::Get("fill-outline"));

    MaterialsData twice;
    auto first = Engine::Material::Create("fill-outline"), second = Engine::Material::Create("gray");
    // Two materials under one name: Initialize must keep the first and ignore the second, whatever
    // shader it has.
    twice.materialMappings = {{MaterialName::SpriteFillOutline, first}, {MaterialName::SpriteFillOutline, second}};
    twice.Initialize();
    EXPECT_EQ(twice.GetMaterial(MaterialName::SpriteFillOutline), first);
    // Capturing starts only after Initialize, so the message found below belongs to the failed
    // lookup and not to the duplicate name.
    Engine::LogCapture log;
    EXPECT_EQ(twice.GetMaterial(MaterialName::SpriteGray), nullptr);
    EXPECT_TRUE(log.Contains("找不到材质 SpriteGray"));
}

TEST(Materials, ABrokenMappingIsNamedAndLeftOut) {
    Engine::TestApp app;
    Engine::LogCapture log;
    // Each entry breaks in its own way: an unknown name, an unknown shader, and a text where the
    // property cannot take one. The first two are dropped, while the third loses only its property
    // and stays.
    const Engine::JsonDocument doc("SO/BrokenMaterials.json", nlohmann::json::parse(R"({"materialMappings": [
        {"name": "SpriteGlow", "shader": "gray"},
        {"name": "SpriteGray", "shader": "no-such-shader"},
        {"name": "SpriteGray", "shader": "gray", "properties": {"_GrayBlend": "full"}}]})"));
    MaterialsData data;
    MaterialsData::FromJson(doc.Root(), data);
    EXPECT_EQ(data.materialMappings.size(), 1u) << "only the mapping with a real shader stays";
    // At least one error per broken entry. It is a lower bound, so an entry may report more than
    // one.
    EXPECT_GE(doc.Errors(), 3);
    EXPECT_TRUE(log.Contains("SpriteGlow"));
    EXPECT_TRUE(log.Contains("no-such-shader"));
    // The log must also name the document, so that the broken file can be found.
    EXPECT_TRUE(log.Contains("BrokenMaterials"));
}
