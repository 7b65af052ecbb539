/*
 * Turns an attack or a received hit into projectiles, particles, sounds and policy results on
 * characters. ApplyEffect listens to one character event, TriggerEffect rolls the chance and walks
 * the targets, and a projectile entry either acts at once or becomes a context that the animator
 * drives through HandleProjectileMovement until it lands. Both ways end in HandleHitTarget, which
 * rolls the active policies and applies them to one character or an area. Clones share the
 * authored lists, while chances, the attempt counter and registrations belong to one instance.
 * Instances must be held by shared_ptr, since listeners and flights take weak and shared pointers
 * from them.
 */
#include "Items/SkillEffects/ProjectileEffect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Characters/Common/Character.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Core/ToolKits/Log.h"
#include "Items/Projectiles/Projectile.h"
#include "assets/JsonField.h"
#include "random/Random.h"
#include "render/Sprites.h"
#include "time/Time.h"

namespace Items::SkillEffects {

using Characters::Common::AttackInfo;
using Characters::Common::CharacterType;
using Commons::Tools::ProjectileMoveAnimator;
using Core::ToolKits::Log;
using Engine::Vec2;

namespace {
constexpr const char* kNoTargetWarning = "触发特效失败：无目标";

// Clears a flag when the scope ends, whichever way it ends.
struct FlagScope {
    // Held by reference, so the flag has to outlive the scope object; here it is a member of the
    // effect whose method is running.
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
}  // namespace

// A new effect starts with one default projectile entry and one default policy entry. The area
// buffers are allocated once here and reused by later area hits. _activePolicies stays empty until
// FromJson, Clone or ApplyEffect fills it.
ProjectileEffect::ProjectileEffect()
    : effectId(std::to_string(Engine::Time::ClockTicks())),
      projectileDatas(std::make_shared<std::vector<ProjectileData>>(1)),
      policyDatas(std::make_shared<std::vector<PolicyData>>(1)),
      _areaHitResults(std::make_unique<std::array<Engine::Collider*, AreaBufferSize>>()),
      _areaHandled(std::make_unique<std::array<Character*, AreaBufferSize>>()) {
    _singleTarget.reserve(1);
}

ProjectileEffect::~ProjectileEffect() {
    // Registrations on characters still alive must not outlive the effect.
    while (!_registrations.empty()) {
        // Each pass takes off exactly one registration, so the loop ends: RemoveEffect erases the
        // newest one of this owner before it touches the event manager, and an owner already gone
        // is simply popped.
        Character* owner = _registrations.back().owner.Get();
        if (owner) RemoveEffect(owner);
        else _registrations.pop_back();
    }
}

// ---- copies and application ---------------------------------------------------------------------

std::shared_ptr<ProjectileEffect> ProjectileEffect::Clone() const {
    // The copy shares the projectile, policy and sound data by pointer, so an edit to a shared
    // list would show in every clone. Chances start again from the authored values, so power-ups
    // are not carried over, and neither are registrations: the copy reacts to nothing until
    // ApplyEffect is called on it.
    auto copy = std::make_shared<ProjectileEffect>();
    copy->effectId = effectId;
    copy->effectEventMoment = effectEventMoment;
    copy->onlySingleTarget = onlySingleTarget;
    copy->projectileProbability = projectileProbability;
    copy->projectileProbabilityIncrease = projectileProbabilityIncrease;
    copy->projectileDatas = projectileDatas;
    copy->policyDatas = policyDatas;
    copy->projectileStartSounds = projectileStartSounds;
    copy->projectileMovingSounds = projectileMovingSounds;
    copy->projectileEndSounds = projectileEndSounds;
    copy->_characterOwner = _characterOwner;
    copy->_currentProjectileProbability = projectileProbability;
    copy->_attempts = 0;
    copy->_triggeredAttackHitEvent = false;
    copy->InitializePolicies();
    return copy;
}

// Pairs each authored policy with its own current chance, so PowerUpEffect can raise the chance
// without changing shared data. The entries point into *policyDatas: that vector must not grow or
// be replaced without running this again. Running it also drops the power-ups gained so far.
void ProjectileEffect::InitializePolicies() {
    _activePolicies.clear();
    if (!policyDatas) return;
    _activePolicies.reserve(policyDatas->size());
    for (const PolicyData& p : *policyDatas) {
        PolicyContext entry;
        entry.policyData = &p;
        entry.currentProbability = p.probability;
        _activePolicies.push_back(entry);
    }
}

// Applying twice to the same character makes two registrations and so two reactions per event;
// each RemoveEffect takes off one. An unknown moment throws before anything is registered.
void ProjectileEffect::ApplyEffect(Character* owner) {
    if (!owner || !owner->eventManager) return;
    _characterOwner = owner;
    Characters::Controller::EventManager& events = *owner->eventManager;
    // The listener holds only a weak pointer, so an event does not keep a dropped effect alive,
    // and a callback that comes after its end does nothing.
    std::weak_ptr<ProjectileEffect> self = weak_from_this();
    Engine::Handle<Character> who(owner);
    Registration reg{who, {}};
    switch (effectEventMoment) {
        case EffectEventMoment::OnAttackStart:
            reg.connection = events.OnAttackStart.Add([self, who](const std::vector<Character*>& targets, float damage) {
                if (auto e = self.lock()) e->TriggerEffect(targets, damage, who.Get());
            });
            break;
        case EffectEventMoment::OnAttackEnd:
            reg.connection = events.OnAttackEnd.Add([self, who](const std::vector<Character*>& targets, float damage) {
                if (auto e = self.lock()) e->TriggerEffect(targets, damage, who.Get());
            });
            break;
        case EffectEventMoment::OnReceiveDamage:
            reg.connection = events.OnReceiveDamage.Add([self, who](Character* attacker, float damage) {
                if (auto e = self.lock()) e->TriggerEffect(attacker, damage, who.Get());
            });
            break;
        default: throw std::out_of_range("effectEventMoment");
    }
    // Registrations of characters already gone are only bookkeeping by now.
    _registrations.erase(std::remove_if(_registrations.begin(), _registrations.end(),
                                        [](const Registration& r) { return !r.owner; }),
                         _registrations.end());
    _registrations.push_back(reg);
    // Only an effect that was neither loaded nor cloned arrives here without policies. The test
    // also keeps raised chances when the effect is applied to a further character.
    if (_activePolicies.empty()) InitializePolicies();
}

// The event to leave is chosen by the present effectEventMoment, so that field must not change
// while the effect is registered; otherwise the connection would be looked for on the wrong event.
void ProjectileEffect::RemoveEffect(Character* owner) {
    if (!owner) return;
    // Searched from the back, so the latest registration of this owner goes first. The connection
    // is copied out before the erase destroys its entry.
    for (size_t i = _registrations.size(); i-- > 0;) {
        if (_registrations[i].owner.Get() != owner) continue;
        Engine::Connection c = _registrations[i].connection;
        _registrations.erase(_registrations.begin() + static_cast<std::ptrdiff_t>(i));
        if (!owner->eventManager) return;
        switch (effectEventMoment) {
            case EffectEventMoment::OnAttackStart: owner->eventManager->OnAttackStart.Remove(c); break;
            case EffectEventMoment::OnAttackEnd: owner->eventManager->OnAttackEnd.Remove(c); break;
            case EffectEventMoment::OnReceiveDamage: owner->eventManager->OnReceiveDamage.Remove(c); break;
            default: throw std::out_of_range("effectEventMoment");
        }
        return;
    }
}

// Unique policies and those authored as certain keep their chance; the projectile's own chance
// rises in any case. With a chance of 0.2 and an increase of 0.05, two calls give 0.3.
void ProjectileEffect::PowerUpEffect() {
    for (PolicyContext& entry : _activePolicies) {
        const PolicyData& p = *entry.policyData;
        if (!p.isUnique && p.probability < 1) entry.currentProbability += p.probabilityIncrease;
    }
    _currentProjectileProbability += projectileProbabilityIncrease;
}

ProjectileEffect::Character* ProjectileEffect::CharacterOwner() const { return _characterOwner.Get(); }

// ---- chances ------------------------------------------------------------------------------------

bool ProjectileEffect::IsTrigger(float p) {
    if (_attempts > MaxAttempts) _attempts = MaxAttempts;
    const float effective = p + p * 0.01f * static_cast<float>(_attempts);
    const bool hit = Engine::Random::Unit() < effective;
    _attempts = hit ? 0 : std::clamp(_attempts + 1, 0, MaxAttempts);
    return hit;
}

bool ProjectileEffect::CheckProbability(PolicyContext& policy) {
    // A policy authored as certain skips the roll and so leaves the shared attempt counter alone.
    if (policy.policyData->probability >= 1) return true;
    return IsTrigger(policy.currentProbability);
}

// ---- trigger ------------------------------------------------------------------------------------

void ProjectileEffect::TriggerEffect(Character* attacker, float damage, Character* owner) {
    // Tested before _singleTarget is touched: the trigger in progress may be iterating that very
    // vector, and clearing it here would pull the targets out from under its loop.
    if (_handlingTrigger) return;
    _singleTarget.clear();
    _singleTarget.push_back(attacker);
    TriggerEffect(_singleTarget, damage, owner);
}

void ProjectileEffect::TriggerEffect(const std::vector<Character*>& targets, float damage, Character* owner) {
    if (targets.empty()) {
        Log::Warning(kNoTargetWarning);
        return;
    }
    // A counter effect hitting back raises the attacker's received-damage event, whose own counter
    // may hit back again: inside one trigger this instance does not start a second.
    if (_handlingTrigger) return;
    // The listener passes the character it was registered on; the last applied owner stands in
    // only when that one no longer resolves.
    if (!owner) owner = _characterOwner.Get();
    // Rolled after the re-entry test, so a refused nested trigger neither uses up nor adds an
    // attempt.
    if (!IsTrigger(_currentProjectileProbability)) return;
    FlagScope handling(_handlingTrigger);
    // Allows one attack-end notice for this trigger, however many targets, projectiles or policies
    // deal damage. Flights that land later still read this same flag.
    _triggeredAttackHitEvent = false;
    PlaySounds(projectileStartSounds);

    // Staggers the launches by target. The first target's projectiles have no delay, the second's
    // wait 0.01 to 0.03 s and the third's 0.02 to 0.06 s; entries for the same target share one
    // delay.
    float delay = 0;
    const Engine::Handle<Character> ownerHandle(owner);
    for (size_t t = 0; t < targets.size(); ++t) {
        Character* target = targets[t];
        if (!target) continue;
        for (const ProjectileData& d : *projectileDatas) {
            const float curveIntensity = static_cast<float>(Engine::Random::Int(1, 3));
            AttackContext context;
            context.target = Engine::Handle<Character>(target);
            context.damage = damage;
            context.owner = ownerHandle;
            // Characters are pooled, so a handle may still resolve after the character has been
            // recycled into a new life. The epoch kept here lets IsSameLife tell the two apart
            // when the projectile lands.
            context.targetEpoch = target->GetNode().LifeEpoch();
            if (!d.startParticleDatas.empty()) SpawnParticles(context, d.startPoint, d.startParticleDatas);
            if (d.isMovement) HandleMovingProjectile(d, context, delay, curveIntensity);
            else HandleInstantEffect(d, context);
        }
        // Reached only after a target that was not null, so leading null entries do not use up the
        // single target.
        if (onlySingleTarget) break;
        delay += Engine::Random::Float(0.01f, 0.03f);
    }
}

void ProjectileEffect::HandleInstantEffect(const ProjectileData& d, AttackContext& context) {
    // An entry without movement never lands, so OnShoot is the one moment at which it can apply
    // policies. They run inside the trigger, with the re-entry flag still set.
    if (d.applyPolicyMoment != StatsPolicyMomentType::OnShoot) return;
    if (!d.startParticleDatas.empty()) SpawnParticles(context, d.startPoint, d.startParticleDatas);
    HandleHitTarget(context);
}

void ProjectileEffect::HandleMovingProjectile(const ProjectileData& d, const AttackContext& context, float delay,
                                              float curveIntensity) {
    // With no picture there is no projectile, and so no landing that could apply policies.
    if (d.sprites.empty()) return;
    switch (d.spriteSelected) {
        case SpriteSelected::RandomOne: {
            // The size itself is passed as the upper bound, so the draw has to leave it out for
            // the index to stay valid.
            const int i = Engine::Random::Int(0, static_cast<int>(d.sprites.size()));
            _onProjectileSpriteIndexSelected.Raise(i);
            CreateProjectile(Engine::Sprites::Get(d.sprites[static_cast<size_t>(i)]), d, context, delay, curveIntensity);
            break;
        }
        // Each picture becomes a projectile with its own landing. With three sprites and OnHit the
        // policies are therefore handled three times for one target.
        case SpriteSelected::Each:
            for (const std::string& name : d.sprites)
                CreateProjectile(Engine::Sprites::Get(name), d, context, delay, curveIntensity);
            break;
        default: throw std::out_of_range("spriteSelected");
    }
}

// ---- positions and particles --------------------------------------------------------------------

Vec2 ProjectileEffect::GetBodyPartPosition(const Character& character, BodyParts bodyPart) {
    switch (bodyPart) {
        case BodyParts::Head: return character.HeadPosition().xy();
        case BodyParts::Chest: return character.ChestPosition();
        case BodyParts::Foot: return character.position2D();
    }
    throw std::out_of_range("bodyPart");
}

// The offset is added in world axes and does not turn with the character. If the anchor no longer
// resolves, the offset alone is returned, so callers that need a real position must check the
// character first.
Vec2 ProjectileEffect::GetPosition(const AttackContext& context, PositionParent anchor, Vec2 relative,
                                   BodyParts bodyPart) const {
    const Character* who = nullptr;
    switch (anchor) {
        case PositionParent::Target: who = context.target.Get(); break;
        case PositionParent::Owner: who = context.owner.Get(); break;
        default: throw std::out_of_range("anchor");
    }
    if (!who) return relative;
    return GetBodyPartPosition(*who, bodyPart) + relative;
}

void ProjectileEffect::SpawnParticles(const AttackContext& context, PositionParent anchor,
                                      const std::vector<ParticleData>& particles) {
    auto* effects = Commons::Particles::EffectsManager::Instance();
    for (const ParticleData& p : particles) {
        const Vec2 at = GetPosition(context, anchor, p.pointRelative, p.bodyPart);
        if (effects) effects->PlayEffect(p.effectName, {at.x, at.y, 0}, "Character", 0);
    }
}

// Looks at the whole effect, not one entry: a single moving entry is enough to turn on the moving
// and landing sounds.
bool ProjectileEffect::HasMovementProjectile() const {
    for (const ProjectileData& d : *projectileDatas)
        if (d.isMovement) return true;
    return false;
}

void ProjectileEffect::PlaySounds(const std::shared_ptr<const Commons::Sounds::SoundGroup>& group) const {
    if (!group) return;
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(*group, true);
}

// Null, dead, pooled and inactive characters are all refused. A handle alone does not show this,
// as a pooled object still exists.
bool ProjectileEffect::IsActable(const Character* c) {
    return c && !c->isDeath() && !c->IsInPool() && c->GetNode().IsActive();
}

// Stricter than IsActable: the target must also be in the life it had when the context was made,
// so a hit meant for a fallen character does not strike its reused object.
bool ProjectileEffect::IsSameLife(const AttackContext& context) {
    const Character* c = context.target.Get();
    return IsActable(c) && c->GetNode().LifeEpoch() == context.targetEpoch;
}

// ---- policies -----------------------------------------------------------------------------------

void ProjectileEffect::HandleHitTarget(AttackContext& context) {
    // The landing sound belongs to flights that reach a living target; an effect made only of
    // instant entries plays none.
    if (HasMovementProjectile() && IsSameLife(context)) PlaySounds(projectileEndSounds);
    for (PolicyContext& entry : _activePolicies) {
        const PolicyData& record = *entry.policyData;
        // Every policy starts from the hit's own target and damage: an earlier policy that acted on
        // the owner or on the characters around must not redirect the ones after it.
        AttackContext hit = context;
        Character* actedOn = nullptr;
        switch (record.modifierTarget) {
            // The owner is checked for being able to act but not for its epoch, because the
            // context records an epoch for the target only.
            case PolicyTarget::Owner: actedOn = IsActable(hit.owner.Get()) ? hit.owner.Get() : nullptr; break;
            case PolicyTarget::Target: actedOn = IsSameLife(hit) ? hit.target.Get() : nullptr; break;
            default: throw std::out_of_range("modifierTarget");
        }
        if (!actedOn) continue;
        // Rolled only once there is someone to act on, so a missing recipient does not shift the
        // shared attempt counter.
        if (!CheckProbability(entry)) continue;
        // From here the hit's target means the character acted on, which for an Owner policy is
        // the owner; an area effect is then centred there too.
        hit.target = Engine::Handle<Character>(actedOn);
        if (record.isAreaEffect) ApplyAreaEffect(record, hit);
        else ApplySingleTargetEffect(record, hit, 1);
    }
}

// Damage is the one type not read from the character: it returns the damage carried by the
// triggering event. Health means the maximum, so the result does not shrink as the character is
// wounded.
float ProjectileEffect::GetReferenceStatValue(Character& c, float attackPower, ReferenceStatType type) {
    auto& s = *c.stats;
    switch (type) {
        case ReferenceStatType::AttackFloating: return s.AttackFloating();
        case ReferenceStatType::AttackOrigin: return s.AttackOrigin();
        case ReferenceStatType::Defense: return s.Defense();
        case ReferenceStatType::Health: return s.MaxHealth();
        case ReferenceStatType::AttSpeed: return s.AttSpeed();
        case ReferenceStatType::AttRange: return s.AttRange();
        case ReferenceStatType::CritRate: return s.CritRate();
        case ReferenceStatType::CritMult: return s.CritMult();
        case ReferenceStatType::Damage: return attackPower;
    }
    throw std::out_of_range("referenceStats");
}

// Two settings of the record must not be mixed up: modifierTarget has already chosen who is acted
// on, while policyTarget chooses whose stat a Multiply reads. A stat of 50 with value 1.2 gives
// 60, and an area multiplier of 0.5 makes it 30.
void ProjectileEffect::ApplySingleTargetEffect(const PolicyData& record, AttackContext& context, float multiplier) {
    Character* target = context.target.Get();
    if (!target) return;
    Character* owner = context.owner.Get();
    float amount = 0;
    switch (record.operation) {
        case Operation::FixedValue: amount = record.value; break;
        case Operation::Multiply: {
            Character* reference = nullptr;
            switch (record.policyTarget) {
                case PolicyTarget::Target: reference = target; break;
                case PolicyTarget::Owner: reference = owner; break;
                default: throw std::out_of_range("policyTarget");
            }
            if (!reference) {
                // The owner has gone (a projectile outliving its thrower): only the carried damage
                // is still known.
                amount = record.referenceStats == ReferenceStatType::Damage ? context.damage * record.value : 0;
            } else {
                amount = GetReferenceStatValue(*reference, context.damage, record.referenceStats) * record.value;
            }
            break;
        }
        default: throw std::out_of_range("operation");
    }
    // Falloff is applied before any critical multiplier, and it scales buffs as well as damage.
    amount *= multiplier;

    switch (record.policyType) {
        case PolicyType::Buff:
            // The computed amount is added to the stat, so even a Multiply policy ends as a flat
            // bonus: 10 percent of a defence of 40 is added as 4.
            target->buff->AddBuff(Characters::Controller::Buff::DefaultID, record.modifierStatsName, amount,
                                  record.duration, Characters::Common::ModifierOperation::Add);
            return;
        case PolicyType::Damage: {
            AttackInfo info;
            info.Attacker = Engine::Handle<Character>(owner);
            if (!record.isDisableCrit) {
                float unused = 0;
                if (target->stats->GetCriticalDamage(unused)) {
                    amount *= target->stats->CritMult();
                    info.IsCrit = true;
                }
            }
            info.Damage = amount;
            info.IsRealDamage = record.isRealDamage;
            info.IsSecondaryDamage = record.isSecondaryDamage;
            // Secondary damage raises no attack-end event, which keeps follow-up hits from
            // counting as attacks of their own. An owner that has gone has nobody to notify.
            if (!record.isSecondaryDamage && !_triggeredAttackHitEvent && owner && owner->eventManager) {
                // Set before the event goes out, because a listener may cause more damage through
                // this same instance and would otherwise raise the event again.
                _triggeredAttackHitEvent = true;
                _attackEndTargets.assign(1, target);
                // The notice goes out before the damage is received, so listeners still see the
                // target as it was before this hit. The amount already includes falloff and the
                // critical multiplier.
                owner->eventManager->NotifyOnAttackEnd(_attackEndTargets, amount);
            }
            target->combat->ReceiveDamage(info);
            return;
        }
    }
    throw std::out_of_range("policyType");
}

float ProjectileEffect::FalloffMultiplier(float distance, float radius) {
    // A circle without size has no distance to fall off over.
    if (!(radius > 0)) return 1;
    // Full strength at the centre, falling in a straight line to one half at half the radius, then
    // level. With radius 4, a distance of 1 gives 0.75, and distances of 2, 3 and 4 all give 0.5.
    return std::clamp((radius - std::min(distance, radius * 0.5f)) / radius, 0.0f, 1.0f);
}

// Sensors are included so that colliders which only detect overlap count as well. An owner that is
// neither ally nor enemy gets an empty mask, which ApplyAreaEffect takes as nobody around to hit.
Engine::HitFilter ProjectileEffect::GetContactFilter(const PolicyData& record, const Character* owner) const {
    Engine::HitFilter filter;
    filter.includeSensors = true;
    if (record.isDamageOwner) filter.mask = Commons::Tools::LayerFilter::AllDamageOwnerMask();
    else if (Character::TypeOf(owner) == CharacterType::Ally) filter.mask = Commons::Tools::LayerFilter::AllyHitMask();
    else if (Character::TypeOf(owner) == CharacterType::Enemy) filter.mask = Commons::Tools::LayerFilter::EnemyHitMask();
    else filter.mask = 0;
    return filter;
}

void ProjectileEffect::ApplyAreaEffect(const PolicyData& record, AttackContext& context) {
    Character* centre = context.target.Get();
    if (!centre) return;
    const float hitDamage = context.damage;
    // The centre is hit first and at full strength, even with falloff or an empty filter.
    ApplySingleTargetEffect(record, context, 1);

    const Vec2 centrePos = centre->position2D();
    const float r = record.effectRadius;
    const Engine::HitFilter filter = GetContactFilter(record, context.owner.Get());
    if (filter.mask == 0) return;
    auto& found = *_areaHitResults;
    // The query can fill no more than AreaBufferSize entries. That limit counts colliders, not
    // characters, so in a dense crowd characters with several colliders use it up sooner.
    const size_t count = Engine::Physics::InCircle(centrePos, r, filter, std::span<Engine::Collider*>(found));
    // A character has several colliders (its body, its click box): each one is acted on once, and
    // the centre, already handled, not again.
    auto& handled = *_areaHandled;
    size_t handledCount = 0;
    handled[handledCount++] = centre;
    for (size_t i = 0; i < count; ++i) {
        Engine::Collider* collider = found[i];
        // The collider may sit on a child node, so the character is looked for up the hierarchy.
        Character* c = collider ? collider->GetNode().FindAbove<Character>() : nullptr;
        if (!IsActable(c)) continue;
        if (std::find(handled.begin(), handled.begin() + static_cast<std::ptrdiff_t>(handledCount), c) !=
            handled.begin() + static_cast<std::ptrdiff_t>(handledCount))
            continue;
        // The list has as many slots as the query, and the centre takes one. It can fill up only
        // when at most one collider remains, so a character left unrecorded for lack of room has
        // no later collider that could hit it twice.
        if (handledCount < handled.size()) handled[handledCount++] = c;
        const float multiplier = record.hasFalloff ? FalloffMultiplier((c->position2D() - centrePos).Length(), r) : 1;
        // Each neighbour gets its own copy with its own epoch, so the caller's context keeps
        // pointing at the centre.
        AttackContext around = context;
        around.target = Engine::Handle<Character>(c);
        around.targetEpoch = c->GetNode().LifeEpoch();
        around.damage = hitDamage;
        ApplySingleTargetEffect(record, around, multiplier);
    }
}

// ---- flight -------------------------------------------------------------------------------------

void ProjectileEffect::CreateProjectile(const Engine::Sprite* sprite, const ProjectileData& d,
                                        const AttackContext& context, float delay, float curveIntensity) {
    // The driver both supplies the context and advances it, so without one the launch is given up
    // before anything is made or any policy runs.
    ProjectileMoveAnimator* driver = ProjectileMoveAnimator::Instance();
    if (!driver) {
        Log::Error("没有投射物驱动器，投射物无法发射");
        return;
    }
    // The launch point is measured from the anchor's feet, whatever body part the entry aims to
    // hit.
    const Vec2 launch = GetPosition(context, d.startPoint, d.startPointRelative, BodyParts::Foot);
    ProjectileContext* pc = driver->NewContext();
    // A raw pointer into the effect's projectile list. The shared pointer stored next keeps the
    // effect, and with it the list, alive for the flight, even if the effect is removed from its
    // character meanwhile.
    pc->data = &d;
    pc->effect = shared_from_this();
    pc->attackContext = context;
    pc->sprite = sprite;
    pc->startPosition = pc->currentPosition = launch;
    const Character* target = context.target.Get();
    // Only a first guess at the end point: each frame of the flight moves it towards the authored
    // one. With no target the projectile ends where it starts.
    pc->endPosition = target ? target->ChestPosition() : launch;
    pc->groundY = target ? target->position2D().y : launch.y;
    pc->timer = 0;
    // The jitter must not stop a slow projectile or send it backwards: a speed of 0 never arrives.
    pc->speed = std::max(d.speed + Engine::Random::Float(-2, 2), MinProjectileSpeed);
    pc->delay = delay;
    pc->curveIntensity = curveIntensity;
    if (HasMovementProjectile()) PlaySounds(projectileMovingSounds);
    driver->Register(pc, &ProjectileEffect::Drive);
}

// Static, so it can be handed to the driver as a plain function; the context itself carries the
// effect to call.
void ProjectileEffect::Drive(ProjectileContext& context) {
    if (ProjectileEffect* e = context.effect.get()) e->HandleProjectileMovement(context);
}

// Runs one frame of a flight: wait out the delay, spawn the picture on the first frame after it,
// follow the target, compute the step, then either land or move the picture. After the context is
// removed from the driver it must not be read again, so both ending branches copy what they need
// first.
void ProjectileEffect::HandleProjectileMovement(ProjectileContext& ctx) {
    const ProjectileData& d = *ctx.data;
    const float dt = Engine::Time::Dt();
    ctx.timer += dt;
    if (ctx.timer < ctx.delay) {
        // A target that dies or is recycled while the projectile waits for its launch is lost.
        if (!IsSameLife(ctx.attackContext)) ctx.isLoseTarget = true;
        return;
    }

    Items::Projectiles::Projectile* projectile = ctx.instance.Get();
    if (!projectile) {
        // The timer now counts flight time only. With a timer of 0.035 and a delay of 0.02, the
        // flight is already 0.015 s old. The delay must then become 0, or the next frame would
        // compare flight time with it and wait again.
        ctx.timer -= ctx.delay;
        ctx.delay = 0;
        auto* pools = Commons::Tools::PoolManager::Instance();
        ProjectileMoveAnimator* driver = ProjectileMoveAnimator::Instance();
        Items::Projectiles::Projectile* templ = driver ? driver->projectileBase.Get() : nullptr;
        // Kept between calls so that building the name can reuse its storage.
        static std::string objectName;
        objectName.assign("Projectile_");
        if (ctx.sprite) objectName.append(ctx.sprite->name);
        static const std::string poolKey = Items::Projectiles::Projectile::PoolKey;
        projectile = pools ? pools->Spawn(templ, Commons::Tools::PoolType::Projectile, ctx.startPosition, objectName, poolKey)
                           : nullptr;
        if (!projectile) {
            // Nothing to fly: the hit still lands, at once, so no policy is lost.
            Log::Error("投射物无法从对象池生成");
            AttackContext hit = ctx.attackContext;
            // Holds the effect past the removal: the context may have been its last owner, and `d`
            // lies in the effect's own list.
            std::shared_ptr<ProjectileEffect> keep = ctx.effect;
            if (driver) driver->Remove(&ctx);
            if (d.applyPolicyMoment == StatsPolicyMomentType::OnHit) keep->HandleHitTarget(hit);
            return;
        }
        ctx.instance = Engine::Handle<Items::Projectiles::Projectile>(projectile);
        projectile->GetNode().SetPosition({ctx.startPosition.x, ctx.startPosition.y, 0});
        // A pooled projectile still shows its last user's picture, so sprite, angle, scale and
        // position are all set afresh.
        if (Engine::SpriteDrawable* image = projectile->spriteRenderer.Get()) {
            Engine::Node& imageNode = image->GetNode();
            imageNode.SetLocalRotation(d.rotation);
            image->SetSprite(ctx.sprite);
            imageNode.SetLocalScale({d.scale, d.scale, 1});
            imageNode.SetPosition({ctx.startPosition.x, ctx.startPosition.y, 0});
        }
        if (Engine::Node* shadow = projectile->shadow.Get()) shadow->Activate(d.hasShadow);
    }

    // Follow the target while it lives; a dead, pooled or recycled target freezes the end point.
    if (!ctx.isLoseTarget) {
        const Character* target = ctx.attackContext.target.Get();
        const bool sameLife = IsSameLife(ctx.attackContext);
        if (!sameLife) ctx.isLoseTarget = true;
        // Looser than sameLife: a target that has just died still counts, so its last position is
        // taken once more this frame. From the next frame isLoseTarget skips the block and the end
        // point stays put.
        const bool samePerson = target && target->GetNode().LifeEpoch() == ctx.attackContext.targetEpoch;
        if (samePerson) {
            const Vec2 aim = GetPosition(ctx.attackContext, d.endPoint, d.endPointRelative, d.hitBodyPart);
            // Eases towards the aim instead of jumping. At 60 frames a second a third of the gap
            // closes per frame; the clamp makes any frame of 0.05 s or longer arrive exactly
            // instead of overshooting.
            ctx.endPosition = ctx.endPosition + (aim - ctx.endPosition) * std::clamp(dt * 20, 0.0f, 1.0f);
            ctx.groundY = target->position2D().y;
        }
    }

    MoveStep step{};
    switch (d.motionPath) {
        case MotionPath::Line: step = LineMovement(ctx); break;
        case MotionPath::TrackingParabola: step = TrackingParabolaMovement(ctx); break;
        case MotionPath::TrackingCurve: step = TrackingCurveMovement(ctx); break;
        default: throw std::out_of_range("motionPath");
    }

    // Slightly under 1, so rounding cannot keep a projectile in the air; the last hundredth of the
    // path is not drawn.
    if (step.progress >= 0.99f) {
        const bool lost = ctx.isLoseTarget;
        AttackContext hit = ctx.attackContext;
        std::shared_ptr<ProjectileEffect> keep = ctx.effect;  // the context goes back to the driver
        // Removed before the policies run, so whatever they set off no longer finds this flight in
        // progress.
        RemoveProjectile(ctx);
        if (!lost && IsSameLife(hit))
            Character::OnAction.Raise(hit.owner.Get(), Characters::Common::CharacterAction::ProjectileHit, hit.target.Get(), 0);
        if (!lost && !d.endParticleDatas.empty()) keep->SpawnParticles(hit, d.endPoint, d.endParticleDatas);
        // Runs for a lost target too: HandleHitTarget then passes over policies on the target, but
        // those on the owner can still apply.
        if (d.applyPolicyMoment == StatsPolicyMomentType::OnHit) keep->HandleHitTarget(hit);
        return;
    }

    ctx.currentPosition = step.position;
    Engine::SpriteDrawable* image = projectile->spriteRenderer.Get();
    if (image) {
        Engine::Node& imageNode = image->GetNode();
        if (d.hasSpin) {
            imageNode.SetPosition({step.position.x, step.position.y, 0});
            // Duration times progress is the time flown, so the picture turns 540 degrees a
            // second. Halfway through a 1 s flight it stands at rotation - 270.
            imageNode.SetRotation(d.rotation - 540 * step.duration * step.progress);
        } else if (d.lookAtTarget) {
            // The direction comes from the picture's last position to the new one, so it must be
            // read before the picture is moved. A frame without movement gives a zero vector, and
            // atan2 then yields angle 0.
            Vec2 dir = step.position - imageNode.Position().xy();
            const float len = dir.Length();
            dir = len > 0.00001f ? dir / len : Vec2{};
            float angle = std::atan2(dir.y, dir.x) * 57.29578f;
            // The authored rotation corrects for how the picture is drawn; its sign flips with
            // randomParam, which on a curved path also picks the side of the bend.
            angle += ctx.randomParam > 0 ? -d.rotation : d.rotation;
            imageNode.SetPosition({step.position.x, step.position.y, 0});
            imageNode.SetRotation(angle);
        } else {
            imageNode.SetPosition({step.position.x, step.position.y, 0});
        }
    }
    // The shadow follows the projectile across but stays at the target's ground height, so the gap
    // between them shows how high the projectile flies.
    if (d.hasShadow)
        if (Engine::Node* shadow = projectile->shadow.Get()) shadow->SetPosition({step.position.x, ctx.groundY, 0});
}

void ProjectileEffect::RemoveProjectile(ProjectileContext& ctx) {
    Items::Projectiles::Projectile* projectile = ctx.instance.Get();
    if (!projectile) {
        Log::Error("ProjectileContext is null");
        return;
    }
    // Flight moved the children in world space, so they are put back onto the root before pooling;
    // the next user would otherwise inherit the offsets and angles.
    projectile->GetNode().SetLocalRotation(0);
    if (Engine::SpriteDrawable* image = projectile->spriteRenderer.Get()) {
        image->GetNode().SetLocalPosition({0, 0, 0});
        image->GetNode().SetLocalRotation(0);
    }
    if (Engine::Node* shadow = projectile->shadow.Get()) shadow->SetLocalPosition({0, 0, 0});
    if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(projectile);
    else projectile->GetNode().Activate(false);
    // Last, because the driver takes the context back here and `ctx` may not be used afterwards.
    if (ProjectileMoveAnimator* driver = ProjectileMoveAnimator::Instance()) driver->Remove(&ctx);
}

// The end point moves during the flight, so duration and position are worked out anew each frame.
// Time depends on the horizontal distance alone: 6 across at speed 12 takes 0.5 s whatever the
// height. With no horizontal distance the projectile counts as arrived.
ProjectileEffect::MoveStep ProjectileEffect::LineMovement(ProjectileContext& ctx) {
    const float dx = ctx.endPosition.x - ctx.startPosition.x;
    const float duration = dx / ctx.speed;
    const float progress = duration > 0 ? std::clamp(ctx.timer / duration, 0.0f, 1.0f) : 1.0f;
    return {ctx.startPosition + (ctx.endPosition - ctx.startPosition) * progress, duration, progress};
}

// Height follows y = b * t - 4 * t * t, with b chosen so that y equals dy at time T. The speed is
// horizontal and must be above 0. For dx = 8, dy = 0 and v = 8, T is 1 and b is 4, which peaks 1
// above the launch.
ProjectileEffect::MoveStep ProjectileEffect::TrackingParabolaMovement(ProjectileContext& ctx) {
    const float dx = ctx.endPosition.x - ctx.startPosition.x;
    const float dy = ctx.endPosition.y - ctx.startPosition.y;
    float v = ctx.speed;
    float T = std::abs(dx) / v;
    // A target straight above or below gives T = 0; returning here avoids dividing by it and
    // counts as a landing.
    if (!(T > 0)) return {ctx.startPosition, 0, 1};
    float b = (dy + 4 * T * T) / T;
    // Too flat an arc does not read as a throw: re-solve for an apex exactly 1 above the launch.
    if (ctx.startPosition.y + b * b * 0.0625f < ctx.startPosition.y + 1) {
        // Rising to 1 takes 0.5 s and falling from there to dy takes sqrt((1 - dy) / 4), so dy = 0
        // gives T = 1. The root stays real: the arc passes through dy, so a peak below 1 means dy
        // is below 1 too. Speed is then refitted to cover dx in the new time.
        T = std::sqrt((1 - dy) * 2 * 0.125f) + 0.5f;
        v = std::abs(dx) / T;
        b = (dy + 4 * T * T) / T;
    }
    // Stops at T, so a long frame cannot carry the projectile down past its end point.
    const float t = std::min(ctx.timer, T);
    const Vec2 pos{ctx.startPosition.x + (dx >= 0 ? v : -v) * t, ctx.startPosition.y + b * t - 4 * t * t};
    return {pos, T, T > 0 ? t / T : 1.0f};
}

ProjectileEffect::MoveStep ProjectileEffect::TrackingCurveMovement(ProjectileContext& ctx) {
    const ProjectileData& d = *ctx.data;
    const Vec2 delta = ctx.endPosition - ctx.startPosition;
    const float len = delta.Length();
    const Vec2 dir = len > 0.00001f ? delta / len : Vec2{};
    // A randomParam of 0 means the curve has not been drawn yet. The random bend and speed are
    // then kept for the flight, since new ones each frame would make it shake.
    if (ctx.randomParam == 0) {
        ctx.randomParam = Engine::Random::Float(-d.maxAngleVariation, d.maxAngleVariation);
        ctx.speedVariation = Engine::Random::Float(0.8f, 1.2f);
        const float side = ctx.randomParam < 0 ? -1.0f : 1.0f;
        // The control point lies off the middle of the path, to the side given by the sign of
        // randomParam. It stays fixed while the end point follows the target.
        ctx.curveControlPoint = ctx.startPosition + delta * 0.5f + Vec2{-dir.y, dir.x} * (side * ctx.curveIntensity);
    }
    const float duration = len / (ctx.speed * ctx.speedVariation);
    const float p = duration > 0 ? std::clamp(ctx.timer / duration, 0.0f, 1.0f) : 1.0f;
    const float q = 1 - p;
    // A quadratic Bezier curve. At p = 0.5 the weights are 0.25, 0.5 and 0.25, so an offset of 2
    // at the control point bends the path by 1.
    const Vec2 pos = ctx.startPosition * (q * q) + ctx.curveControlPoint * (2 * p * q) + ctx.endPosition * (p * p);
    return {pos, duration, p};
}

}  // namespace Items::SkillEffects

// ---- data ---------------------------------------------------------------------------------------

namespace Items::SkillEffects {

// Fills `out` over its present values: most absent fields keep what is there, but absent sounds
// become null. A value that is not an object is reported and changes nothing.
void ProjectileEffect::FromJson(const Engine::JsonField& j, ProjectileEffect& out) {
    if (!j.IsObject()) {
        j.Error("expected a skill effect object");
        return;
    }
    out.effectId = j["effectId"].String(out.effectId);
    const Engine::JsonField moment = j["effectEventMoment"];
    // The moment may be written as a name or as a number from 0 to 2. An unknown name is reported
    // and the old moment stays.
    if (moment.Exists() && moment.Raw()->is_string()) {
        const std::string m = moment.String();
        if (m == "OnAttackStart") out.effectEventMoment = EffectEventMoment::OnAttackStart;
        else if (m == "OnAttackEnd") out.effectEventMoment = EffectEventMoment::OnAttackEnd;
        else if (m == "OnReceiveDamage") out.effectEventMoment = EffectEventMoment::OnReceiveDamage;
        else moment.Error("'" + m + "' is not a member");
    } else {
        out.effectEventMoment = moment.Enum(out.effectEventMoment, 0, 2);
    }
    out.onlySingleTarget = j["onlySingleTarget"].Bool(out.onlySingleTarget);
    auto ranged = [](const Engine::JsonField& f, float def, float lo, float hi) {
        const float v = f.Float(def);
        // A number out of range is replaced by the default, not clamped: a projectileProbability
        // of 0 lies below 0.01, so the previous chance stays.
        return f.Exists() && f.CheckRange(v, lo, hi) ? v : def;
    };
    out.projectileProbability = ranged(j["projectileProbability"], out.projectileProbability, 0.01f, 1);
    out.projectileProbabilityIncrease = ranged(j["projectileProbabilityIncrease"], out.projectileProbabilityIncrease, 0, 0.1f);
    if (j["projectileDatas"].Exists()) {
        // A new list is built and swapped in, so clones sharing the old one are unaffected. A
        // field that is present but empty gives an empty list, not the default entry.
        auto list = std::make_shared<std::vector<ProjectileData>>();
        const Engine::JsonField f = j["projectileDatas"];
        for (size_t i = 0; i < f.Size(); ++i) {
            ProjectileData d;
            ProjectileData::FromJson(f[i], d);
            list->push_back(std::move(d));
        }
        out.projectileDatas = std::move(list);
    }
    if (j["policyDatas"].Exists()) {
        auto list = std::make_shared<std::vector<PolicyData>>();
        const Engine::JsonField f = j["policyDatas"];
        for (size_t i = 0; i < f.Size(); ++i) {
            PolicyData d;
            PolicyData::FromJson(f[i], d);
            list->push_back(std::move(d));
        }
        out.policyDatas = std::move(list);
    }
    auto sounds = [](const Engine::JsonField& f) -> std::shared_ptr<const Commons::Sounds::SoundGroup> {
        if (!f.Exists()) return nullptr;
        auto g = std::make_shared<Commons::Sounds::SoundGroup>();
        Commons::Sounds::SoundGroup::FromJson(f, *g);
        return g;
    };
    out.projectileStartSounds = sounds(j["projectileStartSounds"]);
    out.projectileMovingSounds = sounds(j["projectileMovingSounds"]);
    out.projectileEndSounds = sounds(j["projectileEndSounds"]);
    out._currentProjectileProbability = out.projectileProbability;
    // Must follow the swap of policyDatas: the active entries point into the old list, which may
    // be gone by now.
    out.InitializePolicies();
}

// Returns an effect even when the data is wrong; such fields keep their defaults and the errors go
// through the JSON field.
std::shared_ptr<ProjectileEffect> ProjectileEffect::Load(const Engine::JsonField& j) {
    auto e = std::make_shared<ProjectileEffect>();
    FromJson(j, *e);
    return e;
}

}  // namespace Items::SkillEffects
