#pragma once
// The battle's cards and counters in the real battle scene with a full purse:
// `breadfront --scene CardShowcase` is the battle with its deck, hand and counters shown at once
// (no wait for the opening pan) and 250 bread, so every card can be tried; the battle's own
// 开始战斗 starts it. `--scene CardShowcaseDemo` plays the first steps by itself (for
// screenshots): cards chosen, the battle started, one card played, so every card state is on
// screen.
#include "core/Core.h"

namespace Showcase {

class CardShowcase {
public:
    static constexpr const char* kSceneName = "CardShowcase";
    static constexpr const char* kDemoSceneName = "CardShowcaseDemo";
    static constexpr int StartingBread = 250;
    static constexpr int StartingExp = 1280;

    static void Register();
    static void Build();
    static void BuildDemo();
    // The battle scene's start button handler, as a press of 开始战斗 runs it.
    static void StartBattle();
};

}  // namespace Showcase
