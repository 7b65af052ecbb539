#pragma once
// Live skeleton objects and the frame hooks that drive them: the skeleton phase (world skeletons
// on scaled time, interface skeletons on real time, then bone anchors) and the world draw
// submission of skeleton drawables.
#include <cstddef>
#include <vector>

namespace Engine {
class Skeleton;
class SkeletonDrawable;
class BoneAnchor;
namespace Ui { class SkeletonImage; }
}

namespace Engine::SkeletonRegistry {
std::vector<Skeleton*>& Skeletons();
std::vector<SkeletonDrawable*>& Drawables();
std::vector<BoneAnchor*>& Anchors();
std::vector<Ui::SkeletonImage*>& Images();
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) { list.erase(list.begin() + long(i)); return; }
}
// Registers the phase hook and the render submitters (idempotent).
void EnsureHooked();
}  // namespace Engine::SkeletonRegistry
