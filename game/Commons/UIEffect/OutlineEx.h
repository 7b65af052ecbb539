#pragma once
// An outline for interface images: every triangle of the element's mesh grows outwards by the
// width in pixels, its texture coordinates stretch to match, and the outline shader gets each
// triangle's unexpanded texture rectangle (uv1, uv2), inside which it draws the picture and
// around which it draws the outline colour.
#include <vector>

#include "ui/Graphic.h"

namespace Commons::UIEffect {

class OutlineEx : public Engine::Ui::GeometryModifier {
    BF_COMPONENT(OutlineEx)
public:
    static constexpr const char* ShaderName = "UI/Shader/OutlineEx";

    Engine::Color outlineColor = Engine::Color::White();
    int outlineWidth = 0;  // pixels of the interface

    void Start() override;
    // Hands the colour and width to the material and rebuilds the mesh.
    void Refresh();
    void ModifyMesh(Engine::Ui::VertexStream& stream) override;

private:
    // The element's mesh while it is processed (kept, so a rebuild allocates nothing once warm).
    std::vector<Engine::Ui::Vertex> _mVertexList;
};

}  // namespace Commons::UIEffect
