#pragma once
// Buff cards on the real battle scene: `breadfront --scene BuffCardShowcase` opens the battle,
// starts it (which gives the random starting card), places a baker, then gains the starting card's
// kind twice more and two other kinds, opens the buff-card popup and taps the repeated card, so
// its widget reads "拥有3张" and the detail popup shows its name and description.
namespace Showcase {

class BuffCardShowcase {
public:
    static constexpr const char* kSceneName = "BuffCardShowcase";
    static void Build();
};

}  // namespace Showcase
