#pragma once
// The characters' look on the real board: `breadfront --scene PresentationShowcase` places four
// allies with level badges of 1, 7, 12 and 18 (the last one wearing three pieces, shown on its
// bar), keeps the Lobber selected (outlined and glowing above the scene), lets enemies walk in
// and get hit (white flashes and damage numbers), kills one now and then (the fade after death)
// and outlines any ally under the mouse, as a drag over the board does.
#include "core/Core.h"

namespace Showcase {

class PresentationShowcase {
public:
    static constexpr const char* kSceneName = "PresentationShowcase";
    static void Build();
};

}  // namespace Showcase
