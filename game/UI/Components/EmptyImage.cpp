#include "UI/Components/EmptyImage.h"

namespace UI::Components {

// No vertices: the hit test works on the rectangle, not the mesh.
void EmptyImage::Build(Engine::Ui::VertexStream&, const Engine::Rect&) {}

}  // namespace UI::Components
