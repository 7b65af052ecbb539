#pragma once
// The one configurable skill effect. Authored inside data assets (the thrown melon and cards,
// equipment, buff cards) and applied to characters as copies: it listens to one event of each
// character it is applied to, rolls its chance (which grows after misses), shows its start
// particles and, per record, acts at once or launches projectiles. Acting runs the policy list:
// damage or a timed stat buff, to the owner or the target, on one character or on everyone in a
// circle with falloff, each policy with its own chance. Everything it does comes from the data.
//
//   auto melon = asset->effects[0]->Clone();   // a ready-to-apply copy
//   melon->ApplyEffect(lobber);                // throws on every attack start of the lobber
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Commons/Sounds/SoundGroup.h"
#include "Commons/Tools/ProjectileContext.h"
#include "Items/SkillEffects/ISkillEffect.h"
#include "Items/SkillEffects/SkillEffectData.h"
#include "core/Core.h"
#include "events/Event.h"
#include "physics/Physics.h"

namespace Characters::Common {
class Character;
}
namespace Engine {
class JsonField;
}

namespace Items::SkillEffects {

class ProjectileEffect : public ISkillEffect, public std::enable_shared_from_this<ProjectileEffect> {
public:
    using Character = Characters::Common::Character;
    using ProjectileContext = Commons::Tools::ProjectileContext;
    // The target and damage of one event (and the character whose event it was) on its way
    // through the handling steps.
    using AttackContext = ProjectileContext::Hit;

    enum class EffectEventMoment : int32_t { OnAttackStart = 0, OnAttackEnd = 1, OnReceiveDamage = 2 };

    // The run-time entry of one policy: its record and its current chance.
    struct PolicyContext {
        const PolicyData* policyData = nullptr;
        float currentProbability = 1;
        Engine::Handle<Character> modifierTarget;  // nothing fills it
    };

    // Where, how long and how far one frame of flight has got.
    struct MoveStep {
        Engine::Vec2 position;
        float duration;
        float progress;
    };

    static constexpr int MaxAttempts = 100;
    static constexpr int AreaBufferSize = 128;
    static constexpr float MinProjectileSpeed = 0.1f;

    ProjectileEffect();
    ~ProjectileEffect() override;
    ProjectileEffect(const ProjectileEffect&) = delete;
    ProjectileEffect& operator=(const ProjectileEffect&) = delete;

    // ---- authored -----------------------------------------------------------------------------
    std::string effectId;
    EffectEventMoment effectEventMoment = EffectEventMoment::OnAttackStart;
    bool onlySingleTarget = true;
    float projectileProbability = 1;
    float projectileProbabilityIncrease = 0;
    // Shared, read only, by the authored effect and all its copies.
    std::shared_ptr<const std::vector<ProjectileData>> projectileDatas;
    std::shared_ptr<const std::vector<PolicyData>> policyDatas;
    std::shared_ptr<const Commons::Sounds::SoundGroup> projectileStartSounds;
    std::shared_ptr<const Commons::Sounds::SoundGroup> projectileMovingSounds;
    std::shared_ptr<const Commons::Sounds::SoundGroup> projectileEndSounds;

    Engine::Event<int>& OnProjectileSpriteIndexSelected() { return _onProjectileSpriteIndexSelected; }

    // ---- copies and application ---------------------------------------------------------------
    // A copy that shares the authored records and starts its own chances, counter and policy
    // entries (built here, so power-ups made before the first application are kept).
    std::shared_ptr<ProjectileEffect> Clone() const;
    // Listens to the owner's event. One instance may be applied to several characters (the buff
    // cards share one per side): each application is its own registration, and a trigger acts
    // for the character whose event fired.
    void ApplyEffect(Character* owner) override;
    void RemoveEffect(Character* owner) override;
    void PowerUpEffect() override;

    // The event handlers. The owner is the character whose event it is; without one the effect
    // acts for the character it was applied to last.
    void TriggerEffect(const std::vector<Character*>& targets, float damage, Character* owner = nullptr);
    void TriggerEffect(Character* attacker, float damage, Character* owner = nullptr);

