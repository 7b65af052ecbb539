#pragma once
// Game-wide constants shared by several subsystems.
#include <string_view>

#include "routines/Routine.h"

namespace Commons::Tools {

class Const {
public:
    static constexpr bool IsDebug = true;
    static constexpr int CharMaxLevel = 18;
    static constexpr int MaxHandCard = 16;
    static constexpr int MaxRows = 6;
    static constexpr int MaxCols = 12;
    // Cells to the current target below which a character counts as blocked by it.
    static constexpr float CharBlockedRange = 2.5f;

    static constexpr std::string_view SetCharacterOnCellTips = "点击格子使角色进入";
    static constexpr std::string_view RemoveCharacterOnCellTips = "点击格子使角色回家";

    // The shared scaled waits of timed routines: co_await Const::Wait01Sec();
    static auto Wait01Sec() { return Engine::Seconds(0.1); }
    static auto Wait02Sec() { return Engine::Seconds(0.2); }

    // Squared pointer travel in pixels beyond which a press is a map drag, not a click: 2 % of the
    // screen width, measured once at first use (a later resize does not change it).
    static float CancelActionMoveDistanceSqr();
};

}  // namespace Commons::Tools
