#pragma once
// An ally's growth on the real board: `breadfront --scene GrowthShowcase` places two allies,
// opens the detail popup of the first one (as a tap on it does), buys it five level-ups with
// experience and puts three pieces of equipment on it; a fourth piece is refused and the popup
// says why. Tapping an ally opens or switches the popup, tapping the shown one closes it.
#include "core/Core.h"

namespace Showcase {

class GrowthShowcase {
public:
    static constexpr const char* kSceneName = "GrowthShowcase";
    static constexpr int StartingExp = 1280;
    static void Build();
};

}  // namespace Showcase
