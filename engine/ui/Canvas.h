#pragma once
// A canvas is the root of one interface tree. Overlay canvases draw over the screen: their world
// space is screen pixels (origin bottom-left), their root sits at the screen centre scaled by the
// scale factor, so the root rectangle is the screen size divided by that factor. World canvases
// live in the scene like any node and draw with the world, sorted as one unit.
#include <string>
#include <vector>

#include "core/Core.h"

namespace Engine::Ui {

class Rectangle;

enum class CanvasMode { Overlay = 0, World = 1 };

class Canvas : public Component {
    BF_COMPONENT(Canvas)
public:
    Canvas() = default;
    Canvas(const Canvas& o);
    ~Canvas() override;

    CanvasMode Mode() const { return _mode; }
    void SetMode(CanvasMode m);
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // Reference resolution and width/height match weight (0 = width, 1 = height). Changeable at
    // run time; non-positive or non-finite values are refused with a warning.
    Vec2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vec2 r);
    float Match() const { return _match; }
    void SetMatch(float m);
    // 1 for world canvases (their node scale does the scaling).
    float ScaleFactor() const { return _scale; }

    // World canvases: the root rectangle's size in canvas units, and where they sort among world
    // drawing.
    void SetWorldSize(Vec2 size);
    const std::string& DrawLayer() const { return _drawLayer; }
    void SetDrawLayer(std::string layer) { _drawLayer = std::move(layer); }
    int DrawOrder() const { return _drawOrder; }
    void SetDrawOrder(int order) { _drawOrder = order; }

    // The rectangle on the canvas node (added on creation).
    Rectangle* Root() const;
    // Re-reads the screen size and places the root; cheap when nothing changed.
    void Refresh();
    // A canvas nested inside another one is drawn as part of the outer canvas.
    bool IsNested() const;
    uint64_t Serial() const { return _serial; }

    void OnCreate() override;

    // Every canvas that exists (any state), in creation order.
    static const std::vector<Canvas*>& All();

private:
    void Register();
    CanvasMode _mode = CanvasMode::Overlay;
    int _sortOrder = 0;
    Vec2 _reference{1920, 1080};
    float _match = 0.5f;
    float _scale = 1;
    Vec2 _worldSize{1920, 1080};
    Vec2 _lastScreen{-1, -1};
    std::string _drawLayer = "UI";
    int _drawOrder = 0;
    uint64_t _serial = 0;
    bool _registered = false;
};

}  // namespace Engine::Ui
