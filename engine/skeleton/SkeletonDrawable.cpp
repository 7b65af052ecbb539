/*
 * Turns the pose of the Skeleton on its node into textured triangles in a draw list. Emit walks
 * the drawn parts in order, carries each sprite's vertices through the part and node transforms,
 * and opens a further item whenever the texture changes. Constructors and destructor keep the
 * registry's list of drawables matched to the living objects.
 */
#include "skeleton/SkeletonDrawable.h"

#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonRegistry.h"

namespace Engine {

SkeletonDrawable::SkeletonDrawable() : _layer(DrawLayers::Index("Character")), _creation(Render::NextCreationOrder()) {
    SkeletonRegistry::Drawables().push_back(this);
    SkeletonRegistry::EnsureHooked();
}

// A material this object owns is copied, so later edits to one drawable don't show on the other; a
// shared material stays shared. The clone gets its own creation number.
SkeletonDrawable::SkeletonDrawable(const SkeletonDrawable& o)
    : Component(o), order(o.order), _layer(o._layer),
      _material(o._ownMaterial && o._material ? o._material->Copy() : o._material), _ownMaterial(o._ownMaterial),
      _overrides(o._overrides), _creation(Render::NextCreationOrder()) {
    SkeletonRegistry::Drawables().push_back(this);
}

SkeletonDrawable::~SkeletonDrawable() { SkeletonRegistry::Unlist(SkeletonRegistry::Drawables(), this); }

void SkeletonDrawable::SetLayer(std::string_view name) { _layer = DrawLayers::Index(name); }

// Copies on the first call and returns that same copy afterwards, until SetMaterial clears the
// flag.
const MaterialPtr& SkeletonDrawable::MaterialCopy() {
    if (!_ownMaterial) {
        _material = _material ? _material->Copy() : Materials::Default("sprite")->Copy();
        _ownMaterial = true;
    }
    return _material;
}

Skeleton* SkeletonDrawable::GetSkeleton() const { return GetNode().Find<Skeleton>(); }

void SkeletonDrawable::Emit(DrawList& out) const {
    Skeleton* sk = GetSkeleton();
    if (!sk || !sk->Data()) return;
    const Node& node = GetNode();
    const Affine toWorld = sk->NodeToWorld();
    const float z = node.Position().z;
    const Color tint = sk->GetColor();
    if (tint.a <= 0) return;
    const Texture* page = nullptr;
    bool open = false;
    uint32_t base = 0;
    int sub = 0;
    // One block serves all items of this skeleton; -1 stands for no overrides.
    const int block = _overrides.Empty() ? -1 : out.AddBlock(_overrides);
    auto begin = [&](const Sprite& s) {
        if (open) out.EndItem();
        DrawItem& item = out.BeginItem(VertexFormat::World);
        item.layer = _layer;
        item.order = order;
        item.z = z;
        item.creation = _creation;
        // Layer, order, z and creation are equal across these items, so the rising subOrder is
        // what tells them apart in part order.
        item.subOrder = sub++;
        item.texture = s.texture;
        item.material = _material;
        item.propertyBlock = block;
        item.node = Handle<Node>(const_cast<Node*>(&node));
        page = s.texture.get();
        open = true;
        // Indices count from the start of their own item.
        base = 0;
    };
    sk->Pose().ForEachPart([&](size_t, const Sprite& s, Color c, const Affine& part) {
        // Pages A, A, B, A give three items: joining the last A to the first would lose the
        // back-to-front order.
        if (!open || s.texture.get() != page) begin(s);
        const Affine m = toWorld * part;
        const Color col = c * tint;
        const size_t n = s.vertices.size();
        for (size_t i = 0; i < n; ++i) {
            WorldVertex v;
            const Vec2 p = m.Apply(s.vertices[i]);
            v.position = {p.x, p.y, z};
            v.color = col;
            v.uv0 = s.uvs[i];
            out.Push(v);
        }
        // Sprite indices start at 0, so they are shifted past the vertices already in the item:
        // after a sprite of 4, index 2 becomes 6.
        for (uint16_t i : s.indices) out.PushIndex(base + i);
        base += uint32_t(n);
    });
    if (open) out.EndItem();
}

}  // namespace Engine
