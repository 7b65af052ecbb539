/*
 * Runs an ally that turns into an eagle, grabs an opponent, carries it off and drops it for
 * damage. The states go Move, Idle, Prepare, Action, GoBack and then Idle or Move again. Only the
 * skeleton node flies, through three tweens in turn: to the target's head, away with the target,
 * and back to the stored start position. _attackTarget and _holding link these stages, and an
 * interruption must go through StopTweens so that a held target is let down.
 */
#include "Characters/Allies/Raptor_A1.h"

#include <algorithm>
#include <cmath>

#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/Sounds/SoundManager.h"
#include "Items/Cards/ResistanceType.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "physics/Layers.h"
#include "time/Time.h"

namespace Characters::Allies {

using namespace Characters::Controller;

namespace {
void PlayGroup(const std::string& groupId) {
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(groupId, true);
}
float Distance(Engine::Vec3 a, Engine::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// A character without a shadow is left as it is.
void LockShadow(Common::Character& c, bool locked) {
    if (CharShadowFitter* s = c.shadow.Get()) s->LockedY(locked);
}
// A target that is still on the board in this life: a removed or transformed one has no cell.
bool OnBoard(const Common::Character* c) { return c && !c->IsInPool() && c->currentCell.Get(); }
}  // namespace

float Raptor_A1::GetFlyDuration(Engine::Vec3 a, Engine::Vec3 b) { return GetFlyDuration(Distance(a, b)); }
float Raptor_A1::GetFlyDuration(float distance) {
    // Constant speed with a floor: negative distances count as 0, and very short flights still
    // take 0.2 seconds.
    return std::max(std::max(distance, 0.0f) / EagleFlySpeed, 0.2f);
}

// Filters the handle on every read, so a target that went back to the pool or lost its cell reads
// as null. A dead one still on the board is returned; TryGetValidTarget rules that out.
Common::Character* Raptor_A1::AttackTarget() const {
    Common::Character* c = _attackTarget.Get();
    return OnBoard(c) ? c : nullptr;
}

void Raptor_A1::OnSpawn() {
    _isAttacked = false;
    _attackTarget = {};
    _holding = false;
    animator->SetAnimState(AnimState::Move);
    animator->SetSkeletonEvent("audio_mario_grow", [this] { PlayGroup(shapeshiftSound); });
}

void Raptor_A1::OnStatsInitialized() {
    // Starts at 80% of the attack interval. With an attack speed of 0.5 the interval is 2 seconds
    // and the timer starts at 1.6, so the first strike needs a little over 0.4 seconds in Idle.
    // The floor of 1e-4 prevents a division by zero.
    _timer = 0.8f / std::max(stats->AttSpeed(), 1e-4f);
    _row = Row();
}

void Raptor_A1::OnDeath() { StopTweens(); }

void Raptor_A1::OnReturn() {
    Ally::OnReturn();
    // Has to run before _attackTarget is cleared, because letting go of a held target reads it.
    StopTweens();
    animator->RemoveSkeletonEvent("audio_mario_grow");
    _attackTarget = {};
}

void Raptor_A1::StopTweens() {
    _movementTweener.Kill();
    _followTweener.Kill();
    _returnTweener.Kill();
    // The tweens are dead by now, so no step can pull the target back up while it falls. An
    // interrupted carry does no damage.
    if (_holding) ReleaseHeldTarget(false);
}

void Raptor_A1::ReleaseHeldTarget(bool withDamage) {
    // Cleared first, so one grab is released only once, even if StopTweens runs again.
    _holding = false;
    Common::Character* target = AttackTarget();
    if (!target) return;
    // It falls straight down: its own x, and the height of its row's cells.
    const Engine::Vec2 ground{target->position2D().x, UI::CellManager::GetCellPosition(target->Row(), 0).y};
    NotifyAction(Common::CharacterAction::Dropped, target, withDamage ? 1 : 0);
    Engine::Handle<Common::Character> who(target);
    // The attack data is taken at release and travels with the fall. The landing callback holds
    // the target's handle and not this character, so the damage arrives even if the eagle has died
    // by then.
    Common::AttackInfo hit = withDamage ? stats->AttackData() : Common::AttackInfo{};
    Common::CharacterHelper::FallCharacter(*target, ground, [who, hit, withDamage] {
        Common::Character* t = who.Get();
        // A target that left the board during the fall gets neither the damage nor the other
        // changes.
        if (!OnBoard(t)) return;
        LockShadow(*t, false);
        t->animator->Restrained(false);
        if (withDamage) t->combat->ReceiveDamage(hit);
    });
}

void Raptor_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        // Sent home in the middle of an attack: the eagle lands where it is and walks.
        if (_movementTweener.IsLive() || _followTweener.IsLive() || _returnTweener.IsLive()) {
            StopTweens();
            animator->SetSkeletonScaleX(animator->IsReturnToSpawnPoint() ? -1.0f : 1.0f);
            // Puts the figure back on its root, which stayed behind during the flight.
            if (Engine::Node* figure = SkeletonNode()) figure->SetLocalPosition({0, 0, 0});
            LockShadow(*this, false);
        }
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_run, AnimCount::Loop);
    }
    // On the way back to the spawn point neither enemies nor its cell stop it.
    if (animator->IsReturnToSpawnPoint()) return;
    if (isEnemyInBlockedRange() || animator->isReached()) {
        animator->MoveStop();
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Idle);
    }
}

