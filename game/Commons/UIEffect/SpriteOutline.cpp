#include "Commons/UIEffect/SpriteOutline.h"

namespace Commons::UIEffect {

void SpriteOutline::OnCreate() {
    if (auto* sprite = GetNode().Find<Engine::SpriteDrawable>()) {
        // Its own copy: the outline of one sprite must not show on every sprite of the material.
        _material = sprite->MaterialCopy();
        _material->SetShader(Engine::Shaders::Get(ShaderName));
    }
    Refresh();
}

void SpriteOutline::Refresh() {
    static const int spreadId = Engine::PropId("_OutLineSpread"), colorId = Engine::PropId("_OutLineColor");
    if (!_material) return;
    _material->SetFloat(spreadId, outlineWidth);
    _material->SetColor(colorId, outlineColor);
}

}  // namespace Commons::UIEffect
