#pragma once
// Sits on a character's click area and turns a tap on the character into a select or deselect
// notice for the character detail popup: a tap on the shown character closes the popup, a tap on
// another one switches the popup (and the highlight) to it. It also keeps the click area as tall
// as the character, from the head point down to the feet and up to the health bar.
#include "core/Core.h"
#include "ui/Pointer.h"

namespace Engine {
class Collider;
}

namespace Characters::Common {

class Character;
class CharacterHealthBar;

class CharacterInteraction : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(CharacterInteraction)
public:
    // Taps on characters are accepted. The battle turns it on when its scene starts and off while
    // a card is being placed or the removal mode is on; making a character never turns it back
    // on (a new enemy arriving mid-placement would let a tap through).
    static inline bool IsCharacterClickEnabled = true;
    // The click area lies in front of the board, so a tap on a character beats its cell.
    static constexpr float ClickAreaZ = -1.0f;
    // The click area follows the character's height every this many frames, and only when it
    // moved by at least ResizeThreshold.
    static constexpr int ResizeInterval = 4;
    static constexpr float ResizeThreshold = 0.1f;

    Engine::Ref<CharacterHealthBar> healthBar;

    uint32_t PointerKinds() const override { return Engine::PointerBit(Engine::PointerKind::Click); }
    void OnPointer(const Engine::PointerEvent& e) override;
    // The tap itself (a click that did not drag the map).
    void OnTap();
    Character* GetCharacter() const;

    void OnCreate() override;
    void PostUpdate() override;
    // The click-area fitting, run by PostUpdate on its frames.
    void FitClickArea();

private:
    int _frameCount = 0;
    Engine::Handle<Character> _character;
    Engine::Ref<Engine::Collider> _buttonCollider;
    float _previousColliderHeight = 0;
};

}  // namespace Characters::Common
