#include "Characters/Common/CharacterInteraction.h"

#include "Characters/Common/Character.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"
#include "UI/Popups/CharDetailPopup.h"

namespace Characters::Common {

void CharacterInteraction::OnCreate() {
    IsCharacterClickEnabled = true;
    _character = Engine::Handle<Character>(GetNode().FindAbove<Character>());
}

Character* CharacterInteraction::GetCharacter() const { return _character.Get(); }

void CharacterInteraction::OnPointer(const Engine::PointerEvent& e) {
    if (e.kind == Engine::PointerKind::Click) OnTap();
}

void CharacterInteraction::OnTap() {
    Character* character = _character.Get();
    if (!character || !IsCharacterClickEnabled || !Manager::GameManager::IsStartGame) return;
    Character* shown = UI::Popups::CharDetailPopup::ShowingCharacter();
    // A fallen character is on its way out: nothing to show, and the shown one stays shown.
    if (character->isDeath() && shown != character) return;
    if (shown && shown->effector) shown->effector->SetHighlight(false);
    if (shown == character) {
        Commons::Tools::GlobalEvents::NotifyOnSelectCharacter(character, false);
        return;
    }
    if (character->effector) character->effector->SetHighlight(true);
    Commons::Tools::GlobalEvents::NotifyOnSelectCharacter(character, true);
}

}  // namespace Characters::Common
