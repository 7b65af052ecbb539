#pragma once

namespace Items {

// How a flying item enters the screen before it glides to its target.
enum class ItemsMoveAnimateType : int {
    ZoomInOut = 0,  // pops up from nothing past its size, then settles while it flies
    None = 1,       // appears at its size and flies at once
};

}  // namespace Items
