#pragma once
// How a row of glyphs is placed around its owner's origin.

namespace Commons::CustomComponent {

enum class HorizontalAlignment : int { Left = 0, Center = 1, Right = 2 };

}  // namespace Commons::CustomComponent
