/*
 * Drives an enemy from spawn to death through two states, Move and Action. OnSpawn hooks the
 * handlers and enters Move; the Transition methods then play each state's animation once on entry
 * and test on every call whether to switch or strike. The skeleton's attack event only sets
 * _isAttackEvent, which TransitionToAction turns into a blow. Reaching the path's end kills the
 * enemy through HandleDeath, and EnemyDeath rolls the drops.
 */
#include "Characters/Common/Enemy.h"

#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "random/Random.h"

namespace Characters::Common {

using Controller::AnimCount;
using Controller::AnimState;
using Controller::DefaultAnimName;
using Controller::MovePath;
using Controller::MovePointInfo;
using Controller::MovePointName;
using Core::ToolKits::Log;

void Enemy::Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position) {
    Character::Initialize(data, cell, position);
    _enemyData = dynamic_cast<const EnemyData*>(data);
    Engine::Vec3 at{position, 0};
    // Anything within 0.00001 of the origin counts as no position given, so an enemy can't be
    // placed exactly at (0, 0).
    if (position.SqrLength() < 1e-10f) {
        int row = cell ? cell->row : 0;
        if (!cell) Log::Error("{}: 敌人没有所在的格子，放在第 0 行的出生点", GetNode().Name());
        if (row < 0 || row >= static_cast<int>(EnemySpawnPosList.size())) {
            Log::Error("{}: 行 {} 不在棋盘上，放在第 0 行的出生点", GetNode().Name(), row);
            row = 0;
        }
        at = EnemySpawnPosList[static_cast<size_t>(row)];
    }
    GetNode().SetPosition(at);
}

void Enemy::GenerateMovePath(MovePath& path) {
    path.clear();
    const int r = Row();
    const float w = UI::CellManager::GetCellWidth(r);
    const Engine::Vec2 f = UI::CellManager::GetCellPosition(r, 0);
    const Engine::Vec2 l = UI::CellManager::GetCellPosition(r, UI::CellManager::Cols - 1);
    const Engine::Vec2 door = Manager::GameManager::HouseDoorPosition;
    // From the far end inside the house back towards the right edge; every point still to the
    // left of the enemy goes in front of the path.
    const MovePointInfo candidates[] = {
        {MovePointName::AllySpawn, Manager::GameManager::AllySpawnPosition},
        {MovePointName::Null, {door.x + 0.5f * w, door.y}},
        {MovePointName::OffSetFirstCell, {f.x - 0.5f * w, f.y}},
        {MovePointName::OffSetLastCell, {l.x + 3 * w, l.y}},
    };
    // The candidates must stay sorted by rising x, since the loop stops at the first one not
    // strictly left of the enemy. Pushing to the front reverses them: an enemy standing between
    // the first and last columns gets OffSetFirstCell, then the door point, then AllySpawn.
    const float x = GetNode().Position().x;
    for (const MovePointInfo& c : candidates) {
        if (!(x > c.position.x)) break;
        path.push_front(c);
    }
}

void Enemy::OnSpawn() {
    eventManager->OnDeath.Add(this, &Enemy::EnemyDeath);
    _isAttackEvent = false;
    eventManager->OnMoveComplete.Add(this, &Enemy::OnMoveComplete);
    eventManager->OnReceiveDamage.Add(this, &Enemy::OnReceiveDamageAnim);
    // Handlers on this character's own skeleton die with it and are cleared on return, so they
    // hold the character itself.
    animator->SetSkeletonEvent(Event::attack, [this] { OnSkeletonAttackEvent(); });
    animator->SetAnimState(AnimState::Move);
}

void Enemy::OnReturn() {
    eventManager->OnDeath.Remove(this, &Enemy::EnemyDeath);
    animator->RemoveSkeletonEvent(Event::attack);
}

void Enemy::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_walk, AnimCount::Loop);
    }
    // Tested in the entry call too, so an enemy that starts with an ally in range stops at once.
    if (isEnemyInAttackRange()) {
        animator->MoveStop();
        animator->SetAnimState(AnimState::Action);
    }
}

void Enemy::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        // A blow that was due when the last attack ended is not carried into this one.
        _isAttackEvent = false;
        animator->PlayAnimation(AnimName::default_attack, AnimCount::Loop, [this] { OnAttackAnimComplete(); });
    }
    if (_isAttackEvent) {
        // Cleared before the strike, so one event gives one blow however often this method runs
        // during the animation.
        _isAttackEvent = false;
        combat->AttackNearestTarget(stats->AttackData());
    }
}

void Enemy::OnAttackAnimComplete() {
    // The callback can arrive after the enemy has died or left Action, and must not push it back
    // into Move then. Range is checked only here, so a swing is finished even when its target is
    // gone.
    if (isDeath() || animator->animState() != AnimState::Action) return;
    if (!isEnemyInAttackRange()) animator->SetAnimState(AnimState::Move);
}

void Enemy::OnMoveComplete() {
    HandleDeath(true, true);
    effector->FadeOut(1);
}

void Enemy::EnemyDeath(bool isNaturalDeath) {
    if (!isNaturalDeath) return;
    if (_expProbability.IsTrigger()) {
        // At level 3 the roll of 10 to 14 gains 20, giving 30 to 34. The equipment roll below is
        // separate, so one death can drop both, either or nothing.
        const int exp = Engine::Random::Int(ExpDropMin, ExpDropMaxExclusive) + ExpDropPerLevel * (stats->Level() - 1);
        Log::Info("{} 掉落经验 {}", GetNode().Name(), exp);
        OnExpDropped.Raise(this, exp);
    }
    if (_equipProbability.IsTrigger()) {
        Log::Info("{} 掉落装备", GetNode().Name());
        OnEquipDropped.Raise(this);
    }
}

}  // namespace Characters::Common
