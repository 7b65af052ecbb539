#pragma once
// Targeting and damage of one character. Targeting is one horizontal ray along the row towards the
// other side, cast every eleventh frame; every range and blocking test reads the stored result.
// Damage arrives through ReceiveDamage, which applies defence, flashes the victim, adds to its
// lost health and kills it at zero health.
#include <limits>
#include <string>
#include <vector>

#include "Characters/Common/AttackInfo.h"
#include "Characters/Common/ICharacterController.h"
#include "core/Core.h"
#include "physics/Collider.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

class CombatController : public Common::ICharacterController {
public:
    static constexpr float DefenseConstant = 100;
    static constexpr float RayLength = 20;
    static constexpr int RaycastInterval = 10;  // a cast on every eleventh call

    explicit CombatController(Common::Character& character);

    void Start() override {}
    void Spawn() override;
    void StatsInitialized() override {}
    void Update() override;
    void Return() override {}

    float targetDistanceCellUnit() const { return _targetDistanceCellUnit; }
    bool isDeath = false;
    // The id of the character whose hit ended this life, empty when none did (for the battle
    // log's kills per ally kind, which balance runs read).
    std::string killedBy;
    bool IsRaycasting() const { return _isRaycasting; }

    Engine::Vec2 RayPosition() const;
    bool targetIsInHitLine() const;
    Engine::Collider* HitCollider() const { return _rayCastHitCollider.Get(); }

    void StopRaycasting();
    void UpdateRaycast();
    Common::Character* GetNearestTargetInAttackRange() const;
    Common::Character* AttackNearestTarget(const Common::AttackInfo& attackInfo);
    void ReceiveDamage(const Common::AttackInfo& attackInfo);
    static float CalculateDamage(float attackPower, float defense);
    void ShowDamageNumber(const Common::AttackInfo& attackInfo);

private:
    Engine::Vec2 _rayDirection{};
    Engine::Handle<Engine::Collider> _rayCastHitCollider;
    Common::Character* _character;
    float _targetDistanceCellUnit = std::numeric_limits<float>::infinity();
    bool _isRaycasting = false;
    Engine::Vec2 _direction{1, 0};
    int _frameCount = 0;
    std::vector<Common::Character*> _targets;  // the one-target list of an attack, reused
};

}  // namespace Characters::Controller
