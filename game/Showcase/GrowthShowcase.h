#pragma once
// An ally's growth in the real battle scene: `breadfront --scene GrowthShowcase` opens the battle,
// presses its start button (the start gives one piece of every equipment kind), places two
// allies, opens the first one's detail popup (as a tap on it does) and the inventory beside it,
// buys five level-ups with experience and equips three pieces from the piece's card; a fourth is
// refused and the popup says why. Then pieces won in the battle fly into the inventory until it
// turns to its second page. Everything after is the player's: taps, drags, the page arrows.
#include "core/Core.h"

namespace Showcase {

class GrowthShowcase {
public:
    static constexpr const char* kSceneName = "GrowthShowcase";
    static constexpr int StartingExp = 1280;
    static constexpr int ExtraPieces = 6;  // flown in after the equipping: 4 left + 6 fill page one and open page two
    static void Build();
};

}  // namespace Showcase
