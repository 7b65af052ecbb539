#pragma once
// An interface image drawn as a parallelogram: its two top vertices are shifted along x by
// `offset` (interface units), so a card picture looks as if it lay on the slanted board.
#include "ui/Image.h"

namespace UI::Components {

class ShapeImage : public Engine::Ui::Image {
    BF_COMPONENT(ShapeImage)
public:
    float offset = 0;
    // Rebuilds the quad after `offset` changed.
    void SetVerticesDirty() { MarkDirty(); }

protected:
    void Build(Engine::Ui::VertexStream& out, const Engine::Rect& local) override;
};

}  // namespace UI::Components
