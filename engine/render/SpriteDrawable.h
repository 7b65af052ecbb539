#pragma once
// A sprite in the world: sprite (or none), colour, flip, draw layer and order, material with
// per-drawable property overrides, and an optional geometry of its own.
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/Sprites.h"

namespace Engine {

// Per-drawable geometry. `positions` (local world units), when sized like the sprite's vertices,
// replace them; `uv1` and `tangent` fill those channels per vertex. The sprite's shared mesh is
// never written.
struct GeometryOverride {
    std::vector<Vec2> positions;
    std::vector<Vec2> uv1;
    std::vector<Vec4> tangent;
    bool Empty() const { return positions.empty() && uv1.empty() && tangent.empty(); }
};

// A mesh of its own in the sprite's unit square (0..1 on both axes, from the bottom-left); positions
// map through the sprite's bounds and texture coordinates through its uv rectangle. See
// render/Meshes.h.
struct UnitMesh {
    std::vector<Vec2> points;
    std::vector<Vec2> uvs;        // unit texture coordinates per point; empty: the points themselves
    std::vector<uint16_t> indices;
    bool Empty() const { return indices.empty(); }
};

class SpriteDrawable final : public Component {
    BF_COMPONENT(SpriteDrawable)
public:
    SpriteDrawable();
    SpriteDrawable(const SpriteDrawable& o);
    ~SpriteDrawable() override;
    void OnActivate() override;
    void OnDeactivate() override;
    size_t liveIndex = size_t(-1);  // the renderer's: place in its list of live drawables

    const Sprite* GetSprite() const { return _sprite; }
    void SetSprite(const Sprite* sprite) { _sprite = sprite; }
    // Looks the sprite up by name; an unknown name logs once (Sprites::Get) and leaves none.
    void SetSprite(std::string_view name);

    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int order = 0;

    int Layer() const { return _layer; }
    void SetLayer(int drawLayerIndex) { _layer = drawLayerIndex; }
    void SetLayer(std::string_view drawLayerName);

    // The shared material (null: the default sprite material).
    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr m) { _material = std::move(m); _ownMaterial = false; }
    // This drawable's own copy of its material, made on first call (later edits affect only it).
    const MaterialPtr& MaterialCopy();

    // Values that override the material's for this drawable only (batching still compares them).
    PropertyBlock& Overrides() { return _overrides; }
    const PropertyBlock& Overrides() const { return _overrides; }

    GeometryOverride& Geometry() { return _geometry; }
    const GeometryOverride& Geometry() const { return _geometry; }
    UnitMesh& Mesh() { return _mesh; }      // empty: the sprite's own mesh
    const UnitMesh& Mesh() const { return _mesh; }

    uint64_t CreationOrder() const { return _creation; }

    // Appends this drawable's item to `out` (the renderer calls it; DrawGroup members get the
    // group's key set by the caller).
    void Emit(DrawList& out) const;

private:
    const Sprite* _sprite = nullptr;
    int _layer;
    MaterialPtr _material;
    bool _ownMaterial = false;
    PropertyBlock _overrides;
    GeometryOverride _geometry;
    UnitMesh _mesh;
    uint64_t _creation;
};

}  // namespace Engine
