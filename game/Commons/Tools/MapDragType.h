/*
 * Tells OnMapDrag handlers whether a map drag begins or ends.
 */
#pragma once

namespace Commons::Tools {

enum class MapDragType : int {
    StartDrag = 0,
    EndDrag = 1,
};

}  // namespace Commons::Tools
