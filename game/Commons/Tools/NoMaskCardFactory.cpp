/*
 * Builds a card's marker by spawning the game manager's template through PoolManager and copying
 * the card's sprite and price number onto it.
 */
#include "Commons/Tools/NoMaskCardFactory.h"

#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Components/SpriteNumberGUI.h"

namespace Commons::Tools {

UI::Components::ShapeImage* NoMaskCardFactory::SpawnNoMaskCard(const Items::Cards::Card& card) {
    Manager::GameManager* game = Manager::GameManager::Instance();
    PoolManager* pools = PoolManager::Instance();
    UI::Components::ShapeImage* templ = game ? game->baseCardNoMask.Get() : nullptr;
    if (!templ || !pools) {
        Core::ToolKits::Log::Error("SpawnNoMaskCard: 战斗场景缺少 baseCardNoMask 模板或对象池");
        return nullptr;
    }
    // The name applies only to a fresh clone; a reused marker keeps its earlier one.
    UI::Components::ShapeImage* marker =
        pools->Spawn(templ, PoolType::TopUICanvas, "Marker_" + card.GetNode().Name(), PoolKey);
    if (!marker) return nullptr;
    // A reused marker still carries its previous card's picture and price, so both are set on each
    // spawn.
    if (const UI::Components::ShapeImage* picture = card.cardImage.Get()) marker->SetSprite(picture->GetSprite());
    if (auto* text = marker->GetNode().FindBelow<UI::Components::SpriteNumberGUI>(true))
        if (const UI::Components::SpriteNumberGUI* price = card.priceText.Get()) text->SetNumber(price->Number());
    return marker;
}

}  // namespace Commons::Tools
