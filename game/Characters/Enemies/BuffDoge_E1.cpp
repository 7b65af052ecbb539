/*
 * Runs the strong dog's two special states, the shapeshift and the punch, and builds its template.
 * Both transitions use ConsumeStateChange to tell the first call after a state change, which
 * starts the animation, from the calls that follow. The punch lands later, once the inherited
 * attack flag is raised. Each animation's end callback leads back to Move.
 */
#include "Characters/Enemies/BuffDoge_E1.h"

#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Sounds/SoundManager.h"
#include "physics/Layers.h"

namespace Characters::Enemies {

using namespace Characters::Controller;

namespace {
// Does nothing when there is no sound manager, so the transitions work without one.
void PlayGroup(const std::string& groupId) {
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(groupId, true);
}
}  // namespace

void BuffDoge_E1::TransitionToShapeshift() {
    if (!animator->ConsumeStateChange()) return;
    PlayGroup(shapeshiftSound);
    // The callback rechecks life and state, because the dog may have died or changed state before
    // the animation ends, and forcing Move would then override that.
    animator->PlayAnimation(AnimName::shapeshift, AnimCount::Once, [this] {
        if (!isDeath() && animator->animState() == AnimState::Shapeshift) animator->SetAnimState(AnimState::Move);
    });
}

void BuffDoge_E1::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        // Drops an attack event left from an earlier sequence, which would otherwise land a blow
        // before this swing reaches its own.
        _isAttackEvent = false;
        animator->PlayAnimations(AttackAnimQueue, false, [this] {
            if (!isDeath() && animator->animState() == AnimState::Action) animator->SetAnimState(AnimState::Move);
        });
    }
    if (!_isAttackEvent) return;
    // Cleared before the blow, so one event gives one punch even though this method is called
    // again while the state lasts.
    _isAttackEvent = false;
    PlayGroup(attackSound);
    Common::AttackInfo blow;
    blow.Damage = stats->AttackOrigin();
    blow.IsCrit = true;
    blow.IsRealDamage = true;
    blow.IsSecondaryDamage = false;
    Common::Character* struck = combat->AttackNearestTarget(blow);
    if (struck && struck->characterType() == Common::CharacterType::Ally) {
        // A victim the blow already killed keeps its death animation (the guards of a dead
        // character) and only its figure flies.
        NotifyAction(Common::CharacterAction::Launched, struck);
        Common::CharacterHelper::LaunchCharacterToFly(*struck, LaunchForce, LaunchAngle, false);
    } else {
        // With no ally struck the dog walks on at once; after a hit it stays in Action until the
        // queued animations finish.
        animator->SetAnimState(AnimState::Move);
    }
}

void BuffDoge_E1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Enemy;
    parts.skeletonPath = "skeletons/BuffDoge_E1";
    parts.bodyRadius = 0.45f;
    parts.headY = 1.7f;
    parts.chestY = 0.95f;
    parts.barY = 2.45f;
    parts.clickWidth = 1.3f;
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* doge = root.Add<BuffDoge_E1>();
    doge->attackTargetLayer = Engine::Layers::Index("Enemy");  // its own layer until its first frame
}

}  // namespace Characters::Enemies
