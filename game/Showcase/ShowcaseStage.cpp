#include "Showcase/ShowcaseStage.h"

#include <vector>

#include "camera/Camera.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "text/TextDrawable.h"

namespace Showcase {

using namespace Engine;

namespace {

// Flat colour tiles for the set, made once: the lawn is two alternating greens as ART.md asks.
const Sprite* Tile(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    if (const Sprite* s = Sprites::Find(name)) return s;
    std::vector<uint8_t> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); i += 4) { px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = 255; }
    // 32 px at 32 px per unit: a one-unit square, stretched by its node's scale.
    return Sprites::Add(name, 32, 32, px.data(), {0.5f, 0.5f}, 32);
}

void Strip(const char* name, const Sprite* s, Vec3 pos, Vec2 size, const char* layer, int order) {
    Node* n = Node::CreateRoot(name);
    n->SetPosition(pos);
    n->SetLocalScale({size.x, size.y, 1});
    auto* d = n->Add<SpriteDrawable>();
    d->SetSprite(s);
    d->SetLayer(layer);
    d->order = order;
}

}  // namespace

void ShowcaseStage::Build(float halfHeight, float groundY) {
    Camera* cam = Camera::CreateMain();
    cam->size = halfHeight;
    cam->background = {0.702f, 0.898f, 0.988f, 1};  // sky #b3e5fc
    const Sprite* light = Tile("showcase_grass_light", 0x8b, 0xc3, 0x4a);
    const Sprite* dark = Tile("showcase_grass_dark", 0x68, 0x9f, 0x38);
    const Sprite* earth = Tile("showcase_earth", 0xa1, 0x88, 0x7f);
    const float width = halfHeight * 4;
    const float depth = halfHeight + groundY;  // from the ground line to the bottom of the view
    for (int i = 0; i < 8; ++i) {
        const float x = -width / 2 + width / 8 * (float(i) + 0.5f);
        Strip("Lawn", i % 2 ? dark : light, {x, groundY - depth * 0.35f, 5}, {width / 8 + 0.01f, depth * 0.7f},
              "Background", 0);
    }
    Strip("Path", earth, {0, groundY - depth * 0.85f, 5}, {width, depth * 0.3f}, "Background", 1);
}

Node* ShowcaseStage::Label(const std::string& text, Vec3 pos, float size, Color color) {
    Node* n = Node::CreateRoot("Label");
    n->SetPosition(pos);
    auto* t = n->Add<TextDrawable>();
    t->SetText(text);
    t->Style().size = size;
    t->Style().color = color;
    t->Style().alignH = TextAlignH::Center;
    t->Style().alignV = TextAlignV::Middle;
    t->Style().wrap = false;
    t->SetLayer("Foreground");
    return n;
}

}  // namespace Showcase
