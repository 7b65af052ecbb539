#pragma once

namespace Core::ToolKits {

enum class CanvasType : int {
    UICanvas = 0,     // the interface canvas drawn over the screen
    SceneCanvas = 1,  // the canvas that lives in the world
};

}  // namespace Core::ToolKits
