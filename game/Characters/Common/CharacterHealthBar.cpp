/*
 * Shows one character's state as a bar whose sprites fade together. OnCreate collects the sprites,
 * and later alpha and layer changes walk that list. Spawn puts the bar back to level 1, full
 * health and no equipment and listens for the visibility setting; Return drops the listener and
 * the running fade. Fades go through SetAlpha, which also stores the value, so a fade-out starts
 * from what is on screen. Level, health and equipment are written straight to sprites and scales,
 * with no copy kept here.
 */
#include "Characters/Common/CharacterHealthBar.h"

#include <algorithm>

#include "Characters/Common/Equipment.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Items/Equipments/EquipmentData.h"
#include "prefs/Prefs.h"

namespace Characters::Common {

void CharacterHealthBar::OnCreate() {
    // Every drawing of the bar, the icons and digits among them, found once: alpha and layer
    // changes run every frame of a fade.
    std::vector<Engine::SpriteDrawable*> all;
    GetNode().FindAllBelow(all, true);
    _spriteRenderers.clear();
    for (Engine::SpriteDrawable* s : all) _spriteRenderers.emplace_back(s);
}

// Any owner other than Ally gets the enemy look. The colour is replaced but the current alpha
// stays, so a call during a fade causes no jump.
void CharacterHealthBar::ApplyOwnerLook() {
    const bool ally = healthBarOwner == CharacterType::Ally;
    const Engine::Color color = ally ? AllyHealthBarColor : EnemyHealthBarColor;
    for (const char* name : {"Fill", "LevelFrame"})
        if (Engine::Node* n = GetNode().Child(name))
            if (auto* s = n->Find<Engine::SpriteDrawable>()) s->color = color.WithAlpha(s->color.a);
    if (Engine::Node* group = GetNode().Child("EquipSlotGroup")) {
        const Engine::Vec3 p = group->LocalPosition();
        group->SetLocalPosition({ally ? AllyEquipSlotGroupX : EnemyEquipSlotGroupX, p.y, 0});
    }
}

void CharacterHealthBar::OnDestroying() {
    if (_visibilityListener) Commons::Tools::GlobalEvents::OnHealthBarVisibilityChanged.Remove(_visibilityListener);
    _visibilityListener = {};
}

void CharacterHealthBar::Spawn() {
    // The connection doubles as the mark that a listener is registered: a second Spawn without a
    // Return adds no duplicate.
    if (!_visibilityListener) {
        Engine::Handle<CharacterHealthBar> self(this);
        _visibilityListener = Commons::Tools::GlobalEvents::OnHealthBarVisibilityChanged.Add(
            this, [self](bool visible) { if (self) self->SetVisible(visible); });
    }
    // A bar spawned while the setting is off starts hidden rather than flashing for a moment.
    if (Engine::Prefs::ReadInt("HealthBarVisible", 1) != 0) {
        SetVisible(true);
    } else {
        _visibilityTween.Kill();
        SetAlpha(0);
        GetNode().Activate(false);
    }
    UpdateLevel(1);
    if (Engine::Node* fill = fillTrans.Get()) fill->SetLocalScale({1, 1, 0});
    UpdateEquip({});
}

// The fade is killed before alpha is set, or its next step would overwrite the 1. With the
// listener gone, a setting change cannot switch on a bar that lies in the pool.
void CharacterHealthBar::Return() {
    _visibilityTween.Kill();
    SetAlpha(1);
    UpdateEquip({});
    if (_visibilityListener) Commons::Tools::GlobalEvents::OnHealthBarVisibilityChanged.Remove(_visibilityListener);
    _visibilityListener = {};
}

void CharacterHealthBar::SetVisible(bool visible) {
    // One visibility fade at a time: a fade-out still running must not hide a bar shown again.
    _visibilityTween.Kill();
    if (visible) {
        GetNode().Activate(true);
        SetAlpha(0);
        _visibilityTween = Engine::Tweens::To([this] { return _alpha; }, [this](float a) { SetAlpha(a); }, 1.0f, 0.2f,
                                              NodePtr());
    } else {
        Engine::Handle<CharacterHealthBar> self(this);
        _visibilityTween = Engine::Tweens::To([this] { return _alpha; }, [this](float a) { SetAlpha(a); }, 0.0f, 0.2f,
                                              NodePtr())
                               .OnDone([self] { if (self) self->GetNode().Activate(false); });
    }
}

// Losing 30 of 120 gives 0.75, and losing more than the maximum gives 0. A maximum of zero or less
// leaves the fill as it was.
void CharacterHealthBar::UpdateHealth(float lostHealth, float maxHealth) {
    if (maxHealth > 0) SetHealthPercent(std::clamp((maxHealth - lostHealth) / maxHealth, 0.0f, 1.0f));
}

void CharacterHealthBar::SetHealthPercent(float percent) {
    if (Engine::Node* fill = fillTrans.Get()) fill->SetLocalScale({percent, 1, 0});
}

void CharacterHealthBar::UpdateEquip(const std::vector<Equipment*>& equipList) {
    // The loop runs over slots, not pieces: a shorter list clears the slots left over, and pieces
    // past the last slot are ignored. A piece without data leaves its own slot hidden, and later
    // pieces do not move up.
    for (size_t i = 0; i < equipRenderers.size(); ++i) {
        Engine::SpriteDrawable* icon = equipRenderers[i].Get();
        if (!icon) continue;
        const Equipment* piece = i < equipList.size() ? equipList[i] : nullptr;
        Engine::Node* slot = icon->GetNode().Parent();
        if (!piece || !piece->data) {
            icon->SetSprite(static_cast<const Engine::Sprite*>(nullptr));
            if (slot) slot->SetLocalScale({0, 0, 0});
            continue;
        }
        icon->SetSprite(piece->data->sprite);
        if (slot) slot->SetLocalScale({1, 1, 1});
    }
}

void CharacterHealthBar::UpdateLevel(int level) {
    // A level outside 0 to 99 leaves the old digits standing; the ten names are needed because a
    // digit is used directly as the index.
    if (level < 0 || level > 99 || digitRenderers.size() < 2 || levelNumbers.size() < 10) return;
    Engine::SpriteDrawable* first = digitRenderers[0].Get();
    Engine::SpriteDrawable* second = digitRenderers[1].Get();
    if (!first || !second) return;
    if (level < 10) {
        first->GetNode().SetLocalPosition({0, 0, 0});
        first->SetSprite(levelNumbers[static_cast<size_t>(level)]);
        second->SetSprite(static_cast<const Engine::Sprite*>(nullptr));
    } else {
        // Level 42 puts 4 on the left and 2 on the right. The first digit is placed again each
        // time because a single-digit level leaves it in the centre.
        first->GetNode().SetLocalPosition(TensDigitPos);
        first->SetSprite(levelNumbers[static_cast<size_t>(level / 10)]);
        second->GetNode().SetLocalPosition(UnitsDigitPos);
        second->SetSprite(levelNumbers[static_cast<size_t>(level % 10)]);
    }
}

void CharacterHealthBar::SetAlpha(float alpha) {
    _alpha = alpha;
    for (auto& h : _spriteRenderers)
        if (Engine::SpriteDrawable* s = h.Get()) s->color.a = alpha;
}

void CharacterHealthBar::SetLayer(int layer) {
    for (auto& h : _spriteRenderers)
        if (Engine::SpriteDrawable* s = h.Get()) s->GetNode().SetLayer(layer);
}

}  // namespace Characters::Common
