#pragma once

namespace Core::ToolKits {

// Tags the space a position is given in.
enum class PositionType : int {
    UIPosition = 0,
    WordPosition = 1,
    ScreenPosition = 2,
};

}  // namespace Core::ToolKits
