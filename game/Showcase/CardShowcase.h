#pragma once
// The battle's cards and counters on the real board, before the battle manager exists:
// `breadfront --scene CardShowcase` opens the deck, the hand and the counters; deck clicks fill
// the hand, the start button fills it up to 16 and starts the bread, and ready cards are played by
// a tap on the card and a cell or by dragging them to the right onto a cell.
// `--scene CardShowcaseDemo` plays those steps by itself (for screenshots): cards chosen, the
// battle started, one card played, so every card state is on screen.
#include "core/Core.h"

namespace Showcase {

class CardShowcase {
public:
    static constexpr const char* kSceneName = "CardShowcase";
    static constexpr const char* kDemoSceneName = "CardShowcaseDemo";
    static constexpr int StartingBread = 250;

    static void Register();
    static void Build();
    static void BuildDemo();
    // The start of the battle as the showcase does it: hand filled, battle flag set, the deck
    // hidden, the bread started.
    static void StartBattle();
};

}  // namespace Showcase
