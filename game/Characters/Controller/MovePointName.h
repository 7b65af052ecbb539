#pragma once
#include <cstdint>

namespace Characters::Controller {

// The role of a point on a move path.
enum class MovePointName : int32_t {
    AllySpawn = 0,        // inside the house
    HouseDoor = 1,        // reaching it as the next point opens the door (sound)
    OffSetFirstCell = 2,  // half a cell left of the row's first column, on the walking lane
    OffSetOnCell = 3,     // the target cell's point shifted onto the walking lane
    OnCell = 4,           // the target cell's standing point
    OffSetLastCell = 5,   // three cells right of the row's last column
    Null = 6,
};

}  // namespace Characters::Controller
