#pragma once
// Motions that throw characters around: a drop to a point under gravity (what a carried
// character does when it is let go) and a ballistic launch during which the character dies (what
// a heavy blow does to its victim).
#include <functional>

#include "core/Core.h"

namespace Characters::Common {

class Character;
class Ally;

class CharacterHelper {
public:
    // The character whose click area is under the screen point (the first clickable collider
    // there). The Ally form takes only click areas tagged "Ally". False, with none, when there is
    // no such character.
    static bool IsPointerOver(Engine::Vec2 mousePosition, Character*& character);
    static bool IsPointerOver(Engine::Vec2 mousePosition, Ally*& character);

    static constexpr float Gravity = 9.8f;
    // A drop farther than this ends with the landing sound and the getting-up animation.
    static constexpr float NoticeableFall = 0.2f;

    // Moves the character to the point (z 0) in the free-fall time of that height, easing in.
    // onComplete runs on landing; a character that died meanwhile then does nothing more; one
    // that lived gets up (after a noticeable fall) and walks on.
    static void FallCharacter(Character& character, Engine::Vec2 position, std::function<void()> onComplete = {});

    // Throws the character's figure on an arc of `force` at `angle` degrees that lands back at its
    // start height, and kills the character as it leaves (its death animation and fade play in
    // the air). The arc never lands outside the board: a throw that would carry the figure past
    // the board's edge in its row is shortened horizontally, with the same height and time.
    // isRotation has no effect.
    static void LaunchCharacterToFly(Character& character, float force, float angle, bool isRotation);

    // The flight time of a launch: 2 v.y / g, 0 for a flat or downward throw.
    static float LaunchFlightTime(float force, float angle);
};

}  // namespace Characters::Common
