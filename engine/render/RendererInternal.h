#pragma once
// Bookkeeping shared by the drawables and the renderer: the live drawable lists.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {
class SpriteDrawable;
class TextDrawable;
}

namespace Engine::RenderInternal {
// Only the drawables that are live (between their OnActivate and OnDeactivate): the render pass
// walks these, and pools keep thousands of inactive ones (damage numbers, spare enemies) whose
// nodes it would otherwise read one by one. Each drawable keeps its place (liveIndex) so leaving
// the list costs the same however long it is; the order is of no consequence (items are sorted).
std::vector<SpriteDrawable*>& SpriteList();
std::vector<TextDrawable*>& TextList();
constexpr size_t kNotLive = size_t(-1);
template <class T>
void EnlistLive(std::vector<T*>& list, T* item) {
    if (item->liveIndex != kNotLive) return;
    item->liveIndex = list.size();
    list.push_back(item);
}
template <class T>
void DelistLive(std::vector<T*>& list, T* item) {
    const size_t i = item->liveIndex;
    if (i == kNotLive) return;
    T* last = list.back();
    list[i] = last;
    last->liveIndex = i;
    list.pop_back();
    item->liveIndex = kNotLive;
}
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) { list[i] = list.back(); list.pop_back(); return; }
}
// Called from ~Texture for textures the live device uploaded (epoch = liveDeviceEpoch).
extern void (*releaseDeviceTexture)(uint32_t handle);
extern uint32_t liveDeviceEpoch;
}  // namespace Engine::RenderInternal
