#pragma once
namespace UI::Components {
// How a row of glyphs is placed around its origin.
enum class HorizontalAlignment : int { Left = 0, Center = 1, Right = 2 };
}  // namespace UI::Components
