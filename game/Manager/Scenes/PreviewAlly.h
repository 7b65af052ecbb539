#pragma once
// A stand-in ally for the board until the real allies exist: it stands on its cell, faces the
// enemies' side and breathes. It lives through the pools like every character.
#include "Characters/Common/Character.h"

namespace Manager::Scenes {

class PreviewAlly : public Characters::Common::Character {
    BF_COMPONENT(PreviewAlly)
public:
    Characters::Common::CharacterType characterType() const override {
        return Characters::Common::CharacterType::Ally;
    }
    std::string GetDeathAnimationName() override { return "default/death"; }
    // Straight onto its cell's standing point.
    void GenerateMovePath(Characters::Controller::MovePath& path) override;
    void TransitionToMove() override;
    void TransitionToIdle() override;

    // The template: figure, body and click colliders, followers and shadow.
    static PreviewAlly* BuildTemplate();
};

}  // namespace Manager::Scenes
