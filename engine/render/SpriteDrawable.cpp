/*
 * Turns a sprite component into one world-space draw item. Activation puts the drawable on the
 * renderer's live list and deactivation or destruction takes it off. The setters only store state,
 * which Emit reads afresh on each call, so changes show the next time it runs. Emit takes vertices
 * either from the drawable's own unit mesh or from the sprite, whose shared data it only reads.
 */
#include "render/SpriteDrawable.h"

#include <cmath>

#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "render/RendererInternal.h"

namespace Engine {

SpriteDrawable::SpriteDrawable() : _layer(DrawLayers::Find("Background")), _creation(Render::NextCreationOrder()) {
    Render::EnsureHooked();
}

// A copy (template clone) is a new drawable: its own creation order, and its own material copy
// when the original had one, so editing the clone never touches the template.
SpriteDrawable::SpriteDrawable(const SpriteDrawable& o)
    : Component(o), color(o.color), flipX(o.flipX), flipY(o.flipY), order(o.order), _sprite(o._sprite),
      _layer(o._layer), _material(o._ownMaterial && o._material ? o._material->Copy() : o._material),
      _ownMaterial(o._ownMaterial), _overrides(o._overrides), _geometry(o._geometry), _mesh(o._mesh),
      _creation(Render::NextCreationOrder()) {}

SpriteDrawable::~SpriteDrawable() { RenderInternal::DelistLive(RenderInternal::SpriteList(), this); }

void SpriteDrawable::OnActivate() { RenderInternal::EnlistLive(RenderInternal::SpriteList(), this); }
void SpriteDrawable::OnDeactivate() { RenderInternal::DelistLive(RenderInternal::SpriteList(), this); }

void SpriteDrawable::SetSprite(std::string_view name) { _sprite = Sprites::Get(name); }

void SpriteDrawable::SetLayer(std::string_view name) { _layer = DrawLayers::Index(name); }

// The flag makes the copy happen once: later calls return the same material until SetMaterial
// clears it, after which the next call copies the newly assigned one.
const MaterialPtr& SpriteDrawable::MaterialCopy() {
    if (!_ownMaterial) {
        _material = _material ? _material->Copy() : Materials::Default("sprite")->Copy();
        _ownMaterial = true;
    }
    return _material;
}

void SpriteDrawable::Emit(DrawList& out) const {
    const Node& node = GetNode();
    const Sprite* s = _sprite;
    // Leaves before BeginItem, so no empty item is opened.
    if (!s) return;  // "none" draws nothing

    const Vec3 pos = node.Position();
    const Vec3 scale = node.WorldScale();
    const float rad = node.Rotation() * Deg2Rad;
    const float c = std::cos(rad), sn = std::sin(rad);
    const float fx = flipX ? -1.f : 1.f, fy = flipY ? -1.f : 1.f;
    // Scale and flip come before rotation, so a flip mirrors about the sprite's local origin,
    // along its own axes. With flipX, scale 2 and a 90 degree turn, point (0.5, 0) becomes (-1,
    // 0), then lands at offset (0, -1) from the node.
    auto toWorld = [&](Vec2 p) {
        float x = p.x * scale.x * fx, y = p.y * scale.y * fy;
        return Vec3{pos.x + c * x - sn * y, pos.y + sn * x + c * y, pos.z};
    };

    DrawItem& item = out.BeginItem(VertexFormat::World);
    item.layer = _layer;
    item.order = order;
    item.z = pos.z;
    item.creation = _creation;
    item.texture = s->texture;
    item.material = _material;
    item.propertyBlock = out.AddBlock(_overrides);
    item.node = Handle<Node>(const_cast<Node*>(&node));

    if (!_mesh.Empty()) {
        // Unit points stretch over these bounds: with b.x = -0.5 and b.w = 1, a point at 0.75
        // lands at local x 0.25.
        const Rect b = s->Bounds();
        const bool ownUv = _mesh.uvs.size() == _mesh.points.size();
        for (size_t i = 0; i < _mesh.points.size(); ++i) {
            const Vec2 p = _mesh.points[i];
            const Vec2 t = ownUv ? _mesh.uvs[i] : p;
            WorldVertex v;
            v.position = toWorld({b.x + p.x * b.w, b.y + p.y * b.h});
            v.color = color;
            v.uv0 = {Lerp(s->uv.x, s->uv.z, t.x), Lerp(s->uv.y, s->uv.w, t.y)};
            out.Push(v);
        }
        for (uint16_t i : _mesh.indices)
            if (i < _mesh.points.size()) out.PushIndex(i);
    } else {
        // An override array counts only when it has exactly n entries, which keeps the indexing
        // below in range; any other size is ignored whole.
        const size_t n = s->vertices.size();
        const bool ownPos = _geometry.positions.size() == n;
        const bool ownUv1 = _geometry.uv1.size() == n;
        const bool ownTan = _geometry.tangent.size() == n;
        for (size_t i = 0; i < n; ++i) {
            WorldVertex v;
            v.position = toWorld(ownPos ? _geometry.positions[i] : s->vertices[i]);
            v.color = color;
            v.uv0 = s->uvs[i];
            if (ownUv1) v.uv1 = _geometry.uv1[i];
            if (ownTan) v.tangent = _geometry.tangent[i];
            out.Push(v);
        }
        for (uint16_t i : s->indices) out.PushIndex(i);
    }
    out.EndItem();
}

}  // namespace Engine
