#pragma once
// What every ally shares: it starts inside the house, walks out of the door, along the walking
// lane just below its row's standing line to its cell and up onto that line; it can step between
// the lane and the line when an opponent stops it on the way; it walks home the same way when the
// player sends it back; and each level-up costs experience by its card price.
#include <functional>

#include "Characters/Common/AllyData.h"
#include "Characters/Common/Character.h"
#include "tween/Tween.h"

namespace Characters::Common {

class Ally : public Character {
public:
    // Authored per template: how far right of its cell's point the ally stands.
    float offsetX = 0;

    CharacterType characterType() const final { return CharacterType::Ally; }
    const AllyData* allyData() const { return _allyData; }

    // A zero position starts the ally at the house's spawn point (what the spawn factory passes).
    void Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position) final;

    // Experience for the next level: level x (card price / 5), in whole numbers.
    int GetUpgradeCost() const;

    // The walk-in: door, lane left of the first column, lane beside the cell, the standing point;
    // only the points still ahead (to the right) of the ally.
    void GenerateMovePath(Controller::MovePath& path) override;
    // The walk home: back down to the lane, to the lane left of the first column, the door and the
    // spawn point inside the house, each only if still ahead (to the left).
    void GenerateReturnToSpawnPointMovePath(Controller::MovePath& path);

    // The lane runs this far from a cell's standing point (left and down).
    static constexpr Engine::Vec2 MoveOffset{-0.4f, -0.15f};
    Engine::Vec2 MoveOffsetOf() const { return _moveOffset; }
    // True while a step between the lane and the standing line is running.
    bool IsStepping() const { return _stepTween.IsPlaying(); }

protected:
    // Down from the standing line to the lane / up from the lane to the standing line.
    void LeaveCellCenter() { EnterOrLevelCellCenter(true, {}); }
    void EnterCellCenter() { EnterOrLevelCellCenter(false, {}); }
    void OnReturn() override;

private:
    friend struct AllyStepAccess;  // tests drive the steps directly

    // An ally that is not on the board yet (still left of the first cell) or has no cell does not
    // step and its completion is not called.
    void EnterOrLevelCellCenter(bool isInCellCenter, std::function<void()> onComplete);

    const AllyData* _allyData = nullptr;
    Engine::Vec2 _moveOffset = MoveOffset;
    Engine::Vec2 _onCellPosOffset{};
    Engine::TweenHandle _stepTween;
};

}  // namespace Characters::Common
