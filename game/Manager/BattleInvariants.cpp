/*
 * Checks the rules of a battle from the cheapest to the most detailed and returns a sentence for
 * the first one broken. Counters come first because they need no pools; then the pool and list
 * sizes, and last a walk over the allies that looks for two on one cell.
 */
#include "Manager/BattleInvariants.h"

#include <fmt/format.h>

#include <array>

#include "Characters/Common/Character.h"
#include "Commons/Tools/PoolManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"

namespace Manager {

std::string BattleInvariants::Check() {
    if (const int bread = UI::Counter::BreadCounterPopup::Count(); bread < 0) return fmt::format("面包为负: {}", bread);
    if (const int exp = UI::Counter::ExpCounterPopup::Count(); exp < 0) return fmt::format("经验为负: {}", exp);
    const auto* pools = Commons::Tools::PoolManager::Instance();
    // No pools means no characters to examine, so the battle passes on its counters alone.
    if (!pools) return {};
    if (const auto [key, waiting] = pools->LargestPool(); waiting > size_t(Commons::Tools::PoolManager::MaxPoolSize))
        return fmt::format("对象池 {} 存了 {} 个对象，超过上限 {}", key, waiting,
                           Commons::Tools::PoolManager::MaxPoolSize);
    if (pools->ActiveAllies().size() > MaxListedAllies)
        return fmt::format("在场友方 {} 个，超过 {}", pools->ActiveAllies().size(), MaxListedAllies);
    if (pools->ActiveEnemies().size() > MaxListedEnemies)
        return fmt::format("在场敌人 {} 个，超过 {}", pools->ActiveEnemies().size(), MaxListedEnemies);
    // One living ally per cell, counted from the allies' side (the cell's own owner field is
    // rewritten by each placement and would hide a second ally standing there).
    std::array<const Characters::Common::Character*, UI::CellManager::Rows * UI::CellManager::Cols> holder{};
    for (const auto& h : pools->ActiveAllies()) {
        const auto* ally = dynamic_cast<const Characters::Common::Character*>(h.Get());
        // Allies that are dying, back in the pool or inactive may still be listed with a cell set;
        // counting them would report a clash when a new ally takes that cell.
        if (!ally || ally->isDeath() || ally->IsInPool() || !ally->GetNode().IsActive()) continue;
        const UI::Cell* cell = ally->currentCell.Get();
        if (!cell) continue;
        // Must come before the lookup below, since row and column are turned into an array index.
        if (cell->row < 0 || cell->row >= UI::CellManager::Rows || cell->col < 0 || cell->col >= UI::CellManager::Cols)
            return fmt::format("友方 {} 站在棋盘外的格子 {} {}", ally->charId, cell->row, cell->col);
        // Row by row: on a board 9 columns wide, row 2 column 3 would be slot 21. It is a
        // reference to the slot, so the assignment below records this ally as the holder for the
        // rest of the walk.
        const auto*& first = holder[size_t(cell->row * UI::CellManager::Cols + cell->col)];
        if (first)
            return fmt::format("格子 {} {} 上有两个活着的友方: {} 和 {}", cell->row, cell->col, first->charId,
                               ally->charId);
        first = ally;
    }
    return {};
}

}  // namespace Manager
