#pragma once
// Bookkeeping shared by the drawables and the renderer: the live drawable lists.
#include <cstdint>
#include <vector>

namespace Engine {
class SpriteDrawable;
class TextDrawable;
}

namespace Engine::RenderInternal {
std::vector<SpriteDrawable*>& SpriteList();
std::vector<TextDrawable*>& TextList();
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) { list[i] = list.back(); list.pop_back(); return; }
}
// Called from ~Texture for textures the live device uploaded (epoch = liveDeviceEpoch).
extern void (*releaseDeviceTexture)(uint32_t handle);
extern uint32_t liveDeviceEpoch;
}  // namespace Engine::RenderInternal
