#include "render/DrawList.h"

#include <algorithm>

namespace Engine {

void DrawList::Clear() {
    _items.clear();
    _world.clear();
    _ui.clear();
    _indices.clear();
    // Emptied, not destroyed: their storage stays for the next frame's copies, but the textures
    // they held are let go now, as a cleared list always did (a texture may not outlive its scene).
    for (size_t i = 0; i < _blockCount; ++i) _blocks[i].Clear();
    _blockCount = 0;
    _open = false;
}

DrawItem& DrawList::BeginItem(VertexFormat format) {
    if (_open) EndItem();
    DrawItem& it = _items.emplace_back();
    it.format = format;
    it.firstVertex = uint32_t(format == VertexFormat::World ? _world.size() : _ui.size());
    it.firstIndex = uint32_t(_indices.size());
    _open = true;
    return it;
}

void DrawList::PushQuadIndices(uint32_t q) {
    const uint32_t idx[6] = {q, q + 1, q + 2, q, q + 2, q + 3};
    _indices.insert(_indices.end(), idx, idx + 6);
}

void DrawList::EndItem() {
    if (!_open || _items.empty()) return;
    DrawItem& it = _items.back();
    size_t verts = it.format == VertexFormat::World ? _world.size() : _ui.size();
    it.vertexCount = uint32_t(verts - it.firstVertex);
    it.indexCount = uint32_t(_indices.size() - it.firstIndex);
    _open = false;
    if (it.indexCount == 0 || it.vertexCount == 0) CancelItem();
}

void DrawList::CancelItem() {
    if (_items.empty()) return;
    DrawItem& it = _items.back();
    if (it.format == VertexFormat::World) _world.resize(it.firstVertex);
    else _ui.resize(it.firstVertex);
    _indices.resize(it.firstIndex);
    _items.pop_back();
    _open = false;
}

int DrawList::AddBlock(const PropertyBlock& block) {
    if (block.Empty()) return -1;
    // Neighbouring items often carry the same overrides; sharing the slot keeps them batchable
    // by index and saves a copy.
    if (_blockCount && _blocks[_blockCount - 1] == block) return int(_blockCount - 1);
    if (_blockCount == _blocks.size()) {
        // A new slot starts with room for a busy block, so the slots, which take other drawables'
        // overrides from frame to frame, do not keep growing one by one.
        _blocks.emplace_back().Reserve(std::max<size_t>(8, block.Items().size()));
    }
    _blocks[_blockCount] = block;
    return int(_blockCount++);
}

bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    if (a.creation != b.creation) return a.creation < b.creation;
    if (a.subLayer != b.subLayer) return a.subLayer < b.subLayer;
    if (a.subOrder != b.subOrder) return a.subOrder < b.subOrder;
    if (a.subZ != b.subZ) return a.subZ > b.subZ;
    return a.subCreation < b.subCreation;
}

}  // namespace Engine
