#include "Characters/Enemies/Cheems_E1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/SpawnFactory.h"
#include "physics/Layers.h"

namespace Characters::Enemies {

using namespace Characters::Controller;

void Cheems_E1::OnAwake() {
    _transformProbability = Core::ToolKits::Probability(transformProbability, "");
}

void Cheems_E1::OnSpawn() {
    Enemy::OnSpawn();
    _isAttackEvent = false;
    eventManager->OnMoveComplete.Add(this, &Cheems_E1::OnMoveComplete);
    eventManager->OnReceiveDamage.Add(this, &Cheems_E1::OnReceiveDamageAnim);
    // Handlers on this character's own skeleton die with it and are cleared on return, so they
    // hold the character itself.
    animator->SetSkeletonEvent(Event::attack, [this] { OnSkeletonAttackEvent(); });
    animator->SetAnimState(AnimState::Move);
    _isTransformEnable = _transformProbability.IsTrigger();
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

// Raised before the hit is subtracted: the health read here is the health the hit found.
void Cheems_E1::OnReceiveDamageAnim(Common::Character*, float) {
    if (!_isTransformEnable || isDeath()) return;
    const float maxHealth = stats->MaxHealth();
    if (maxHealth - stats->LostHealth() > maxHealth * transformThreshold) return;
    _isTransformEnable = false;
    animator->SetAnimState(AnimState::Shapeshift);
}

void Cheems_E1::TransitionToShapeshift() {
    if (!animator->ConsumeStateChange()) return;
    Common::Enemy* next = Commons::Tools::SpawnFactory::SpawnEnemyInPosition(position2D(), transformCharacterName);
    if (!next) {
        // Nothing to turn into (the factory named the missing id): it stays a Cheems and walks on.
        animator->SetAnimState(AnimState::Move);
        return;
    }
    next->stats->SetLevel(stats->Level(), false);
    next->animator->SetAnimState(AnimState::Shapeshift);
    // Gone without a natural death: no drop, no death effects.
    DestroyCharacter(0);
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
