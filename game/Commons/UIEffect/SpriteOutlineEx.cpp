/*
 * Grows a sprite's mesh so that an outline has room to be drawn. Start takes its own material and
 * keeps copies of the sprite's vertices, texture rectangle and scale. Refresh turns those copies
 * into the renderer's geometry override, and does nothing until Start has filled them. After a
 * change to outlineWidth, Refresh has to be called again for the mesh to follow.
 */
#include "Commons/UIEffect/SpriteOutlineEx.h"

#include <algorithm>
#include <cmath>

namespace Commons::UIEffect {

namespace {
Engine::Vec2 Unit(Engine::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector too short to have a direction becomes zero instead of dividing by almost nothing.
    return len <= 1e-5f ? Engine::Vec2{0, 0} : Engine::Vec2{v.x / len, v.y / len};
}
}  // namespace

void SpriteOutlineEx::Start() {
    Engine::SpriteDrawable* renderer = GetNode().Find<Engine::SpriteDrawable>();
    _spriteRenderer = renderer;
    if (!renderer) return;
    _material = renderer->MaterialCopy();
    _material->SetShader(Engine::Shaders::Get(ShaderName));
    _sprite = renderer->GetSprite();
    if (!_sprite) return;
    _bound = CalculateBound(_sprite->uvs);
    _originalVertices = _sprite->vertices;
    // Units per pixel: at 100 pixels per unit this is 0.01, so a width of 5 moves a corner by 0.05
    // units.
    _ppu = _sprite->pixelsPerUnit > 0 ? 1.0f / _sprite->pixelsPerUnit : 0;
    Refresh();
}

void SpriteOutlineEx::OnDestroying() {
    // The renderer draws the sprite's own mesh again.
    if (Engine::SpriteDrawable* renderer = _spriteRenderer.Get()) renderer->Geometry() = {};
}

void SpriteOutlineEx::Refresh() {
    Engine::SpriteDrawable* renderer = _spriteRenderer.Get();
    if (!renderer || !_sprite || _originalVertices.empty()) return;
    Engine::GeometryOverride& g = renderer->Geometry();
    // Expansion starts from the stored original vertices, so repeated calls do not add up.
    g.positions = ExpandVertices(_originalVertices, outlineWidth);
    g.uv1.assign(_originalVertices.size(), Engine::Vec2{outlineWidth, 0});
    g.tangent.assign(_originalVertices.size(), _bound);
}

Engine::Vec4 SpriteOutlineEx::CalculateBound(const std::vector<Engine::Vec2>& uvs) {
    Engine::Vec4 b{1, 1, 0, 0};
    for (Engine::Vec2 uv : uvs) {
        b.x = std::min(b.x, uv.x);
        b.y = std::min(b.y, uv.y);
        b.z = std::max(b.z, uv.x);
        b.w = std::max(b.w, uv.y);
    }
    return b;
}

bool SpriteOutlineEx::CompareByAngle(Engine::Vec2 a, Engine::Vec2 b) {
    const float angleA = std::atan2(a.y, a.x), angleB = std::atan2(b.y, b.x);
    if (std::abs(angleA - angleB) < 1e-5f) return false;  // equal angles keep their order
    return angleA < angleB;
}

int SpriteOutlineEx::FindIndex(const std::vector<Engine::Vec2>& vertices, Engine::Vec2 target) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Engine::Vec2 d = vertices[i] - target;
        if (std::sqrt(d.x * d.x + d.y * d.y) < 0.01f) return static_cast<int>(i);
    }
    return -1;
}

std::vector<Engine::Vec2> SpriteOutlineEx::ExpandVertices(const std::vector<Engine::Vec2>& vertices, float len) const {
    std::vector<Engine::Vec2> sorted = vertices;
    std::stable_sort(sorted.begin(), sorted.end(), CompareByAngle);
    std::vector<Engine::Vec2> result = vertices;
    const size_t n = sorted.size();
    for (size_t i = 0; i < n; ++i) {
        const Engine::Vec2 c = sorted[i];
        const Engine::Vec2 p = sorted[(i + n - 1) % n];
        const Engine::Vec2 next = sorted[(i + 1) % n];
        // For corner (1, 1) of a square with neighbours (-1, 1) and (1, -1), the unit edges (-1,
        // 0) and (0, -1) give the bisector (-0.71, -0.71). It points inwards, its dot product with
        // the corner is negative, and the sign below turns it outwards.
        Engine::Vec2 d = Unit(Unit(next - c) + Unit(p - c));
        const float sign = (c.x * d.x + c.y * d.y) <= 0 ? -1.0f : 1.0f;
        // Sorting lost the input order, so the corner is looked up again to write the result at
        // its own index.
        const int at = FindIndex(vertices, c);
        if (at >= 0) result[static_cast<size_t>(at)] = c + d * (sign * len * _ppu);
    }
    return result;
}

}  // namespace Commons::UIEffect
