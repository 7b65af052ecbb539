/*
 * Creates characters, equipment and buff cards from data records. A spawn looks up the record,
 * then the template and the pool manager, takes an object from the pool, and initialises it with
 * the record; a failed step ends in a null result. The public enemy calls differ in how they
 * choose the record, row and position, and all end in SpawnEnemy. Random choices draw from the
 * shared engine generator, so the number and order of draws affect later results.
 */
#include "Commons/Tools/SpawnFactory.h"

#include <algorithm>
#include <string>

#include "Characters/Allies/Baker_A1.h"
#include "Characters/Allies/Bard_A1.h"
#include "Characters/Allies/Gambler_A1.h"
#include "Characters/Allies/Lobber_A1.h"
#include "Characters/Allies/Raptor_A1.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyData.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Enemies/BuffDoge_E1.h"
#include "Characters/Enemies/Cheems_E1.h"
#include "Characters/Enemies/Swordsman_E1.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Items/BuffCards/BuffCard.h"
#include "Items/BuffCards/BuffCardSO.h"
#include "Items/Equipments/EquipmentData.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "assets/Assets.h"
#include "assets/Templates.h"
#include "random/Random.h"

namespace Commons::Tools {

using Characters::Common::Ally;
using Characters::Common::AllyData;
using Characters::Common::Character;
using Characters::Common::Enemy;
using Characters::Common::EnemyData;
using Characters::Common::EnemyDataList;
using Core::ToolKits::Log;

namespace {

// The character templates the game ships, by the resource path the definition records name.
struct KnownTemplate {
    const char* path;
    void (*build)(Engine::Node& root);
};
// A character whose path is neither listed here nor registered elsewhere cannot be spawned,
// because TemplateOf finds templates by path.
const KnownTemplate kTemplates[] = {
    {Characters::Enemies::Cheems_E1::TemplatePath, &Characters::Enemies::Cheems_E1::BuildTemplate},
    {Characters::Enemies::Swordsman_E1::TemplatePath, &Characters::Enemies::Swordsman_E1::BuildTemplate},
    {Characters::Enemies::BuffDoge_E1::TemplatePath, &Characters::Enemies::BuffDoge_E1::BuildTemplate},
    {Characters::Allies::Baker_A1::TemplatePath, &Characters::Allies::Baker_A1::BuildTemplate},
    {Characters::Allies::Lobber_A1::TemplatePath, &Characters::Allies::Lobber_A1::BuildTemplate},
    {Characters::Allies::Bard_A1::TemplatePath, &Characters::Allies::Bard_A1::BuildTemplate},
    {Characters::Allies::Gambler_A1::TemplatePath, &Characters::Allies::Gambler_A1::BuildTemplate},
    {Characters::Allies::Raptor_A1::TemplatePath, &Characters::Allies::Raptor_A1::BuildTemplate},
};

// Runs before every lookup, so no start-up call is needed. The Contains test makes repeats
// harmless and keeps a template already registered under the same path.
void RegisterTemplates() {
    for (const KnownTemplate& t : kTemplates)
        if (!Engine::Templates::Contains(t.path)) Engine::Templates::Register(t.path, t.build);
}

// The character component of the record's template, or none (logged).
Character* TemplateOf(const Items::Cards::CardData& definition) {
    RegisterTemplates();
    // A missing root and a root without a Character component both end as null, so one check and
    // one message cover the two cases.
    Engine::Node* root = Engine::Templates::Get(definition.characterTemplate);
    Character* character = root ? root->Find<Character>() : nullptr;
    if (!character)
        Log::Error("{}: 角色模板 '{}' 不存在或没有角色组件", definition.charId, definition.characterTemplate);
    return character;
}

}  // namespace

const EnemyDataList* SpawnFactory::EnemyList() {
    // The running game's list takes precedence; the asset is used when there is no game manager or
    // it has no list set.
    if (const Manager::GameManager* game = Manager::GameManager::Instance(); game && game->enemyDataSO)
        return game->enemyDataSO.get();
    return Engine::Assets::Get<EnemyDataList>(EnemyDataList::AssetPath).get();
}

// Searches front to back, so the first of two records with the same id wins. The result points
// into the list and is not a copy, so it must not outlive the list.
const EnemyData* SpawnFactory::FindEnemy(std::string_view enemyId) {
    if (const EnemyDataList* list = EnemyList())
        for (const EnemyData& d : list->list)
            if (d.charId == enemyId) return &d;
    Log::Warning("{} is not found in enemyDataSO", enemyId);
    return nullptr;
}

// Resolves the id for the two row-based spawns. A named id uses no random number; the random id
// uses one, unless the list is missing or empty.
const EnemyData* SpawnFactory::ChooseEnemy(const std::string& enemyId) {
    if (enemyId != RandomId) return FindEnemy(enemyId);
    const EnemyDataList* list = EnemyList();
    if (!list || list->Count() == 0) {
        Log::Warning("{} is not found in enemyDataSO", enemyId);
        return nullptr;
    }
    // The count serves as an exclusive upper bound: with three definitions the index is 0, 1 or 2.
    // The empty list has to be ruled out first, as it leaves no index to draw.
    return &list->Item(Engine::Random::Int(0, list->Count()));
}

// Shared last step of the enemy spawns. Callers have already resolved the definition and the cell,
// so what can still fail here is the template, the pool or the type of the spawned object.
Enemy* SpawnFactory::SpawnEnemy(const EnemyData& definition, UI::Cell& cell, Engine::Vec2 position) {
    Character* templ = TemplateOf(definition);
    PoolManager* pools = PoolManager::Instance();
    if (!templ || !pools) {
        if (!pools) Log::Error("SpawnFactory: 没有对象池，无法生成 {}", definition.charId);
        return nullptr;
    }
    Character* spawned = pools->Spawn(templ, PoolType::Enemy);
    // Casting null gives null, so the branch below covers both a failed spawn and a template of
    // another type; the inner test tells them apart.
    auto* enemy = dynamic_cast<Enemy*>(spawned);
    if (!enemy) {
        if (spawned) {
            Log::Error("{}: 模板 '{}' 不是敌人", definition.charId, definition.characterTemplate);
            // The object already came out of the pool, so it is handed back; otherwise it would
            // stay in the scene without an owner.
            pools->Recycle(spawned);
        }
        return nullptr;
    }
    enemy->Initialize(&definition, &cell, position);
    return enemy;
}

Enemy* SpawnFactory::SpawnEnemyInRow(int row, const std::string& enemyId) {
    const EnemyData* definition = ChooseEnemy(enemyId);
    if (!definition) return nullptr;
    UI::Cell* cell = UI::CellManager::GetCell(row, 0);  // logs a row off the board
    if (!cell) {
        Log::Error("SpawnFactory: 第 {} 行没有格子，{} 没有生成", row, definition->charId);
        return nullptr;
    }
    // The zero position stands for the row's spawn point, not for a place on the board.
    return SpawnEnemy(*definition, *cell, {0, 0});
}

Enemy* SpawnFactory::SpawnEnemyInRandomRow(const std::string& enemyId) {
    // The definition is settled before the row is drawn. Swapping the two would change what a
    // given random sequence produces, and an unknown id would then use up a draw.
    const EnemyData* definition = ChooseEnemy(enemyId);
    if (!definition) return nullptr;
    const int row = Engine::Random::Int(0, UI::CellManager::Rows);
    UI::Cell* cell = UI::CellManager::GetCell(row, 0);
    if (!cell) {
        Log::Error("SpawnFactory: 第 {} 行没有格子，{} 没有生成", row, definition->charId);
        return nullptr;
    }
    return SpawnEnemy(*definition, *cell, {0, 0});
}

Enemy* SpawnFactory::SpawnEnemyInPosition(Engine::Vec2 position, const std::string& charId) {
    // A view suffices because it refers either to the caller's string or to the id held in the
    // list, and both outlast the lookup.
    std::string_view id = charId;
    if (charId == RandomId) {
        // "Random" at a point means the list's second enemy; a shorter list gives its only one.
        const EnemyDataList* list = EnemyList();
        if (!list || list->Count() == 0) {
            Log::Warning("{} is not found in enemyDataSO", charId);
            return nullptr;
        }
        if (list->Count() < 2) Log::Warning("SpawnFactory: 敌人列表少于两项，\"Random\" 用第一项");
        // With one definition the index is 0; with two or more it is 1, so no random number is
        // used here.
        id = list->Item(list->Count() < 2 ? 0 : 1).charId;
    }
    // The chosen id goes through the same search as a named one, so if an earlier record shares
    // that id, the earlier record is spawned.
    const EnemyData* definition = FindEnemy(id);
    if (!definition) return nullptr;
    // The row follows from the point's height; the cell of column 0 then stands for the whole row.
    const int row = UI::CellManager::PositionToRow({position, 0});
    UI::Cell* cell = UI::CellManager::GetCell(row, 0);
    if (!cell) {
        Log::Error("SpawnFactory: 第 {} 行没有格子，{} 没有生成", row, definition->charId);
        return nullptr;
    }
    // The x is kept and the y snaps to the row: a point at (3.2, 1.7) in a row whose pointPos.y is
    // 1.5 gives (3.2, 1.5).
    return SpawnEnemy(*definition, *cell, {position.x, cell->pointPos.y});
}

Ally* SpawnFactory::SpawnAlly(const AllyData& data, UI::Cell& cell) {
    Character* templ = TemplateOf(data);
    PoolManager* pools = PoolManager::Instance();
    // Checked before the click effect, so a missing template or pool shows nothing on the board.
    if (!templ || !pools) {
        if (!pools) Log::Error("SpawnFactory: 没有对象池，无法生成 {}", data.charId);
        return nullptr;
    }
    // The tap on the cell shows (and sounds) where the ally is going.
    if (auto* effects = Commons::Particles::EffectsManager::Instance()) {
        Commons::Particles::EffectParams where;
        where.sortingLayerName = "Shadow";
        effects->PlayEffect(Commons::Particles::EffectName::UI_CellClick, {cell.GetNode().Position().xy(), 0}, where);
    }
    Character* spawned = pools->Spawn(templ, PoolType::Ally);
    auto* ally = dynamic_cast<Ally*>(spawned);
    if (!ally) {
        if (spawned) {
            Log::Error("{}: 模板 '{}' 不是友方角色", data.charId, data.characterTemplate);
            pools->Recycle(spawned);
        }
        return nullptr;
    }
    // A zero position starts the ally inside the house, at the spawn point by the door.
    ally->Initialize(&data, &cell, {0, 0});
    // Recorded after initialisation, so a failed spawn leaves the cell's owner as it was. An
    // existing owner is replaced without a check; the caller decides whether the cell is free.
    cell.allyOwner = ally;
    return ally;
}

std::vector<std::shared_ptr<const Items::Equipments::EquipmentData>> SpawnFactory::Equipments() {
    // Listed once per run by the asset cache; a kind that failed to load is already logged there.
    return Engine::Assets::GetFolder<Items::Equipments::EquipmentData>(Items::Equipments::EquipmentData::Folder);
}

Characters::Common::Equipment* SpawnFactory::SpawnEquip(std::shared_ptr<const Items::Equipments::EquipmentData> data) {
    if (!data) return nullptr;
    PoolManager* pools = PoolManager::Instance();
    Characters::Common::Equipment* templ = Characters::Common::Equipment::Template();
    if (!pools || !templ) {
        Log::Error("SpawnFactory: 没有对象池或装备模板，无法生成装备 {}", data->equipId);
        return nullptr;
    }
    Characters::Common::Equipment* piece = pools->Spawn(templ, PoolType::Equip);
    // The record is moved away here, so data must not be read after this line.
    if (piece) piece->Initialize(std::move(data));
    return piece;
}

std::vector<Characters::Common::Equipment*> SpawnFactory::SpawnAllEquip() {
    std::vector<Characters::Common::Equipment*> out;
    // A kind whose spawn fails is skipped, so the result can be shorter than the list of kinds but
    // never holds null.
    for (const auto& data : Equipments())
        if (Characters::Common::Equipment* piece = SpawnEquip(data)) out.push_back(piece);
    return out;
}

Characters::Common::Equipment* SpawnFactory::SpawnEquipByRandom() {
    const auto kinds = Equipments();
    if (kinds.empty()) {
        Log::Warning("SpawnFactory: {} 中没有装备", Items::Equipments::EquipmentData::Folder);
        return nullptr;
    }
    // With four kinds the index is 0 to 3. The empty list was answered above, so the range has at
    // least one value.
    return SpawnEquip(kinds[static_cast<size_t>(Engine::Random::Int(0, static_cast<int>(kinds.size())))]);
}

std::vector<std::shared_ptr<const Items::BuffCards::BuffCardSO>> SpawnFactory::BuffCards() {
    using Items::BuffCards::BuffCardSO;
    const auto all = Engine::Assets::GetFolder<BuffCardSO>(BuffCardSO::Folder);
    // The folder is listed once per run; so is the sorting-out, and its messages.
    static std::vector<std::shared_ptr<const BuffCardSO>> lastAll, usable;
    // Compares the pointers, not the card contents. Since lastAll shares ownership of the cards,
    // their addresses cannot be reused by new cards while the comparison depends on them.
    if (all == lastAll) return usable;
    lastAll = all;
    usable.clear();
    for (const auto& card : all) {
        // Unusable cards drop out before the id test, so they do not claim an id. If an unusable
        // card and two usable ones share an id, the first usable one is kept and the second is
        // logged.
        if (!card->IsUsable()) continue;
        const bool taken = std::any_of(usable.begin(), usable.end(),
                                       [&](const auto& u) { return u->buffCardId == card->buffCardId; });
        if (taken) {
            // The popup counts copies by id: two kinds under one id would count as one.
            Log::Error("SpawnFactory: {} 中有两种增益卡的 buffCardId 都是 {}，只用第一种", BuffCardSO::Folder,
                       card->buffCardId);
            continue;
        }
        usable.push_back(card);
    }
    return usable;
}

Items::BuffCards::BuffCard* SpawnFactory::SpawnBuffCard(std::shared_ptr<const Items::BuffCards::BuffCardSO> data) {
    if (!data) return nullptr;
    PoolManager* pools = PoolManager::Instance();
    Items::BuffCards::BuffCard* templ = Items::BuffCards::BuffCard::Template();
    if (!pools || !templ) {
        Log::Error("SpawnFactory: 没有对象池或增益卡模板，无法生成增益卡 {}", data->buffCardId);
        return nullptr;
    }
    // The text built from the id differs by kind while PoolKey is the same for all, so Initialize
    // has to give the card its kind after every spawn.
    Items::BuffCards::BuffCard* card =
        pools->Spawn(templ, PoolType::Equip, Engine::Vec2{}, "BuffCard_" + data->buffCardId, Items::BuffCards::BuffCard::PoolKey);
    if (card) card->Initialize(std::move(data));
    return card;
}

Items::BuffCards::BuffCard* SpawnFactory::SpawnBuffCardByRandom() {
    // Draws from the filtered list, so a duplicate id does not raise a card's odds.
    const auto kinds = BuffCards();
    if (kinds.empty()) {
        Log::Warning("SpawnFactory: {} 中没有增益卡", Items::BuffCards::BuffCardSO::Folder);
        return nullptr;
    }
    return SpawnBuffCard(kinds[static_cast<size_t>(Engine::Random::Int(0, static_cast<int>(kinds.size())))]);
}

Items::BuffCards::BuffCard* SpawnFactory::SpawnBuffCardById(const std::string& buffCardId) {
    // Ids are unique in this list, so the first match is the sole one. A card that BuffCards left
    // out as unusable is reported as not found.
    for (const auto& kind : BuffCards())
        if (kind->buffCardId == buffCardId) return SpawnBuffCard(kind);
    Log::Warning("SpawnFactory: {} is not found in {}", buffCardId, Items::BuffCards::BuffCardSO::Folder);
    return nullptr;
}

}  // namespace Commons::Tools
