#pragma once
// Shared tint colours (red, green, blue, alpha in 0..1).
#include "core/Math.h"

namespace Commons::Tools {

class MyColor {
public:
    static constexpr Engine::Color GrayColor{0.5f, 0.5f, 0.5f, 1};        // darkened cards, grey prices
    static constexpr Engine::Color TransparentColor{1, 1, 1, 0};          // highlight button, invisible
    static constexpr Engine::Color TransparentColor03{1, 1, 1, 0.3f};     // highlight button, faint
    static constexpr Engine::Color Gray07Color{0.7f, 0.7f, 0.7f, 1};
    static constexpr Engine::Color DisableColor{0.5f, 0.5f, 0.5f, 0.8f};  // disabled highlight buttons
};

}  // namespace Commons::Tools
