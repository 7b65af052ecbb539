#include "Characters/Controller/CombatController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Characters/Common/Character.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "UI/CellManager.h"
#include "physics/Physics.h"

namespace Characters::Controller {

using Common::Character;
using Common::CharacterType;

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The living, handed-out character that owns a collider, or none.
Character* LivingOwner(const Engine::Collider* collider) {
    if (!collider || !collider->NodePtr()) return nullptr;
    Character* c = collider->GetNode().FindAbove<Character>();
    if (!c || c->isDeath() || c->IsInPool() || !c->GetNode().IsActive()) return nullptr;
    return c;
}
}  // namespace

CombatController::CombatController(Character& character) : _character(&character) {
    _targets.reserve(1);
    _targetDistanceCellUnit = kInfinity;
    _character->SetColliderEnable(false);
    _direction = character.characterType() == CharacterType::Ally ? Engine::Vec2{1, 0} : Engine::Vec2{-1, 0};
    const Engine::Collider* body = character.rayCollider.Get();
    const float radius = body ? body->Radius() : 0;
    _rayDirection = {radius * _direction.x, 0};
}

void CombatController::Spawn() {
    _isRaycasting = true;
    _targetDistanceCellUnit = kInfinity;
    isDeath = false;
    killedBy.clear();
    _character->SetColliderEnable(true);
}

void CombatController::Update() {
    if (_isRaycasting) UpdateRaycast();
}

Engine::Vec2 CombatController::RayPosition() const { return _character->ShadowPosition() + _rayDirection; }

bool CombatController::targetIsInHitLine() const {
    const Engine::Collider* hit = _rayCastHitCollider.Get();
    if (!hit) return false;
    return hit->GetNode().Position().x < Manager::GameManager::GetDefenseLinePositionX(_character->Row());
}

void CombatController::StopRaycasting() {
    _rayCastHitCollider.Reset();
    _isRaycasting = false;
    _targetDistanceCellUnit = kInfinity;
}

void CombatController::UpdateRaycast() {
    const int a = _frameCount;
    if (a < RaycastInterval) {
        _frameCount = a + 1;
        return;
    }
    _frameCount = 0;
    auto hit = Engine::Physics::CastRay(RayPosition(), _direction, RayLength,
                                        static_cast<uint32_t>(_character->attackTargetLayer));
    if (hit) {
        _rayCastHitCollider = hit->collider;
        _targetDistanceCellUnit = hit->distance * UI::CellManager::GetCellWidthInverse(_character->Row());
    } else {
        _rayCastHitCollider.Reset();
        _targetDistanceCellUnit = kInfinity;
    }
}

Character* CombatController::GetNearestTargetInAttackRange() const {
    // A dead or pooled attacker attacks nobody.
    if (isDeath || _character->IsInPool() || !_character->GetNode().IsActive()) return nullptr;
    if (!targetIsInHitLine()) return nullptr;
    // The stored hit can be ten frames old: a target that died or went back to its pool since is
    // no target.
    return LivingOwner(_rayCastHitCollider.Get());
}

Character* CombatController::AttackNearestTarget(const Common::AttackInfo& attackInfo) {
    Character* target = GetNearestTargetInAttackRange();
    if (!target) return nullptr;
    // One list kept for the attacks of this character: an attack every second of every unit on
    // the board must not allocate.
    _targets.clear();
    _targets.push_back(target);
    _character->eventManager->NotifyOnAttackStart(_targets, attackInfo.Damage);
    target->combat->ReceiveDamage(attackInfo);
    return target;
}

float CombatController::CalculateDamage(float attackPower, float defense) {
    return std::max(attackPower * DefenseConstant / (defense + DefenseConstant), 1.0f);
}

void CombatController::ReceiveDamage(const Common::AttackInfo& attackInfo) {
    // Only a living character on the board takes hits.
    if (isDeath || _character->IsInPool() || !_character->GetNode().IsActive()) return;
    float d = attackInfo.Damage;
    if (!attackInfo.IsSecondaryDamage) {
        _character->eventManager->NotifyOnReceiveDamage(attackInfo.Attacker.Get(), d);
        // A listener may have ended this life (a transformation removes the character): the hit
        // must not land on the pooled object and carry into its next life.
        if (isDeath || _character->IsInPool() || !_character->GetNode().IsActive()) return;
    }
    if (!attackInfo.IsRealDamage) d = CalculateDamage(d, std::max(_character->stats->Defense(), 0.0f));
    _character->effector->FlashWhite();
    _character->stats->LostHealth(_character->stats->LostHealth() + d);
    if (_character->stats->LostHealth() >= _character->stats->MaxHealth()) {
        const Common::Character* attacker = attackInfo.Attacker.Get();
        killedBy = attacker ? attacker->charId : std::string();
        _character->HandleDeath(true, true);
    }
    Common::AttackInfo shown = attackInfo;
    shown.Damage = d;
    if (Manager::SceneManager::DamageNumberVisible) ShowDamageNumber(shown);
}

void CombatController::ShowDamageNumber(const Common::AttackInfo& attackInfo) {
    if (attackInfo.Damage <= 0) return;
    Manager::GameManager* game = Manager::GameManager::Instance();
    Commons::CustomComponent::DamageText* text = game ? game->damageNumber.Get() : nullptr;
    if (text) text->Spawn(_character->characterType(), _character->ChestPosition(), attackInfo);
}

}  // namespace Characters::Controller
