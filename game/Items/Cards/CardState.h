#pragma once
namespace Items::Cards {
// A hand card after it has been played: cooling down, then waiting for bread, then ready.
enum class CardState : int { Cooling = 0, Waiting = 1, Ready = 2 };
}  // namespace Items::Cards
