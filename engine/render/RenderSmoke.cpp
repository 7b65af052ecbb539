#include "render/RenderSmoke.h"

#include <vector>

#include "camera/Camera.h"
#include "render/DrawGroup.h"
#include "render/Material.h"
#include "render/Meshes.h"
#include "render/Renderer.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"
#include "text/TextDrawable.h"

namespace Engine::RenderSmoke {

namespace {

// A solid square of `units` world units at 200 px per unit, so it is downsampled on screen and
// its edges stay crisp.
const Sprite* Solid(const char* name, float units, uint8_t r, uint8_t g, uint8_t b) {
    if (const Sprite* s = Sprites::Find(name)) return s;
    const int px = int(units * 200);
    std::vector<uint8_t> rgba(size_t(px) * size_t(px) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) { rgba[i] = r; rgba[i + 1] = g; rgba[i + 2] = b; rgba[i + 3] = 255; }
    return Sprites::Add(name, px, px, rgba.data());
}

SpriteDrawable* Put(const char* name, const Sprite* s, Vec3 pos, const char* layer, int order = 0) {
    Node* n = Node::CreateRoot(name);
    n->SetPosition(pos);
    auto* d = n->Add<SpriteDrawable>();
    d->SetSprite(s);
    d->SetLayer(layer);
    d->order = order;
    return d;
}

void Build() {
    Camera* cam = Camera::CreateMain();
    cam->size = 5;
    cam->background = Color(0.70f, 0.90f, 0.99f, 1);

    // Ground strip.
    Node* ground = Node::CreateRoot("Ground");
    ground->SetPosition({0, -4.2f, 0});
    ground->SetLocalScale({12, 0.8f, 1});
    auto* g = ground->Add<SpriteDrawable>();
    g->SetSprite(Solid("smoke_grass", 2, 0x8b, 0xc3, 0x4a));
    g->SetLayer("Background");

    // Sort order. Red [-6,-4]; blue [-5,-3] with lower z (drawn later, in front); a green
    // Foreground square created first still lands on top; a yellow Shadow square [-6.7,-5.7] with
    // a high order stays behind the red Character square.
    const Sprite* two = Solid("smoke_white2", 2, 255, 255, 255);
    const Sprite* one = Solid("smoke_white1", 1, 255, 255, 255);
    Put("Green", one, {-3, 2.5f, 0}, "Foreground")->color = Color(0, 0.8f, 0, 1);
    Put("Red", two, {-5, 2, 0}, "Character")->color = Color(0.9f, 0.1f, 0.1f, 1);
    Put("Blue", two, {-4, 2, -1}, "Character")->color = Color(0.1f, 0.2f, 0.9f, 1);
    Put("Yellow", one, {-6.2f, 1.5f, 0}, "Shadow", 100)->color = Color(1, 0.9f, 0, 1);

    // Outline: a white 1.5-unit square with a 0.1-unit magenta outline.
    auto* outlined = Put("Outlined", Solid("smoke_white15", 1.5f, 255, 255, 255), {0, 2, 0}, "Character");
    auto outline = Material::Create("outline", "smoke outline");
    outline->SetFloat(PropId("_OutlineWidth"), 10);
    outline->SetColor(PropId("_OutlineColor"), Color(1, 0, 1, 1));
    outlined->SetMaterial(outline);

    // Gray: a saturated orange square drawn fully gray.
    auto* gray = Put("Gray", one, {3.5f, 2, 0}, "Character");
    gray->color = Color(1, 0.5f, 0, 1);
    gray->MaterialCopy()->SetShader(Shaders::Get("gray"));
    gray->MaterialCopy()->SetFloat(PropId("_GrayBlend"), 1);

    // The same shader right after with its blend unset: a program keeps uniform values between
    // draws, so a leak of the 1 above would turn this one gray too.
    auto* grayOff = Put("GrayOff", one, {4.5f, 0.6f, 0}, "Character");
    grayOff->color = Color(1, 0.5f, 0, 1);
    grayOff->SetMaterial(Material::Create("gray"));

    // Fill flash at half strength towards white, on a pure blue square.
    auto* flash = Put("Flash", one, {5.5f, 2, 0}, "Character");
    flash->color = Color(0, 0, 1, 1);
    flash->SetMaterial(Material::Create("fill"));
    flash->Overrides().SetColor(PropId("_FillColor"), Color(1, 1, 1, 0.5f));

    // The art pipeline's icons; the coin in a hidden draw group must not show.
    const char* icons[] = {"icon_bread", "icon_exp", "icon_coin"};
    for (int i = 0; i < 3; ++i) {
        if (const Sprite* s = Sprites::Get(icons[i])) {
            auto* d = Put(icons[i], s, {-4.5f + 1.5f * float(i), -1.2f, 0}, "Character");
            d->GetNode().SetLocalScale({1.6f, 1.6f, 1});
        }
    }
    // A sprite grown for its outline the way the game's outline component does it: per-drawable
    // positions pushed out along the corner diagonals, the width in uv1, the uv bounds in the tangent.
    if (const Sprite* bread = Sprites::Get("icon_bread")) {
        auto* d = Put("BreadOutlineEx", bread, {0, -1.2f, 0}, "Character");
        d->GetNode().SetLocalScale({1.6f, 1.6f, 1});
        d->SetMaterial(Material::Create("UI/Shader/SpriteOutlineEx"));
        d->MaterialCopy()->SetColor(PropId("_OutlineColor"), Color(1, 1, 1, 1));
        const float width = 8, grow = width / bread->pixelsPerUnit;
        for (Vec2 v : bread->vertices) {
            const Vec2 dir = v.Normalized();
            d->Geometry().positions.push_back(v + dir * grow);
            d->Geometry().uv1.push_back({width, 0});
            d->Geometry().tangent.push_back(bread->uv);
        }
    }
    if (const Sprite* coin = Sprites::Get("icon_coin")) {
        Node* hidden = Node::CreateRoot("HiddenGroup");
        hidden->Add<DrawGroup>()->SetLayer("Hide");
        Node* c = hidden->CreateChild("HiddenCoin");
        c->SetPosition({5.5f, -1.2f, 0});
        auto* d = c->Add<SpriteDrawable>();
        d->SetSprite(coin);
        d->SetLayer("Foreground");
        d->GetNode().SetLocalScale({2, 2, 1});
    }

    // Custom meshes: a slanted card and a 70 % radial sweep.
    auto* card = Put("SlantedCard", Solid("smoke_card", 1, 0xff, 0xf8, 0xe1), {1.5f, -1.2f, 0}, "Character");
    Meshes::SlantedQuad(0.25f, card->Mesh().points, card->Mesh().uvs, card->Mesh().indices);
    auto* radial = Put("Radial", Solid("smoke_exp", 1, 0x42, 0xa5, 0xf5), {3.5f, -1.2f, 0}, "Character");
    Meshes::Radial360(0.7f, radial->Mesh().points, radial->Mesh().indices);

    // Chinese text.
    Node* label = Node::CreateRoot("Label");
    label->SetPosition({0, -3.0f, 0});
    auto* text = label->Add<TextDrawable>();
    text->SetText("面包防线 渲染测试 <sprite name=\"icon_bread\">");
    text->Style().size = 0.6f;
    text->Style().color = Color(0x3b / 255.f, 0x2a / 255.f, 0x20 / 255.f, 1);

    // Board text: white with a dark outline, on the grass.
    Node* board = Node::CreateRoot("BoardLabel");
    board->SetPosition({0, -4.3f, 0});
    auto* boardText = board->Add<TextDrawable>();
    boardText->SetText("+ 25 面包");
    boardText->Style().size = 0.5f;
    boardText->material = Material::Create("text-outline", "board text");
    boardText->material->SetFloat(PropId("_OutlineWidth"), 3);
    boardText->material->SetColor(PropId("_OutlineColor"), Color(0x3b / 255.f, 0x2a / 255.f, 0x20 / 255.f, 1));
}

// The same scene with the world drawn offscreen and composited: must look identical.
void BuildOffscreen() {
    Build();
    Render::SetWorldOffscreen(true);
}

}  // namespace

void Register() {
    Scenes::Register("RenderSmoke", &Build);
    Scenes::Register("RenderSmokeOffscreen", &BuildOffscreen);
}

}  // namespace Engine::RenderSmoke
