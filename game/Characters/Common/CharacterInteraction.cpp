/*
 * Turns clicks on a character's click area into selecting or deselecting it, and keeps that area
 * as tall as the character. OnCreate finds the collider, the character above it and, unless one is
 * already set, the health bar. A tap compares its character with the one the detail popup shows
 * and announces the change through GlobalEvents. PostUpdate refits the area at intervals, using
 * the health bar's height as the measure.
 */
#include "Characters/Common/CharacterInteraction.h"

#include <cmath>

#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"
#include "UI/MapDragger.h"
#include "UI/Popups/CharDetailPopup.h"
#include "physics/Collider.h"

namespace Characters::Common {

void CharacterInteraction::OnCreate() {
    Engine::Node& node = GetNode();
    const Engine::Vec3 p = node.Position();
    node.SetPosition({p.x, p.y, ClickAreaZ});
    _buttonCollider = node.Find<Engine::Collider>();
    _character = Engine::Handle<Character>(node.FindAbove<Character>());
    if (!healthBar)
        if (Character* c = _character.Get()) healthBar = c->GetNode().FindBelow<CharacterHealthBar>(true);
}

Character* CharacterInteraction::GetCharacter() const { return _character.Get(); }

void CharacterInteraction::OnPointer(const Engine::PointerEvent& e) {
    if (e.kind == Engine::PointerKind::Click) OnTap();
}

void CharacterInteraction::OnTap() {
    Character* character = _character.Get();
    if (!character || !IsCharacterClickEnabled || !Manager::GameManager::IsStartGame) return;
    // The release that ends a drag of the map is not a tap.
    if (UI::MapDragger::IsMapMoved()) return;
    Character* shown = UI::Popups::CharDetailPopup::ShowingCharacter();
    // A fallen character is on its way out: nothing to show, and the shown one stays shown.
    if (character->isDeath() && shown != character) return;
    // The shown character loses its highlight in either case: a second tap on it deselects it, and
    // a tap on another moves the selection there.
    if (shown && shown->effector) shown->effector->SetHighlight(false);
    if (shown == character) {
        Commons::Tools::GlobalEvents::NotifyOnSelectCharacter(character, false);
        return;
    }
    if (character->effector) character->effector->SetHighlight(true);
    Commons::Tools::GlobalEvents::NotifyOnSelectCharacter(character, true);
}

// With an interval of 5, four calls only count and the fifth refits the area.
void CharacterInteraction::PostUpdate() {
    if (_frameCount < ResizeInterval - 1) {
        ++_frameCount;
        return;
    }
    _frameCount = 0;
    FitClickArea();
}

void CharacterInteraction::FitClickArea() {
    Engine::Collider* box = _buttonCollider.Get();
    const Character* character = _character.Get();
    const CharacterHealthBar* bar = healthBar.Get();
    if (!IsCharacterClickEnabled || !box || !box->Enabled() || !character || !bar) return;
    if (box->Shape() != Engine::ColliderShape::Box) return;
    const float h = bar->GetNode().Position().y - character->GetNode().Position().y;
    // Small changes are skipped, so slight movement of the bar does not rebuild the box.
    if (std::abs(h - _previousColliderHeight) < ResizeThreshold) return;
    _previousColliderHeight = std::abs(h);
    // The box hangs down from its node: a height of 2 gives an offset of -1, covering 0 to -2.
    // Width and horizontal offset stay as they were.
    box->SetBox({box->Size().x, _previousColliderHeight}, {box->Offset().x, -0.5f * _previousColliderHeight});
}

}  // namespace Characters::Common
