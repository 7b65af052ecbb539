#pragma once
// The per-pass list of things to draw. Producers (sprite and text drawables, interface canvases,
// particles) append items with their vertices; the renderer sorts the items, merges runs that can
// share a draw call and hands the batches to the device (GL) or keeps them for inspection (headless).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/Core.h"
#include "core/Math.h"
#include "render/Material.h"
#include "render/Texture.h"

namespace Engine {

// World vertex: position, straight-alpha colour, uv0, uv1, tangent. The sprite outline shaders read
// uv1 and tangent (outline width, texture bounds); plain sprites leave them zero.
struct WorldVertex {
    Vec3 position;
    Color color;
    Vec2 uv0;
    Vec2 uv1;
    Vec4 tangent;
};

// Interface vertex: position, straight-alpha colour, 4D uv0, uv1, uv2 (always present so geometry
// modifiers can write them without asking the canvas).
struct UiVertex {
    Vec3 position;
    Color color;
    Vec4 uv0;
    Vec4 uv1;
    Vec4 uv2;
};

enum class VertexFormat : uint8_t { World, Interface };

// In drawable pixels, bottom-left origin.
struct ScissorRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScissorRect&) const = default;
};

struct DrawItem {
    // Sort key: layer (registration index), order, world z descending, creation order. Members of a
    // draw group carry the group's key here and their own in sub*, so the group sorts as one unit.
    int layer = 0;
    int order = 0;
    float z = 0;
    uint64_t creation = 0;
    int subLayer = 0;
    int subOrder = 0;
    float subZ = 0;
    uint64_t subCreation = 0;

    std::shared_ptr<Texture> texture;   // null draws with the white texture
    MaterialPtr material;               // null draws with the format's default material
    int propertyBlock = -1;             // index into DrawList::Blocks(), -1 for none

    VertexFormat format = VertexFormat::World;
    uint32_t firstVertex = 0, vertexCount = 0;  // in the list's array of this format
    uint32_t firstIndex = 0, indexCount = 0;    // indices are relative to firstVertex

    bool scissorOn = false;
    ScissorRect scissor;

    Handle<Node> node;                  // who drew it (diagnostics and tests)
};

class DrawList {
public:
    void Clear();

    // Item building: BeginItem fixes the vertex and index start; the Push calls append; EndItem
    // counts what was pushed. Indices pushed are relative to the item's first vertex.
    DrawItem& BeginItem(VertexFormat format);
    void Push(const WorldVertex& v) { _world.push_back(v); }
    void Push(const UiVertex& v) { _ui.push_back(v); }
    void PushIndex(uint32_t i) { _indices.push_back(i); }
    // Two triangles over the last four vertices pushed for this item, given as bottom-left,
    // bottom-right, top-right, top-left.
    void PushQuadIndices(uint32_t firstOfFour);
    void EndItem();
    // The item being built (between BeginItem and EndItem) or the last one added.
    DrawItem& Current() { return _items.back(); }
    // Drops the last item (being built or just ended) together with its vertices and indices.
    void CancelItem();

    // Stores a property block and returns its index for DrawItem::propertyBlock.
    int AddBlock(const PropertyBlock& block);

    const std::vector<DrawItem>& Items() const { return _items; }
    std::vector<DrawItem>& Items() { return _items; }
    const std::vector<WorldVertex>& WorldVertices() const { return _world; }
    std::vector<WorldVertex>& WorldVertices() { return _world; }
    const std::vector<UiVertex>& UiVertices() const { return _ui; }
    std::vector<UiVertex>& UiVertices() { return _ui; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    std::span<const PropertyBlock> Blocks() const { return {_blocks.data(), _blockCount}; }
    const PropertyBlock* Block(const DrawItem& item) const {
        return item.propertyBlock >= 0 ? &_blocks[size_t(item.propertyBlock)] : nullptr;
    }

private:
    std::vector<DrawItem> _items;
    std::vector<WorldVertex> _world;
    std::vector<UiVertex> _ui;
    std::vector<uint32_t> _indices;
    // The first _blockCount are this frame's; the rest are kept from earlier frames so a copy into
    // them reuses their storage instead of allocating every frame.
    std::vector<PropertyBlock> _blocks;
    size_t _blockCount = 0;
    bool _open = false;
};

// Sort key comparison: layer, order, z descending (lower z later = in front), creation; then the
// same within a draw group.
bool DrawsBefore(const DrawItem& a, const DrawItem& b);

}  // namespace Engine