void Raptor_A1::TransitionToIdle() {
    const float interval = 1.0f / std::max(stats->AttSpeed(), 1e-4f);
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(DefaultAnimName::default_idle, AnimCount::Loop);
        // Starting at the 3 second limit lets the first waiting tick trigger the voice check;
        // later ones follow at gaps of just over 3 seconds.
        _triggeredIdleSoundTimer = 3;
    }
    if (isEnemyInAttackRange()) {
        // The timer advances only in this state, at the end of each tick, and must exceed the
        // interval, not just equal it.
        if (_timer > interval) {
            _timer = 0;
            animator->SetAnimState(AnimState::Prepare);
        } else {
            animator->PlayAnimation(Anim::eagle_idle_curse, AnimCount::Loop);
            _triggeredIdleSoundTimer += Engine::Time::Dt();
            if (_triggeredIdleSoundTimer > 3) {
                _triggeredIdleSoundTimer = 0;
                voice->TriggerIdleSoundCheck();
            }
        }
    } else if (isEnemyInBlockedRange() || animator->isReached()) {
        animator->PlayAnimation(DefaultAnimName::default_idle, AnimCount::Loop);
    } else {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    }
    _timer += Engine::Time::Dt();
}

void Raptor_A1::TransitionToPrepare() {
    if (!animator->ConsumeStateChange()) return;
    // The world position before take-off, which the return flight of GoBack aims for.
    if (Engine::Node* figure = SkeletonNode()) _originalPosition = figure->Position();
    animator->PlayAnimation(Anim::eagle_shapeshift, AnimCount::Once, [this] {
        if (isDeath() || animator->animState() != AnimState::Prepare) return;
        // Whatever held it in place may be gone when the clip ends; short of its cell and
        // unblocked, it walks on instead of attacking.
        if (isEnemyInBlockedRange() || animator->isReached()) {
            animator->SetAnimState(AnimState::Action);
        } else {
            LeaveCellCenter();
            animator->SetAnimState(AnimState::Move);
        }
    });
}

void Raptor_A1::TransitionToAction() {
    if (!animator->ConsumeStateChange()) return;
    animator->PlayAnimation(Anim::eagle_fly, AnimCount::Loop);
    Common::Character* target = combat->GetNearestTargetInAttackRange();
    _attackTarget = target ? Engine::Handle<Common::Character>(target) : Engine::Handle<Common::Character>();
    if (target) {
        _struck.assign(1, target);
        eventManager->NotifyOnAttackStart(_struck, stats->AttackFloating());
        // The shadow is locked and the eagle made unselectable for the whole flight; the end of
        // the landing clip in TransitionToGoBack undoes both.
        LockShadow(*this, true);
        Selectable(false);
        if (StartMoveTween()) return;
    }
    // StartMoveTween may already have switched to GoBack for want of a target. The check catches
    // the other failures, such as a missing node, which leave the state at Action.
    if (animator->animState() == AnimState::Action) EnterGoBack();
}

