#pragma once
// Makes a node's subtree draw as one unit at the group's layer and order: its members sort among
// themselves by their own keys, and the whole group sorts against everything else by the group's.
// A group on layer "Hide" hides its subtree from drawing while it keeps running.
#include <string_view>

#include "core/Core.h"

namespace Engine {

class DrawGroup final : public Component {
    BF_COMPONENT(DrawGroup)
public:
    DrawGroup();
    DrawGroup(const DrawGroup& o);

    int order = 0;
    int Layer() const { return _layer; }
    void SetLayer(int drawLayerIndex) { _layer = drawLayerIndex; }
    void SetLayer(std::string_view drawLayerName);
    uint64_t CreationOrder() const { return _creation; }
    uint32_t Marks() const override { return DrawGroupMark; }

private:
    int _layer;
    uint64_t _creation;
};

}  // namespace Engine
