#pragma once
// A sparse grid of square cells for "what is near this point" questions about a few hundred
// moving things (the pile-up cap of the particle effects). Items are registered at a point and
// found by their current world position, so an item that has moved since it was registered is
// judged where it is now. Cells, once made, stay (with empty lists): a busy spot costs nothing
// after the first visit.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Math.h"

namespace Core {

template <class T>
class SpatialHashGrid2D {
public:
    explicit SpatialHashGrid2D(float cellSize) : _cellSize(cellSize > 0 ? cellSize : 1.f) {}

    float CellSize() const { return _cellSize; }

    std::pair<int, int> ToGridCoord(Engine::Vec2 position) const {
        return {int(std::floor(position.x / _cellSize)), int(std::floor(position.y / _cellSize))};
    }

    void Add(T* item, Engine::Vec2 position) { _grid[Key(ToGridCoord(position))].push_back(item); }

    // Removes the first registration of the item in the cell of the point; nothing if absent.
    bool Remove(T* item, Engine::Vec3 position) {
        auto it = _grid.find(Key(ToGridCoord({position.x, position.y})));
        if (it == _grid.end()) return false;
        std::vector<T*>& list = it->second;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                return true;
            }
        return false;
    }

    // Appends to `results` (not cleared) every item within `radius` of the point, measured by its
    // current world position (x, y and z), visiting the cells around the point's cell column by
    // column; returns how many were appended.
    int QueryCount(Engine::Vec3 position, float radius, std::vector<T*>& results) const {
        const auto [cx, cy] = ToGridCoord({position.x, position.y});
        const int r = int(std::ceil(radius / _cellSize));
        const float r2 = radius * radius;
        int count = 0;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                auto it = _grid.find(Key({cx + dx, cy + dy}));
                if (it == _grid.end()) continue;
                for (T* item : it->second) {
                    const Engine::Vec3 d = item->GetNode().Position() - position;
                    if (d.x * d.x + d.y * d.y + d.z * d.z <= r2) {
                        results.push_back(item);
                        ++count;
                    }
                }
            }
        return count;
    }

    // Every registration, all cells together (tests and diagnostics).
    size_t ItemCount() const {
        size_t n = 0;
        for (const auto& [key, list] : _grid) n += list.size();
        return n;
    }
    size_t CellCount() const { return _grid.size(); }

private:
    // Cell coordinates packed into one key; lookups only, the map's order is never read.
    static uint64_t Key(std::pair<int, int> c) {
        return (uint64_t(uint32_t(c.first)) << 32) | uint64_t(uint32_t(c.second));
    }
    float _cellSize;
    std::unordered_map<uint64_t, std::vector<T*>> _grid;
};

}  // namespace Core
