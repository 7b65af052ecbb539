#pragma once
// Turns definitions into living characters on the board: an ally from its definition record onto
// a cell, an enemy by id in a row, a random row or at a point. Every character comes from the
// pools; the factory adds the lookup of the definition and of its template, and the
// initialisation call; equipment and buff cards come from their data folders the same way. A missing definition or template is logged and answered with none, and
// callers must accept none.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"

namespace Characters::Common {
class Ally;
class AllyData;
class Enemy;
class EnemyData;
class EnemyDataList;
class Equipment;
}  // namespace Characters::Common
namespace Items::BuffCards {
class BuffCard;
class BuffCardSO;
}  // namespace Items::BuffCards
namespace Items::Equipments {
class EquipmentData;
}
namespace UI {
class Cell;
}

namespace Commons::Tools {

class SpawnFactory {
public:
    // The id that picks an enemy without naming it.
    static constexpr const char* RandomId = "Random";

    // An ally of the definition, from the house onto the cell, recorded as the cell's owner.
    static Characters::Common::Ally* SpawnAlly(const Characters::Common::AllyData& data, UI::Cell& cell);
    // At the row's spawn point. "Random" picks a definition uniformly from the enemy list.
    static Characters::Common::Enemy* SpawnEnemyInRow(int row, const std::string& enemyId);
    // As SpawnEnemyInRow in a row drawn uniformly from 0..5 (the definition is drawn first).
    static Characters::Common::Enemy* SpawnEnemyInRandomRow(const std::string& enemyId);
    // At the point's x on the standing line of the row the point lies in. "Random" here means the
    // second definition of the list.
    static Characters::Common::Enemy* SpawnEnemyInPosition(Engine::Vec2 position, const std::string& charId);

    // The battle's enemy list (the shipped one outside a battle); none when it could not be read.
    static const Characters::Common::EnemyDataList* EnemyList();
    // The first definition with exactly this id, or none (logged as "<id> is not found in enemyDataSO").
    static const Characters::Common::EnemyData* FindEnemy(std::string_view enemyId);

    // Every equipment kind under "SO/Equipments", in file order (empty when there is none).
    static std::vector<std::shared_ptr<const Items::Equipments::EquipmentData>> Equipments();
    // One new piece of every kind, in asset order; an empty list without kinds or pools.
    static std::vector<Characters::Common::Equipment*> SpawnAllEquip();
    // One new piece of a kind drawn uniformly; none without kinds or pools.
    static Characters::Common::Equipment* SpawnEquipByRandom();
    // One new piece of this kind from the equipment pool; none without pools.
    static Characters::Common::Equipment* SpawnEquip(std::shared_ptr<const Items::Equipments::EquipmentData> data);

    // Every kind of buff card under "SO/BuffCards" that can be handed out, in file order: a card
    // for neither side, or a second card with an id already taken, is left out (logged once).
    static std::vector<std::shared_ptr<const Items::BuffCards::BuffCardSO>> BuffCards();
    // A card of a kind drawn uniformly with the battle's generator; none without kinds or pools.
    static Items::BuffCards::BuffCard* SpawnBuffCardByRandom();
    // A card of the kind with exactly this id; none (logged) for an unknown id.
    static Items::BuffCards::BuffCard* SpawnBuffCardById(const std::string& buffCardId);
    // A card of this kind from the pool (pool Equip: buff cards share the equipment parent).
    static Items::BuffCards::BuffCard* SpawnBuffCard(std::shared_ptr<const Items::BuffCards::BuffCardSO> data);

private:
    static Characters::Common::Enemy* SpawnEnemy(const Characters::Common::EnemyData& definition, UI::Cell& cell,
                                                 Engine::Vec2 position);
    static const Characters::Common::EnemyData* ChooseEnemy(const std::string& enemyId);
};

}  // namespace Commons::Tools
