#pragma once
// The defeat sequence on the real battle interface, played by itself: `breadfront --scene
// DefeatShowcase` is the card showcase's demo (cards chosen, the battle started, one ally placed)
// with a few dogs on the lawn and one at the house door, which walks in about seven seconds after
// the start. The sequence then slows time, zooms to the house, grades and freezes the picture and
// shows the defeat screen; a click on it returns to the title screen.
namespace Showcase {

class DefeatShowcase {
public:
    static constexpr const char* kSceneName = "DefeatShowcase";
    // Seconds after the scene starts when the dogs come on.
    static constexpr float EnemiesAfter = 5.0f;

    static void Build();
};

}  // namespace Showcase
