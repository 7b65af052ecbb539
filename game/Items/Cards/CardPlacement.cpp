/*
 * Turns a played card into an ally on a cell, and hands the cells a set of small callbacks through
 * which they reach the cards, the pools and the spawning without calling them directly.
 */
#include "Items/Cards/CardPlacement.h"

#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyData.h"
#include "Commons/Tools/NoMaskCardFactory.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/Log.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/Components/ShapeImage.h"
#include "assets/Templates.h"

namespace Items::Cards {

Characters::Common::Ally* CardPlacement::SpawnAlly(Card& card, UI::Cell& cell) {
    const auto* ally = dynamic_cast<const Characters::Common::AllyData*>(card.data());
    if (!ally) {
        Core::ToolKits::Log::Error("card.data is not AllyData");
        return nullptr;
    }
    // Done only after the type check, so a card that cannot spawn anything does not lose its
    // readiness.
    card.TransitionToState(CardState::Cooling);
    return Commons::Tools::SpawnFactory::SpawnAlly(*ally, cell);
}

void CardPlacement::InstallCellServices() {
    auto& services = UI::Cell::Services();
    services.glowCard = [] { return Card::GlowCard(); };
    services.selectedCard = [] { return Card::SelectedCard(); };
    // Asked through the cell at the moment of the tap: the battle must be running and the card
    // itself still playable.
    services.canPlay = [](Card* card) { return Manager::GameManager::IsStartGame && card && card->IsPlayable(); };
    services.spawnNoMaskCard = [](Card* card) -> UI::Components::ShapeImage* {
        return card ? Commons::Tools::NoMaskCardFactory::SpawnNoMaskCard(*card) : nullptr;
    };
    services.spawnAlly = [](Card* card, UI::Cell* cell) {
        if (card && cell) SpawnAlly(*card, *cell);
    };
    services.recycle = [](UI::Components::ShapeImage* image) {
        // Without a pool manager the picture is simply not recycled.
        if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(image);
    };
}

}  // namespace Items::Cards