void Raptor_A1::EnterGoBack() {
    animator->SetAnimState(AnimState::GoBack);
    // Fills the timer to exactly one interval, so the eagle can strike again almost at once. At an
    // attack speed of 0.5 it holds 2, which fails the first "> 2" test in Idle and passes after
    // one tick's time is added.
    _timer = 1.0f / std::max(stats->AttSpeed(), 1e-4f);
}

// Has side effects: a dead or lost target is replaced by the nearest one in range, and if there is
// none the state becomes GoBack. Callers must stop when it returns false.
bool Raptor_A1::TryGetValidTarget() {
    if (Common::Character* t = AttackTarget(); t && !t->isDeath()) return true;
    if (Common::Character* next = combat->GetNearestTargetInAttackRange()) {
        _attackTarget = Engine::Handle<Common::Character>(next);
        return true;
    }
    _attackTarget = {};
    EnterGoBack();
    return false;
}

bool Raptor_A1::StartMoveTween() {
    if (!TryGetValidTarget()) return false;
    Engine::Node* figure = SkeletonNode();
    Engine::Node* head = AttackTarget()->headFollower();
    if (!figure || !head) return false;
    PlayGroup(eagleFlySound);
    const Engine::Vec3 end = head->Position();
    _movementTweener.Kill();
    _lastUpdateTimestamp = Engine::Time::Now();
    _movementTweener = Engine::Tweens::Animate(Engine::Tweens::Position(figure), end, GetFlyDuration(end, figure->Position()))
                           .Ease(Engine::Ease::Linear)
                           .Owner(figure)
                           .OnStep([this] { OnMoveUpdate(); })
                           .OnDone([this] { StartFollowTween(); });
    return true;
}

void Raptor_A1::OnMoveUpdate() {
    // Called on every tween step, but the course is corrected only once per UpdateInterval.
    if (Engine::Time::Now() - _lastUpdateTimestamp < UpdateInterval) return;
    _lastUpdateTimestamp = Engine::Time::Now();
    if (!TryGetValidTarget()) {
        // TryGetValidTarget has already chosen GoBack, so only the flight is left to stop.
        _movementTweener.Kill();
        return;
    }
    Engine::Node* figure = SkeletonNode();
    Engine::Node* head = AttackTarget()->headFollower();
    if (!figure || !head) return;
    const float d = Distance(figure->Position(), head->Position());
    // Close enough to grab: the next stage starts here without waiting for the flight to finish.
    if (d < 0.1f) {
        _movementTweener.Kill();
        StartFollowTween();
    } else {
        // The target moves, so the time is worked out anew from the distance left, which keeps the
        // speed steady down to the 0.2 second floor.
        _movementTweener.Retarget(head->Position(), GetFlyDuration(d));
    }
}

