#pragma once
// The authored records of a skill effect. They belong to the data asset and are shared, read
// only, by the asset's effect and every copy made of it.
#include <string>
#include <vector>

#include "Commons/Particles/EffectName.h"
#include "Items/SkillEffects/SkillEffectEnums.h"
#include "core/Math.h"

namespace Engine {
class JsonField;
}

namespace Items::SkillEffects {

// A particle effect shown at a point of a character's body.
struct ParticleData {
    Commons::Particles::EffectName effectName = Commons::Particles::EffectName::Skill_MelonExplosion;
    BodyParts bodyPart = BodyParts::Head;
    Engine::Vec2 pointRelative{};

    static void FromJson(const Engine::JsonField& j, ParticleData& out);
};

// What is shown or launched per target.
struct ProjectileData {
    std::vector<std::string> sprites;  // sprite names; a moving record without any launches nothing
    SpriteSelected spriteSelected = SpriteSelected::RandomOne;
    float scale = 1;
    float rotation = 0;
    bool hasSpin = true;
    bool hasShadow = true;
    bool lookAtTarget = true;
    BodyParts hitBodyPart = BodyParts::Head;
    PositionParent startPoint = PositionParent::Owner;
    Engine::Vec2 startPointRelative{};
    bool isMovement = false;
    StatsPolicyMomentType applyPolicyMoment = StatsPolicyMomentType::OnHit;
    bool hasMovementDamage = false;  // stored only
    MotionPath motionPath = MotionPath::Line;
    float speed = 8;
    float curveIntensity = 1;  // authored default; each trigger draws 1 or 2 for its launches
    float maxAngleVariation = 30;
    PositionParent endPoint = PositionParent::Target;
    Engine::Vec2 endPointRelative{};
    std::vector<ParticleData> startParticleDatas;
    std::vector<ParticleData> moveParticleDatas;  // stored only
    std::vector<ParticleData> endParticleDatas;

    // The label editing tools show for startParticleDatas.
    std::string GetStartParticleFieldName() const { return isMovement ? "开始特效" : "特效"; }

    static void FromJson(const Engine::JsonField& j, ProjectileData& out);
};

// What is done to characters when the effect acts.
struct PolicyData {
    PolicyType policyType = PolicyType::Damage;
    PolicyTarget modifierTarget = PolicyTarget::Target;
    std::string modifierStatsName;
    float duration = 0;
    Operation operation = Operation::Multiply;
    PolicyTarget policyTarget = PolicyTarget::Owner;
    ReferenceStatType referenceStats = ReferenceStatType::AttackFloating;
    float value = 1;
    bool isDamageOwner = false;
    bool isUnique = true;
    bool isRealDamage = false;
    bool isDisableCrit = false;
    bool isSecondaryDamage = true;
    bool isAreaEffect = true;
    float effectRadius = 0.25f;
    bool hasFalloff = true;
    float probability = 1;
    float probabilityIncrease = 0;

    static void FromJson(const Engine::JsonField& j, PolicyData& out);
};

}  // namespace Items::SkillEffects
