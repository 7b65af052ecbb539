/*
 * Adds a swing sound, a flinch and a sword flash to the common enemy behaviour, and builds the
 * swordsman's template. The sound hangs on a skeleton event that is registered at spawn and
 * removed on return, so the two must stay paired. The flash follows the base handling of each
 * attack event.
 */
#include "Characters/Enemies/Swordsman_E1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Sounds/SoundManager.h"
#include "physics/Layers.h"

namespace Characters::Enemies {

using namespace Characters::Controller;

void Swordsman_E1::OnSpawn() {
    Enemy::OnSpawn();
    // The handler captures this and looks up the sound manager at each swing, so a manager that
    // appears or goes away after the spawn is handled.
    animator->SetSkeletonEvent(Event::audio_sword_swing, [this] {
        if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(swordSwingSound, true);
    });
}

void Swordsman_E1::OnReturn() {
    Enemy::OnReturn();
    animator->RemoveSkeletonEvent(Event::audio_sword_swing);
}

// Attacker and damage are ignored: a light and a heavy hit flinch alike, and the animation state
// is left as it was.
void Swordsman_E1::OnReceiveDamageAnim(Common::Character*, float) {
    animator->PlayMixedAnimation(DefaultAnimName::default_mixed_hit, 1, 1, true);
}

void Swordsman_E1::OnSkeletonAttackEvent() {
    Enemy::OnSkeletonAttackEvent();
    auto* effects = Commons::Particles::EffectsManager::Instance();
    if (!effects) return;
    const Engine::Vec3 p = GetNode().Position();
    // Queried after the base handling, so it is the nearest target at that moment; with none in
    // range the flash still plays but follows nobody.
    Common::Character* target = combat->GetNearestTargetInAttackRange();
    // The start point is the swordsman's own position plus the offset: from (5, 2) the default
    // offset gives (4.45, 2.7).
    effects->PlayEffect(swordHitEffectName, {p.x + swordHitEffectOffset.x, p.y + swordHitEffectOffset.y, p.z},
                        {.followTarget = target ? &target->GetNode() : nullptr,
                         .direction = static_cast<int>(animator->SkeletonDirection())});
}

void Swordsman_E1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Enemy;
    parts.skeletonPath = "skeletons/Swordsman_E1";
    parts.bodyRadius = 0.35f;
    parts.headY = 1.35f;
    parts.chestY = 0.75f;
    parts.barY = 2.05f;
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* swordsman = root.Add<Swordsman_E1>();
    swordsman->attackTargetLayer = Engine::Layers::Index("Enemy");  // its own layer until its first frame
}

}  // namespace Characters::Enemies
