#include "ui/DropShadow.h"

namespace Engine::Ui {

void DropShadow::ModifyMesh(VertexStream& s) {
    const size_t n = s.size();
    s.resize(n * 2);
    // The shadow goes first so the element draws over it.
    for (size_t i = n; i-- > 0;) s[i + n] = s[i];
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = s[i];
        v.position += _offset;
        v.color = {_color.r, _color.g, _color.b, _color.a * v.color.a};
    }
}

}  // namespace Engine::Ui
