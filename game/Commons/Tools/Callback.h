/*
 * Names four std::function types for callbacks taking nothing, an owner and target, one character
 * or a list; calling an empty one throws std::bad_function_call.
 */
#pragma once
// Plain callback signatures shared across the game.
#include <functional>
#include <vector>

namespace Characters::Common {
class Character;
}

namespace Commons::Tools {

using Callback = std::function<void()>;
using CallbackOwnerTarget = std::function<void(Characters::Common::Character* owner, Characters::Common::Character* target)>;
using CallbackCharacter = std::function<void(Characters::Common::Character* character)>;
using CallbackCharacters = std::function<void(const std::vector<Characters::Common::Character*>& characters)>;

}  // namespace Commons::Tools
