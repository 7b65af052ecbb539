/*
 * Carries out the test panel's actions in a running battle: spawning enemies, levelling up or
 * killing units, and giving items and resources. The switches flip a flag and rewrite their
 * button's caption; Update acts on the two spawn flags every frame, while the recharge flag is a
 * static of Card. The other actions run at once, apart from the burst, which a routine spreads
 * over many frames. Actions on all units first collect handles and then walk that list.
 */
#include "Test/TestPanelButton.h"

#include "Characters/Common/Character.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/Interaction.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/UIRaycastDetector.h"
#include "Items/Cards/Card.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/MapDragger.h"
#include "UI/Menu/BuffCardPopup.h"
#include "physics/Physics.h"
#include "random/Random.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/Text.h"

namespace Test {

using Commons::Tools::SpawnFactory;
using Core::ToolKits::Log;

void TestPanelButton::Start() {
    // One option per enemy kind, in the list's order, labelled with its id.
    Engine::Ui::Dropdown* dropdown = enemyNameDropdown.Get();
    const Manager::GameManager* game = Manager::GameManager::Instance();
    if (!dropdown) return;
    std::vector<std::string> options;
    const Characters::Common::EnemyDataList* list = game && game->enemyDataSO ? game->enemyDataSO.get() : nullptr;
    if (list)
        for (const auto& enemy : list->List()) options.push_back(enemy.charId);
    // Runs even without a game or a list, in which case the dropdown ends up empty and
    // SelectedEnemyId falls back to a random kind.
    dropdown->SetOptions(std::move(options));
    // The first entry is chosen only if there is one, and without firing the change callback.
    if (!dropdown->Options().empty()) dropdown->SetSelectedWithoutNotify(0);
}

std::string TestPanelButton::SelectedEnemyId() const {
    const Engine::Ui::Dropdown* dropdown = enemyNameDropdown.Get();
    // The negative check must come before the cast below, which would turn -1 into a huge index.
    if (!dropdown || dropdown->Selected() < 0) return SpawnFactory::RandomId;
    return dropdown->Options()[size_t(dropdown->Selected())];
}

// Rewrites the first Text found below the button. A missing button or text is passed over, so a
// switch still changes its state when it has no caption to update.
void TestPanelButton::SetLabel(Engine::Ui::Button* button, const char* text) {
    if (!button) return;
    if (Engine::Ui::Text* label = button->GetNode().FindBelow<Engine::Ui::Text>(true)) label->SetText(text);
}

// ---- switches -----------------------------------------------------------------------------------

void TestPanelButton::SpawnEnemy() {
    // Only arms the mode; the spawning happens in Update for each later click on the map.
    _isSpawnEachClicked = !_isSpawnEachClicked;
    SetLabel(spawnEnemyButton.Get(), _isSpawnEachClicked ? SpawnEnemyOnText : SpawnEnemyOffText);
}

void TestPanelButton::SpawnEnemyAuto() {
    _isSpawnEnemyAuto = !_isSpawnEnemyAuto;
    // Each switch-on waits a whole period before the first enemies.
    _timer = 0;
    SetLabel(autoSpawnEnemyButton.Get(), _isSpawnEnemyAuto ? SpawnEnemyAutoOnText : SpawnEnemyAutoOffText);
}

void TestPanelButton::NoRecharge() {
    // The flag is static, so it holds for all cards and outlives this panel.
    Items::Cards::Card::NoRecharge = !Items::Cards::Card::NoRecharge;
    SetLabel(noRechargeButton.Get(), Items::Cards::Card::NoRecharge ? NoRechargeOnText : NoRechargeOffText);
}

// ---- every frame --------------------------------------------------------------------------------

void TestPanelButton::Update() {
    if (_isSpawnEnemyAuto) {
        _timer += Engine::Time::Dt();
        // The timer restarts at zero and drops the excess, so a long frame brings one wave and not
        // several. With a period of 5 and frames of 0.3, a wave comes after 17 frames, at 5.1.
        if (_timer > static_cast<float>(autoSpawnEnemyTime)) {
            _timer = 0;
            for (int row = 0; row < Commons::Tools::Const::MaxRows; ++row)
                SpawnFactory::SpawnEnemyInRow(row, SpawnFactory::RandomId);
        }
    }
    if (_isSpawnEachClicked) SpawnAtClick();
}

void TestPanelButton::SpawnAtClick() {
    Engine::Vec2 screenPoint;
    // The point is used only when a click was reported, as it is not set here beforehand.
    if (!Core::Interaction::IsClick(screenPoint)) return;
    // A release that ended a map drag, or a tap meant for the interface, spawns nothing.
    if (UI::MapDragger::IsMapMoved() || Core::UI::UIRaycastDetector::IsPointerOverUI(false)) return;
    const Engine::Vec2 worldPoint = Core::ToolKits::PositionConvert2D::ScreenPointToWorldPoint(screenPoint);
    // The array is a member and still holds the last click's hit, so its first entry is cleared
    // before the query.
    _results[0] = nullptr;
    const size_t found = Engine::Physics::AtPoint(worldPoint, Commons::Tools::LayerFilter::CellFilter(), _results);
    // Only the first hit is looked at, and it must carry a Cell; clicks outside the grid spawn
    // nothing.
    if (found == 0 || !_results[0] || !_results[0]->GetNode().Find<UI::Cell>()) return;
    // Passes the clicked point itself, not the centre of the cell.
    SpawnFactory::SpawnEnemyInPosition(worldPoint, SelectedEnemyId());
}

// ---- one-shot actions ---------------------------------------------------------------------------

void TestPanelButton::Spawn100Enemy() { Engine::StartRoutine(*this, Spawn100EnemyRoutine()); }

// Spawns one enemy per frame to spread the cost. The total is BurstRounds x MaxRows + BurstExtra,
// so the constants have to be changed together: 16 rounds over 6 rows with 4 extra would make 100.
Engine::Routine TestPanelButton::Spawn100EnemyRoutine() {
    for (int round = 0; round < BurstRounds; ++round) {
        for (int row = 0; row < Commons::Tools::Const::MaxRows; ++row) {
            SpawnFactory::SpawnEnemyInRow(row, SpawnFactory::RandomId);
            co_await Engine::NextFrame();
        }
    }
    for (int i = 0; i < BurstExtra; ++i) {
        SpawnFactory::SpawnEnemyInRandomRow(SpawnFactory::RandomId);
        co_await Engine::NextFrame();
    }
}

// Collects the living units directly below the named node. Handles are returned, not raw pointers,
// because acting on one unit may remove others or alter the parent's children.
std::vector<Engine::Handle<Engine::Component>> TestPanelButton::ActiveUnits(const char* parentName) {
    std::vector<Engine::Handle<Engine::Component>> units;
    Engine::Node* parent = Engine::FindNode(parentName);
    // A missing parent gives a warning and an empty list, which the callers walk without effect.
    if (!parent) {
        Log::Warning("测试面板: 找不到 \"{}\"", parentName);
        return units;
    }
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Engine::Node* child = parent->ChildAt(i);
        // Inactive children are left out, and so are characters that are back in the pool.
        if (!child || !child->IsActive()) continue;
        if (auto* character = child->Find<Characters::Common::Character>(); character && !character->IsInPool())
            units.emplace_back(character);
    }
    return units;
}

