#pragma once
// A stand-still figure for the showcases: a character of either side that never walks and never
// attacks by itself, so a scene can drive its events and show what skill effects do to it.
#include <string>

#include "Characters/Common/Character.h"

namespace Showcase {

class ShowcaseUnit : public Characters::Common::Character {
    BF_COMPONENT(ShowcaseUnit)
public:
    ShowcaseUnit() = default;
    ShowcaseUnit(const ShowcaseUnit& o) : Character(o), side(o.side) {}

    Characters::Common::CharacterType side = Characters::Common::CharacterType::Ally;
    Characters::Common::CharacterType characterType() const override { return side; }
    std::string GetDeathAnimationName() override { return "default/death"; }
    void GenerateMovePath(Characters::Controller::MovePath& path) override { path.clear(); }
    void TransitionToIdle() override;

    // An ally drawn as the board's stand-in figure tinted `tint`, or an enemy drawn as the dog.
    static ShowcaseUnit* BuildTemplate(Characters::Common::CharacterType side, Engine::Color tint);
};

}  // namespace Showcase
