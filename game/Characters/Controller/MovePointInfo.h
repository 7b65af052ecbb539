/*
 * Pairs a position on a walk with its role; the default role Null fills ring slots of MovePath not
 * yet written.
 */
#pragma once
#include "Characters/Controller/MovePointName.h"
#include "core/Math.h"

namespace Characters::Controller {

struct MovePointInfo {
    MovePointName pointName = MovePointName::Null;
    Engine::Vec2 position{};

    MovePointInfo() = default;
    MovePointInfo(MovePointName name, Engine::Vec2 pos) : pointName(name), position(pos) {}
};

}  // namespace Characters::Controller
