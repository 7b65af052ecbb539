#pragma once
// Motions that throw characters around: a drop to a point under gravity (what a carried
// character does when it is let go) and a ballistic launch during which the character dies (what
// a heavy blow does to its victim). Also the pointer's view of the board: which character is
// under a screen point, and the selection look moved from one character to the next while a drag
// (a piece of equipment, the removal button) passes over them.
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Callback.h"
#include "core/Core.h"
#include "physics/Collider.h"

namespace Characters::Common {

class Character;
class Ally;
class Enemy;

class CharacterHelper {
public:
    // The tag a click area carries for a character type other than Character itself.
    template <class T> static constexpr std::string_view ClassTag();

    // Turns the selection look of the character in `cache` off and empties it; then, if there is
    // a target, turns the target's on and keeps it in `cache`. The same target as the cache is
    // switched off and on again: it stays highlighted.
    template <class T>
    static void Highlight(T*& target, Engine::Handle<Character>& cache) {
        HighlightCharacter(target, cache);
    }
    // Turns the target's selection look off and forgets it.
    template <class T>
    static void Unhighlight(T*& target) {
        UnhighlightCharacter(target);
        target = nullptr;
    }

    // The character whose click area is under the screen point (the first, nearest the camera).
    // For a type other than Character the click area must also carry that type's tag ("Ally").
    template <class T>
    static bool IsPointerOver(Engine::Vec2 screenPoint, T*& character) {
        character = nullptr;
        Engine::Collider* hit = FirstClickableAt(screenPoint);
        if (!hit) return false;
        if constexpr (!std::is_same_v<T, Character>) {
            if (hit->GetNode().Tag() != ClassTag<T>()) return false;
        }
        character = hit->GetNode().template FindAbove<T>();
        return character != nullptr;
    }

    // The list every pointer test fills, kept so that a drag step allocates nothing.
    static std::vector<Engine::Collider*>& OverlapResults();

    static constexpr float Gravity = 9.8f;
    // A drop farther than this ends with the landing sound and the getting-up animation.
    static constexpr float NoticeableFall = 0.2f;

    // Both motions are tweens linked to the character's nodes, so they end when it goes back to
    // its pool (the node leaves the board): a flight never carries the object's next life along.

    // Moves the character to the point (z 0) in the free-fall time of that height, easing in.
    // onComplete runs on landing; a character that died meanwhile then does nothing more; one
    // that lived gets up (after a noticeable fall) and walks on.
    static void FallCharacter(Character& character, Engine::Vec2 position, Engine::Callback onComplete = {});

    // Throws the character's figure on an arc of `force` at `angle` degrees that lands back at its
    // start height, and kills the character as it leaves (its death animation and fade play in
    // the air). The arc never lands outside the board: a throw that would carry the figure past
    // the board's edge in its row is shortened horizontally, with the same height and time.
    // isRotation has no effect.
    static void LaunchCharacterToFly(Character& character, float force, float angle, bool isRotation);

    // The flight time of a launch: 2 v.y / g, 0 for a flat or downward throw.
    static float LaunchFlightTime(float force, float angle);

private:
    static Engine::Collider* FirstClickableAt(Engine::Vec2 screenPoint);
    static void HighlightCharacter(Character* target, Engine::Handle<Character>& cache);
    static void UnhighlightCharacter(Character* target);
};

template <> constexpr std::string_view CharacterHelper::ClassTag<Ally>() { return "Ally"; }
template <> constexpr std::string_view CharacterHelper::ClassTag<Enemy>() { return "Enemy"; }

}  // namespace Characters::Common
