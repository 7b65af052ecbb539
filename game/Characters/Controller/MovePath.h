#pragma once
// The remaining path of a walk; the head is the next point. Paths are a handful of points (five at
// most) rebuilt every time a character starts walking again, so they live inline in a small ring
// instead of allocating list nodes on every start.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "Characters/Controller/MovePointInfo.h"
#include "log/Log.h"

namespace Characters::Controller {

class MovePath {
public:
    static constexpr size_t Capacity = 8;

    class const_iterator {
    public:
        const MovePointInfo& operator*() const { return _path->At(_index); }
        const MovePointInfo* operator->() const { return &_path->At(_index); }
        const_iterator& operator++() {
            ++_index;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return _path == o._path && _index == o._index; }

    private:
        friend class MovePath;
        const_iterator(const MovePath* path, size_t index) : _path(path), _index(index) {}
        const MovePath* _path;
        size_t _index;
    };

    MovePath() = default;
    MovePath(std::initializer_list<MovePointInfo> points) {
        for (const MovePointInfo& p : points) push_back(p);
    }

    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }
    void clear() { _head = _count = 0; }
    const MovePointInfo& front() const { return At(0); }
    const MovePointInfo& back() const { return At(_count - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _count}; }

    void push_front(const MovePointInfo& p) {
        if (Full()) return;
        _head = (_head + Capacity - 1) % Capacity;
        _points[_head] = p;
        ++_count;
    }
    void push_back(const MovePointInfo& p) {
        if (Full()) return;
        _points[(_head + _count) % Capacity] = p;
        ++_count;
    }
    void emplace_back(MovePointName name, Engine::Vec2 position) { push_back(MovePointInfo(name, position)); }
    void pop_front() {
        if (_count == 0) return;
        _head = (_head + 1) % Capacity;
        --_count;
    }

private:
    const MovePointInfo& At(size_t i) const { return _points[(_head + i) % Capacity]; }
    bool Full() const {
        if (_count < Capacity) return false;
        Engine::Log::Error("移动路径超过 {} 个点，多余的点被丢弃", Capacity);
        return true;
    }

    std::array<MovePointInfo, Capacity> _points{};
    size_t _head = 0;
    size_t _count = 0;
};

}  // namespace Characters::Controller
