#pragma once
// The plain copy of a card's picture and price that follows a placing drag and then lies on the
// cell the card was played on. Taken from the battle's pools (key "NoMaskCard").
namespace Items::Cards {
class Card;
}
namespace UI::Components {
class ShapeImage;
}

namespace Commons::Tools {

class NoMaskCardFactory {
public:
    static constexpr const char* PoolKey = "NoMaskCard";
    // From the battle manager's `baseCardNoMask`: the card's current picture and its price text.
    // None (logged) when the battle has no such template or no pools.
    static UI::Components::ShapeImage* SpawnNoMaskCard(const Items::Cards::Card& card);
};

}  // namespace Commons::Tools
