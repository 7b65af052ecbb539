#pragma once
// A sparse grid of square cells for "what is near this point" questions about a few hundred
// moving things (the pile-up cap of the particle effects). Items are registered at a point and
// found by their current world position, so an item that has moved since it was registered is
// judged where it is now. Effects land wherever a projectile or a character happens to be, so new
// cells keep coming: a cell that empties goes back to a free list with its storage and the key
// table is an open-addressed array, so once the busiest moment has been seen the grid never
// allocates again.
#include <cmath>
#include <cstdint>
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

    void Add(T* item, Engine::Vec2 position) {
        _cells[FindOrMakeCell(Key(ToGridCoord(position)))].items.push_back(item);
    }

    // Removes the first registration of the item in the cell of the point; nothing if absent.
    bool Remove(T* item, Engine::Vec3 position) {
        const uint64_t key = Key(ToGridCoord({position.x, position.y}));
        const size_t slot = FindSlot(key);
        if (slot == kNone) return false;
        const int32_t index = _table[slot];
        std::vector<T*>& list = _cells[size_t(index)].items;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                if (list.empty()) FreeCell(slot);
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
                const size_t slot = FindSlot(Key({cx + dx, cy + dy}));
                if (slot == kNone) continue;
                for (T* item : _cells[size_t(_table[slot])].items) {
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
        for (const Cell& c : _cells) n += c.items.size();
        return n;
    }
    // Cells that hold at least one item.
    size_t CellCount() const { return _used; }

private:
    struct Cell {
        uint64_t key = 0;
        std::vector<T*> items;
    };
    static constexpr size_t kNone = ~size_t(0);
    static constexpr int32_t kEmpty = -1;

    // Cell coordinates packed into one key; lookups only, no order of the table is ever read.
    static uint64_t Key(std::pair<int, int> c) {
        return (uint64_t(uint32_t(c.first)) << 32) | uint64_t(uint32_t(c.second));
    }
    static size_t Hash(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key);
    }
    size_t FindSlot(uint64_t key) const {
        if (_table.empty()) return kNone;
        const size_t mask = _table.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const int32_t index = _table[i];
            if (index == kEmpty) return kNone;
            if (_cells[size_t(index)].key == key) return i;
        }
    }
    size_t FindOrMakeCell(uint64_t key) {
        if (const size_t slot = FindSlot(key); slot != kNone) return size_t(_table[slot]);
        if ((_used + 1) * 2 > _table.size()) Grow();
        size_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = _cells.size();
            _cells.emplace_back();
        }
        _cells[index].key = key;
        Insert(key, int32_t(index));
        ++_used;
        return index;
    }
    void Insert(uint64_t key, int32_t index) {
        const size_t mask = _table.size() - 1;
        size_t i = Hash(key) & mask;
        while (_table[i] != kEmpty) i = (i + 1) & mask;
        _table[i] = index;
    }
    // Linear probing without tombstones: the entries after the freed slot are put back where a
    // lookup will find them, so the table never fills up with dead slots.
    void FreeCell(size_t slot) {
        _free.push_back(size_t(_table[slot]));
        --_used;
        const size_t mask = _table.size() - 1;
        _table[slot] = kEmpty;
        for (size_t i = (slot + 1) & mask; _table[i] != kEmpty; i = (i + 1) & mask) {
            const int32_t index = _table[i];
            _table[i] = kEmpty;
            Insert(_cells[size_t(index)].key, index);
        }
    }
    void Grow() {
        std::vector<int32_t> old;
        old.swap(_table);
        _table.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
        for (int32_t index : old)
            if (index != kEmpty) Insert(_cells[size_t(index)].key, index);
        _free.reserve(_table.size());
    }

    float _cellSize;
    std::vector<Cell> _cells;   // live and free cells; a free cell keeps its item storage
    std::vector<size_t> _free;  // indices of free cells
    std::vector<int32_t> _table;
    size_t _used = 0;
};

}  // namespace Core
