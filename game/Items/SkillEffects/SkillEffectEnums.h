#pragma once
// The small vocabularies of a skill effect's authored records. All are stored as 32-bit integers,
// in the data files too (where the member's name is accepted as well).
#include <cstdint>

namespace Items::SkillEffects {

// When the policies of a record run: at once (instant records) or when its projectile arrives.
enum class StatsPolicyMomentType : int32_t { OnShoot = 0, OnHit = 1 };

enum class MotionPath : int32_t { Line = 0, TrackingParabola = 1, TrackingCurve = 2 };

// Declared for the data; no field reads it.
enum class TargetSelectionPolicy : int32_t { SingleTarget = 0, RandomInWhole = 1 };

// The stat a Multiply policy takes its amount from; Damage is the damage the hit carries.
enum class ReferenceStatType : int32_t {
    AttackFloating = 0,
    AttackOrigin = 1,
    Defense = 2,
    Health = 3,
    AttSpeed = 4,
    AttRange = 5,
    CritRate = 6,
    CritMult = 7,
    Damage = 8,
};

enum class Operation : int32_t { Multiply = 0, FixedValue = 1 };

enum class PolicyType : int32_t { Damage = 0, Buff = 1 };

enum class PolicyTarget : int32_t { Owner = 0, Target = 1 };

// Anchors of launch points, end points and particles. Only Owner and Target have a position;
// the others are accepted by the data and refused when used.
enum class PositionParent : int32_t { Owner = 0, Target = 1, Cell = 2, Random = 3, Point = 4 };

enum class BodyParts : int32_t { Head = 0, Chest = 1, Foot = 2 };

// One projectile with a random sprite, or one projectile per sprite.
enum class SpriteSelected : int32_t { RandomOne = 0, Each = 1 };

}  // namespace Items::SkillEffects
