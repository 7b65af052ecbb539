#pragma once
// Base of everything an interface tree draws: a colour, whether it takes pointer hits, and a
// vertex stream built from the rectangle and then edited by the node's geometry modifiers.
#include "core/Core.h"
#include "ui/RectMath.h"

namespace Engine::Ui {

class Rectangle;

class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color c);
    float GetAlpha() const { return _color.a; }
    void SetAlpha(float a) { SetColor(_color.WithAlpha(a)); }
    // A second colour multiplied in when drawing, owned by widget transitions so they never fight
    // game code over SetColor.
    Color Tint() const { return _tint; }
    void SetTint(Color c) { _tint = c; }
    // Whether pointer hits stop at this graphic. Alpha never matters for hits.
    bool PointerTarget() const { return _pointerTarget; }
    void SetPointerTarget(bool on) { _pointerTarget = on; }

    Rectangle* Rect() const;
    // The mesh is rebuilt before drawing and before it is read here.
    void MarkDirty() { _dirty = true; }
    const VertexStream& Mesh();
    // Hit test in local space, after the rectangle test (which always applies, so an empty mesh
    // still takes hits by its rectangle).
    virtual bool HitLocal(Vec2) const { return true; }

    void OnCreate() override;
    void OnActivate() override { _dirty = true; }

protected:
    Graphic() = default;
    // The graphic's own shape, before modifiers. The default is the rectangle as one quad.
    virtual void Build(VertexStream& out, const ::Engine::Rect& local);
    // Pulls state that may change without a setter (sprites swapped under it, text re-laid).
    virtual bool NeedsRebuild() const { return false; }

private:
    Color _color = Color::White();
    Color _tint = Color::White();
    bool _pointerTarget = true;
    bool _dirty = true;
    uint32_t _rectRevision = 0;
    VertexStream _mesh;
};

// Edits the vertex stream of the graphic on its node, in component order, after every rebuild.
class GeometryModifier : public Component {
public:
    virtual void ModifyMesh(VertexStream& stream) = 0;
    // Asks the graphic on this node to rebuild (call after changing a setting).
    void MarkDirty();
    void OnActivate() override { MarkDirty(); }
    void OnDeactivate() override { MarkDirty(); }
};

}  // namespace Engine::Ui