namespace {

// The cast from Component is valid because ActiveUnits puts nothing but Characters in the list.
// Each handle is tested when its turn comes, and units without stats are skipped.
void LevelUpAll(const std::vector<Engine::Handle<Engine::Component>>& units) {
    for (const auto& unit : units)
        if (auto* character = static_cast<Characters::Common::Character*>(unit.Get()); character && character->stats)
            character->stats->LevelUp();
}

// Works from the collected list, so a kill that changes the parent's children can't upset the
// loop.
void KillAll(const std::vector<Engine::Handle<Engine::Component>>& units) {
    for (const auto& unit : units)
        if (auto* character = static_cast<Characters::Common::Character*>(unit.Get())) character->KillSelf();
}

}  // namespace

// The names must match the scene's unit nodes exactly, as they are looked up by name on each
// click.
void TestPanelButton::LevelUpAllAlly() { LevelUpAll(ActiveUnits("AllyUnits")); }
void TestPanelButton::KillAllAlly() { KillAll(ActiveUnits("AllyUnits")); }
void TestPanelButton::LevelUpAllEnemy() { LevelUpAll(ActiveUnits("EnemyUnits")); }
void TestPanelButton::KillAllEnemy() { KillAll(ActiveUnits("EnemyUnits")); }

void TestPanelButton::AddEquipRandom() {
    Characters::Common::Equipment* equipment = SpawnFactory::SpawnEquipByRandom();
    if (!equipment) return;
    // From the world origin, on the flight an enemy's drop takes into the inventory.
    const Engine::Vec2 start =
        Core::ToolKits::PositionConvert2D::WorldPointToUIPoint({0, 0}, Core::ToolKits::CanvasType::UICanvas);
    if (Items::ItemsMoveAnimator* animator = Items::ItemsMoveAnimator::Instance()) {
        animator->FlyEquipToInventory(*equipment, start);
        return;
    }
    // With no animator to take the item, it goes back to the pool. The id is logged first, while
    // the item is still in use.
    Log::Warning("测试面板: 这场战斗没有物品飞行，装备 {} 已收回", equipment->equipId());
    if (Commons::Tools::PoolManager* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(equipment);
}

void TestPanelButton::AddEffectCardRandom() {
    UI::Menu::BuffCardPopup* popup = UI::Menu::BuffCardPopup::Instance();
    // Checked before a card is spawned, so no card is created without a popup to receive it.
    if (!popup) {
        Log::Warning("测试面板: 这场战斗没有增益卡弹窗");
        return;
    }
    popup->AddBuffCard(SpawnFactory::SpawnBuffCardByRandom());
}

void TestPanelButton::AddAsset() {
    // The two counters are independent, and a missing one is skipped. Bread sets out from the
    // world origin, while experience is added directly.
    if (UI::Counter::BreadCounterPopup* bread = UI::Counter::BreadCounterPopup::Instance())
        bread->SpawnBreadAndMove({0, 0}, AssetAmount, Core::ToolKits::PositionType::WordPosition);
    if (UI::Counter::ExpCounterPopup* exp = UI::Counter::ExpCounterPopup::Instance()) exp->AddExp(AssetAmount);
}

}  // namespace Test
