#pragma once
// A shadow drawn from the character's own picture: the shadow sprite's material gets the texture
// of the sprite on this object, so its shader can cast the silhouette.
#include "core/Core.h"

namespace Resources::Shader::Test {

class PlayerShadow : public Engine::Component {
    BF_COMPONENT(PlayerShadow)
public:
    Engine::Ref<Engine::Node> shadow;  // carries the shadow's sprite renderer

    void Start() override;
};

}  // namespace Resources::Shader::Test
