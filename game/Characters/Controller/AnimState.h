#pragma once
#include <cstdint>

namespace Characters::Controller {

// The behaviour state of a character. The states carry no logic; each frame the character runs the
// hook of its current state and the concrete characters decide what comes next.
enum class AnimState : int32_t {
    Move = 0,
    Idle = 1,
    Prepare = 2,
    Action = 3,
    Death = 4,
    Restrained = 5,
    GoBack = 6,
    Shapeshift = 7,
};

}  // namespace Characters::Controller
