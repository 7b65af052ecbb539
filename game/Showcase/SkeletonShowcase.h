#pragma once
// A scene showing the authored test character through the whole skeleton path: idle, walk
// (mirrored), a looping attack whose "attack" event pops a bark over the head anchor, a death that
// replays, and the interface portrait: `breadfront --scene SkeletonShowcase`.

namespace Showcase {

class SkeletonShowcase {
public:
    static constexpr const char* kSceneName = "SkeletonShowcase";
    static constexpr const char* kSkeleton = "skeletons/Cheems_E1";
    static void Register();
    static void Build();
};

}  // namespace Showcase
