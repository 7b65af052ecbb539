/*
 * Caches a vertex stream per graphic and rebuilds it on demand in Mesh. Setters only raise the
 * dirty flag; Mesh then clears the stream, lets Build fill it and passes it through the node's
 * modifiers.
 */
#include "ui/Graphic.h"

#include <cmath>

#include "core/ErrorBoundary.h"
#include "log/Log.h"
#include "ui/Rectangle.h"

namespace Engine::Ui {

void Graphic::SetColor(Color c) {
    if (!(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a))) {
        Log::Warning("{} {}: colour must be finite, kept the old one", TypeName(), GetNode().Path());
        return;
    }
    if (c == _color) return;
    _color = c;
    _dirty = true;
}

Rectangle* Graphic::Rect() const { return GetNode().Find<Rectangle>(); }

void Graphic::OnCreate() {
    GetNode().GetOrAdd<Rectangle>();
    _dirty = true;
}

void Graphic::Build(VertexStream& out, const ::Engine::Rect& local) {
    RectMath::AppendQuad(out, local, {0, 0, 1, 1}, _color);
}

const VertexStream& Graphic::Mesh() {
    Rectangle* r = Rect();
    // Resizes are noticed by comparing the rectangle's revision with the one last built, so the
    // rectangle need not notify its graphic.
    const uint32_t rev = r ? r->Revision() : 0;
    if (!_dirty && rev == _rectRevision && !NeedsRebuild()) return _mesh;
    // Cleared before building, so a MarkDirty made during Build or by a modifier survives and
    // causes another rebuild next time.
    _dirty = false;
    _rectRevision = rev;
    _mesh.clear();
    const ::Engine::Rect local = r ? r->LocalRect() : ::Engine::Rect{};
    Build(_mesh, local);
    Node& node = GetNode();
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
        auto* m = dynamic_cast<GeometryModifier*>(node.ComponentAt(i));
        // Modifiers are often game code: one that throws is logged and skipped, the rest still run.
        if (m && m->Enabled() && !m->IsDestroyed()) GuardedCall(&node, m->TypeName(), [&] { m->ModifyMesh(_mesh); });
    }
    return _mesh;
}

void GeometryModifier::MarkDirty() {
    if (!NodePtr()) return;
    if (Graphic* g = GetNode().Find<Graphic>()) g->MarkDirty();
}

}  // namespace Engine::Ui