void Raptor_A1::StartFollowTween() {
    if (animator->animState() != AnimState::Action) return;
    if (!TryGetValidTarget()) return;
    Common::Character* target = AttackTarget();
    Engine::Node* figure = SkeletonNode();
    if (!figure) return;
    // Must be tested before the eagle restrains the target itself, or it would take its own hold
    // for someone else's.
    if (target->animator->animState() == AnimState::Restrained) {
        // Someone else holds it: strike at once and fly back.
        target->combat->ReceiveDamage(stats->AttackData());
        EnterGoBack();
        return;
    }
    LockShadow(*target, true);
    target->animator->Restrained(true);
    _holding = true;
    NotifyAction(Common::CharacterAction::Carried, target);
    _struck.assign(1, target);  // kept between attacks: the list's room stays
    // The attack-end event goes out at the grab; the damage follows only when the dropped target
    // lands.
    eventManager->NotifyOnAttackEnd(_struck, stats->AttackFloating());
    // Share of the carry left after knockback resistance: none gives 1, 0.25 gives 0.75, and full
    // resistance gives 0.
    const float k = 1 - std::clamp(target->stats->TryGetResistance(Items::Cards::ResistanceType::Knockback), 0.0f, 1.0f);
    const Engine::Vec3 from = figure->Position();
    // The carry stops at the defense line of the eagle's own row, whatever the offset asks for.
    const float x = std::min(from.x + k * MoveOffset.x, Manager::GameManager::GetDefenseLinePositionX(_row));
    // The lift shrinks with k but keeps 0.1: k = 1 rises 2.1, k = 0.5 rises 1.1 and k = 0 just
    // 0.1.
    const Engine::Vec3 destination{x, from.y + 2 * k + 0.1f, 0};
    _followTweener.Kill();
    const float duration = k * GetFlyDuration(destination, from);
    // A flight time is at least 0.2, so this is the k = 0 case of full resistance. The whole carry
    // is done in this call, and the target is dropped with damage straight away.
    if (duration <= 0) {
        figure->SetPosition(destination);
        OnFollowUpdate();
        OnFollowComplete();
        return;
    }
    _followTweener = Engine::Tweens::Animate(Engine::Tweens::Position(figure), destination, duration)
                         .Ease(Engine::Ease::Linear)
                         .Owner(figure)
                         .OnStep([this] { OnFollowUpdate(); })
                         .OnDone([this] { OnFollowComplete(); });
}

void Raptor_A1::OnFollowUpdate() {
    Common::Character* target = AttackTarget();
    Engine::Node* figure = SkeletonNode();
    if (target && figure) {
        // It hangs from the eagle by its head.
        target->HeadPosition(figure->Position());
        return;
    }
    // The target left the board while carried, so there is nobody to let down; clearing the flag
    // keeps later calls from trying.
    _holding = false;
    _followTweener.Kill();
    EnterGoBack();
}

void Raptor_A1::OnFollowComplete() {
    // OnFollowUpdate may have ended the carry already, also when both are called in a row without
    // a tween.
    if (animator->animState() != AnimState::Action) return;
    EnterGoBack();
    if (_holding) ReleaseHeldTarget(true);
}

void Raptor_A1::TransitionToGoBack() {
    if (!animator->ConsumeStateChange()) return;
    _movementTweener.Kill();
    _followTweener.Kill();
    _returnTweener.Kill();
    Engine::Node* figure = SkeletonNode();
    animator->SetSkeletonScaleX(-1);  // faces back
    // Landing has two steps, arrival and then the go-back clip. Each checks again for death and a
    // changed state, since either can happen while the tween or the clip runs.
    auto land = [this] {
        if (isDeath() || animator->animState() != AnimState::GoBack) return;
        animator->SetSkeletonScaleX(1);
        animator->PlayAnimation(Anim::eagle_go_back, AnimCount::Once, [this] {
            if (isDeath() || animator->animState() != AnimState::GoBack) return;
            LockShadow(*this, false);
            Selectable(true);
            if (isEnemyInBlockedRange() || animator->isReached()) {
                animator->SetAnimState(AnimState::Idle);
            } else {
                LeaveCellCenter();
                animator->SetAnimState(AnimState::Move);
            }
        });
    };
    // With no figure to fly, the landing starts at once, so the state still comes to an end.
    if (!figure) {
        land();
        return;
    }
    _returnTweener = Engine::Tweens::Animate(Engine::Tweens::Position(figure), _originalPosition,
                                             GetFlyDuration(figure->Position(), _originalPosition))
                         .Owner(figure)
                         .OnDone(land);
}

// The builder prepares the root with the ally side and the skeleton before the component is added.
void Raptor_A1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.skeletonPath = "skeletons/Raptor_A1";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* raptor = root.Add<Raptor_A1>();
    raptor->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
}

}  // namespace Characters::Allies