    // ---- used by the flight and the policies --------------------------------------------------
    void SpawnParticles(const AttackContext& context, PositionParent anchor, const std::vector<ParticleData>& particles);
    Engine::Vec2 GetPosition(const AttackContext& context, PositionParent anchor, Engine::Vec2 relative,
                             BodyParts bodyPart) const;
    static Engine::Vec2 GetBodyPartPosition(const Character& character, BodyParts bodyPart);
    bool HasMovementProjectile() const;
    void HandleHitTarget(AttackContext& context);

    void CreateProjectile(const Engine::Sprite* sprite, const ProjectileData& d, const AttackContext& context,
                          float delay, float curveIntensity);
    void HandleProjectileMovement(ProjectileContext& context);
    void RemoveProjectile(ProjectileContext& context);
    static MoveStep LineMovement(ProjectileContext& context);
    static MoveStep TrackingParabolaMovement(ProjectileContext& context);
    static MoveStep TrackingCurveMovement(ProjectileContext& context);
    // The area multiplier at distance d from the centre of a circle of radius r.
    static float FalloffMultiplier(float distance, float radius);

    // A character that can still be acted on: present, alive, on the board in the same life.
    static bool IsActable(const Character* character);
    static bool IsSameLife(const AttackContext& context);

    // ---- state, for the character code and tests ----------------------------------------------
    Character* CharacterOwner() const;
    float CurrentProjectileProbability() const { return _currentProjectileProbability; }
    int Attempts() const { return _attempts; }
    const std::vector<PolicyContext>& ActivePolicies() const { return _activePolicies; }
    size_t RegistrationCount() const { return _registrations.size(); }

    // The shared bad-luck roll: base chance p, plus 1 % of p per failure in a row (up to 100).
    bool IsTrigger(float p);
    bool CheckProbability(PolicyContext& policy);

    // Reads an effect record; missing fields keep the defaults above.
    static void FromJson(const Engine::JsonField& j, ProjectileEffect& out);
    static std::shared_ptr<ProjectileEffect> Load(const Engine::JsonField& j);

private:
    struct Registration {
        Engine::Handle<Character> owner;
        Engine::Connection connection;
    };

    void InitializePolicies();
    void HandleInstantEffect(const ProjectileData& d, AttackContext& context);
    void HandleMovingProjectile(const ProjectileData& d, const AttackContext& context, float delay,
                                float curveIntensity);
    void ApplySingleTargetEffect(const PolicyData& record, AttackContext& context, float multiplier);
    void ApplyAreaEffect(const PolicyData& record, AttackContext& context);
    Engine::HitFilter GetContactFilter(const PolicyData& record, const Character* owner) const;
    static float GetReferenceStatValue(Character& character, float attackPower, ReferenceStatType type);
    void PlaySounds(const std::shared_ptr<const Commons::Sounds::SoundGroup>& group) const;
    static void Drive(ProjectileContext& context);

    Engine::Event<int> _onProjectileSpriteIndexSelected;
    std::vector<PolicyContext> _activePolicies;
    Engine::Handle<Character> _characterOwner;
    std::vector<Registration> _registrations;
    float _currentProjectileProbability = 1;
    int _attempts = 0;
    std::unique_ptr<std::array<Engine::Collider*, AreaBufferSize>> _areaHitResults;
    std::unique_ptr<std::array<Character*, AreaBufferSize>> _areaHandled;
    std::vector<Character*> _singleTarget;      // the received-damage trigger's one-element list
    std::vector<Character*> _attackEndTargets;  // the attack-end event's one-element list
    bool _triggeredAttackHitEvent = false;
    // Set while a trigger is being handled: damage that raises another event of an owner (a
    // counter hit back, the attack-end event of its own damage) cannot start this effect again
    // inside itself and ping-pong without end.
    bool _handlingTrigger = false;
};

}  // namespace Items::SkillEffects
