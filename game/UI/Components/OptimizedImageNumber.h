#pragma once
// A whole number shown as a strip of digit images cut from one ten-digit picture (0 ... 9 side by
// side, each a tenth of its width): no text layout, only texture rectangles change. A number
// with more digits than the strip shows its leading ones; fewer are padded with zeros ("007").
#include <array>
#include <vector>

#include "core/Core.h"
#include "core/Math.h"
#include "routines/Routine.h"

namespace Engine {
struct Sprite;
namespace Ui {
class TextureImage;
}
}  // namespace Engine

namespace UI::Components {

class OptimizedImageNumber : public Engine::Component {
    BF_COMPONENT(OptimizedImageNumber)
public:
    const Engine::Sprite* numberAtlas = nullptr;  // the ten-digit strip
    int digits = 2;
    float spacing = 1;  // distance between digit images, interface units

    // Shown from the next frame on (the strip may be built in this one). Negative numbers show 0.
    void SetNumber(int number);

    // The digit shown by each image, for tests and inspection (-1 before the first number).
    const std::vector<int>& ShownDigits() const { return _shown; }
    const std::vector<Engine::Handle<Engine::Ui::TextureImage>>& DigitImages() const { return _digitImages; }

    void Start() override;

private:
    Engine::Routine Apply(int number);
    Engine::Rect UvOf(int digit) const;

    std::vector<Engine::Handle<Engine::Ui::TextureImage>> _digitImages;
    std::array<Engine::Vec2, 10> _uvRects{};
    std::vector<int> _shown;
    Engine::RoutineHandle _pending;
};

}  // namespace UI::Components
