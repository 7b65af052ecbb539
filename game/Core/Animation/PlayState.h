/*
 * Gives the idle, playing and paused states fixed integer values, 0 to 2.
 */
#pragma once

namespace Core::Animation {

enum class PlayState : int { Idle = 0, Playing = 1, Pause = 2 };

}  // namespace Core::Animation
