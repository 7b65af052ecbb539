#include "Characters/Enemies/Cheems_E1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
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
    _isTransformEnable = _transformProbability.IsTrigger();
}

// Raised before the hit is subtracted: the health read here is the health the hit found. A
// Cheems does not flinch.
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
    NotifyAction(Common::CharacterAction::Shapeshifted, next);
    // Gone without a natural death: no drop, no death effects.
    DestroyCharacter(0);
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
