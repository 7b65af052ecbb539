#pragma once
// The outline of a world sprite drawn by the sprite outline shader: its own material, with the
// outline's spread and colour.
#include "core/Core.h"
#include "render/Material.h"
#include "render/SpriteDrawable.h"

namespace Commons::UIEffect {

class SpriteOutline : public Engine::Component {
    BF_COMPONENT(SpriteOutline)
public:
    static constexpr const char* ShaderName = "Sprites/Shader/Outline";

    float outlineWidth = 0.05f;
    Engine::Color outlineColor = Engine::Color::White();

    void OnCreate() override;
    void Refresh();

private:
    Engine::MaterialPtr _material;
};

}  // namespace Commons::UIEffect
