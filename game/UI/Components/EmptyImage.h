#pragma once
// An interface image that draws nothing but still takes pointer hits over its rectangle: an
// invisible touch area (a larger hit box around a small button, a blocker over the board).
#include "ui/Graphic.h"

namespace UI::Components {

class EmptyImage : public Engine::Ui::Graphic {
    BF_COMPONENT(EmptyImage)
protected:
    void Build(Engine::Ui::VertexStream& out, const Engine::Rect& local) override;
};

}  // namespace UI::Components
