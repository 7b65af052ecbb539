#pragma once
// The card guide on the real battle interface, opened by itself: `breadfront --scene
// CardGuideShowcase` opens the guide over the card showcase, turns to the enemies' tab and
// selects the second enemy (for screenshots); the guide then answers the mouse as in a battle.
namespace Showcase {

class CardGuideShowcase {
public:
    static constexpr const char* kSceneName = "CardGuideShowcase";
    static void Build();
};

}  // namespace Showcase
