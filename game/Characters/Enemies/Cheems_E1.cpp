#include "Characters/Enemies/Cheems_E1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "physics/Layers.h"

namespace Characters::Enemies {

using namespace Characters::Controller;

void Cheems_E1::OnSpawn() {
    Enemy::OnSpawn();
    _isAttackEvent = false;
    eventManager->OnMoveComplete.Add(this, &Cheems_E1::OnMoveComplete);
    // Handlers on this character's own skeleton die with it and are cleared on return, so they
    // hold the character itself.
    animator->SetSkeletonEvent(Event::attack, [this] { OnSkeletonAttackEvent(); });
    animator->SetAnimState(AnimState::Move);
}

void Cheems_E1::OnReturn() {
    Enemy::OnReturn();
    animator->RemoveSkeletonEvent(Event::attack);
}

void Cheems_E1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_walk, AnimCount::Loop);
    }
    if (isEnemyInAttackRange()) {
        animator->MoveStop();
        animator->SetAnimState(AnimState::Action);
    }
}

void Cheems_E1::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        // A bite that was due when the last attack ended is not carried into this one.
        _isAttackEvent = false;
        animator->PlayAnimation(AnimName::default_attack, AnimCount::Loop, [this] { OnAttackAnimComplete(); });
    }
    if (_isAttackEvent) {
        _isAttackEvent = false;
        combat->AttackNearestTarget(stats->AttackData());
    }
}

void Cheems_E1::OnAttackAnimComplete() {
    if (isDeath() || animator->animState() != AnimState::Action) return;
    if (!isEnemyInAttackRange()) animator->SetAnimState(AnimState::Move);
}

void Cheems_E1::OnMoveComplete() {
    HandleDeath(true, true);
    effector->FadeOut(1);
}

void Cheems_E1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Enemy;
    parts.skeletonPath = "skeletons/Cheems_E1";
    parts.bodyRadius = 0.35f;
    parts.headY = 1.25f;
    parts.chestY = 0.65f;
    parts.barY = 1.95f;
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* cheems = root.Add<Cheems_E1>();
    cheems->attackTargetLayer = Engine::Layers::Index("Enemy");  // its own layer until its first frame
}

}  // namespace Characters::Enemies
