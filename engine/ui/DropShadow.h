#pragma once
// Draws a copy of the element's mesh behind it, offset and tinted: a switchable soft depth cue
// for panels and posters.
#include "ui/Graphic.h"

namespace Engine::Ui {

class DropShadow : public GeometryModifier {
    BF_COMPONENT(DropShadow)
public:
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 o) { _offset = o; MarkDirty(); }
    Color ShadowColor() const { return _color; }
    void SetShadowColor(Color c) { _color = c; MarkDirty(); }
    // The shadow's alpha is multiplied by each vertex's own alpha.
    void ModifyMesh(VertexStream& stream) override;

private:
    Vec2 _offset{4, -4};
    Color _color{0, 0, 0, 0.5f};
};

}  // namespace Engine::Ui
