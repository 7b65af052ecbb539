#include "Characters/Common/Ally.h"

#include <cmath>

#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/StatsController.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

namespace Characters::Common {

using Controller::MovePath;
using Controller::MovePointInfo;
using Controller::MovePointName;
using Manager::GameManager;

void Ally::Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position) {
    Character::Initialize(data, cell, position);
    _allyData = dynamic_cast<const AllyData*>(data);
    _onCellPosOffset = {offsetX, 0};
    if (position.SqrLength() < 1e-10f) position = GameManager::AllySpawnPosition;
    GetNode().SetPosition({position, 0});
}

int Ally::GetUpgradeCost() const {
    const int price = _allyData ? _allyData->cardPrice : 0;
    return stats->Level() * (price / 5);
}

void Ally::GenerateMovePath(MovePath& path) {
    path.clear();
    const UI::Cell* c = currentCell.Get();
    if (!c) return;  // no cell: nowhere to walk to
    const int r = c->row;
    const float w = UI::CellManager::GetCellWidth(r);
    const Engine::Vec2 f = UI::CellManager::GetCellPosition(r, 0);
    const Engine::Vec2 o = _onCellPosOffset;
    const Engine::Vec2 m = _moveOffset;
    // From the destination back towards the house; every point still to the right of the ally
    // goes in front of the path.
    const MovePointInfo candidates[] = {
        {MovePointName::OnCell, c->pointPos + o},
        {MovePointName::OffSetOnCell, c->pointPos + m + o},
        {MovePointName::OffSetFirstCell, {f.x + m.x + o.x - 0.5f * w, f.y + m.y + o.y}},
        {MovePointName::HouseDoor, GameManager::HouseDoorPosition},
    };
    const float x = GetNode().Position().x;
    for (const MovePointInfo& p : candidates) {
        if (!(x < p.position.x)) break;
        path.push_front(p);
    }
}

void Ally::GenerateReturnToSpawnPointMovePath(MovePath& path) {
    path.clear();
    const float x = GetNode().Position().x;
    const Engine::Vec2 o = _onCellPosOffset;
    const Engine::Vec2 m = _moveOffset;
    if (const UI::Cell* c = currentCell.Get()) {
        const int r = c->row;
        const float w = UI::CellManager::GetCellWidth(r);
        const Engine::Vec2 f = UI::CellManager::GetCellPosition(r, 0);
        if (animator->isReached()) path.emplace_back(MovePointName::OffSetOnCell, c->pointPos + m + o);
        if (f.x < x) path.emplace_back(MovePointName::OffSetFirstCell, Engine::Vec2{f.x + m.x + o.x - 0.5f * w, f.y + m.y + o.y});
    }
    if (x > GameManager::HouseDoorPosition.x) path.emplace_back(MovePointName::HouseDoor, GameManager::HouseDoorPosition);
    if (x > GameManager::AllySpawnPosition.x) path.emplace_back(MovePointName::AllySpawn, GameManager::AllySpawnPosition);
}

void Ally::EnterOrLevelCellCenter(bool isInCellCenter, std::function<void()> onComplete) {
    const UI::Cell* c = currentCell.Get();
    if (!c) return;  // walking home, or never placed: there is no line to step onto
    Engine::Node& node = GetNode();
    const Engine::Vec3 at = node.Position();
    if (!(at.x > UI::CellManager::GetCellPosition(c->row, 0).x)) return;  // not on the board yet
    // The row's own lines, not the current height: a block and release in the middle of a step
    // must not leave the ally between the two.
    const float standingY = c->pointPos.y + _onCellPosOffset.y;
    const float targetY = isInCellCenter ? standingY + _moveOffset.y : standingY;
    _stepTween.Kill();
    const float speed = stats->MoveSpeed();
    const float distance = std::abs(targetY - at.y);
    if (speed <= 0 || distance <= 0) {
        node.SetPosition({at.x, targetY, at.z});
        if (onComplete) onComplete();
        return;
    }
    _stepTween = Engine::Tweens::Animate(Engine::Tweens::PositionY(&node), targetY, distance / speed).Owner(&node);
    if (onComplete) _stepTween.OnDone(std::move(onComplete));
}

void Ally::OnReturn() { _stepTween.Kill(); }

}  // namespace Characters::Common
