/*
 * Slants an image by letting the base class append its vertices, then shifting the top ones.
 */
#include "UI/Components/ShapeImage.h"

#include <algorithm>
#include <cmath>

namespace UI::Components {

void ShapeImage::Build(Engine::Ui::VertexStream& out, const Engine::Rect& local) {
    const size_t first = out.size();
    Image::Build(out, local);
    const float top = local.y + local.h;
    // Scales with the height: 200 units allow an error of 0.02.
    const float tolerance = 1e-4f * std::max(1.0f, std::fabs(local.h));
    for (size_t i = first; i < out.size(); ++i)
        if (std::fabs(out[i].position.y - top) <= tolerance) out[i].position.x += offset;
}

}  // namespace UI::Components
