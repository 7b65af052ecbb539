#pragma once
// Sits on a character's click area and turns a tap on the character into a select or deselect
// notice for the character detail popup: a tap on the shown character closes the popup, a tap on
// another one switches the popup (and the highlight) to it.
#include "core/Core.h"
#include "ui/Pointer.h"

namespace Characters::Common {

class Character;

class CharacterInteraction : public Engine::Component, public Engine::Ui::PointerReceiver {
    BF_COMPONENT(CharacterInteraction)
public:
    // Taps on characters are accepted; the battle turns it off while a card is being placed or the
    // removal mode is on.
    static inline bool IsCharacterClickEnabled = true;

    uint32_t PointerKinds() const override { return Engine::PointerBit(Engine::PointerKind::Click); }
    void OnPointer(const Engine::PointerEvent& e) override;
    // The tap itself (a click that did not drag the map).
    void OnTap();
    Character* GetCharacter() const;

    void OnCreate() override;

private:
    Engine::Handle<Character> _character;
};

}  // namespace Characters::Common
