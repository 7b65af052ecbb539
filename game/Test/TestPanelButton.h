#pragma once
// The developer test panel's actions. Each goes through the path the game itself uses: enemies
// come from the spawn factory, bread flies to the counter and is credited there, experience goes
// through the experience counter, level-ups and deaths through each character's own stats and
// KillSelf, equipment from the factory's random piece on the flight of an enemy's drop, and the
// cooldown switch is the cards' own. Nothing here writes a total or a list directly.
#include <array>
#include <string>
#include <vector>

#include "core/Core.h"
#include "routines/Routine.h"

namespace Engine {
class Collider;
namespace Ui {
class Button;
class Dropdown;
}  // namespace Ui
}  // namespace Engine

namespace Test {

class TestPanelButton : public Engine::Component {
    BF_COMPONENT(TestPanelButton)
public:
    static constexpr const char* SpawnEnemyOnText = "●点击生敌";
    static constexpr const char* SpawnEnemyOffText = "○点击生敌";
    static constexpr const char* SpawnEnemyAutoOnText = "●自动生敌";
    static constexpr const char* SpawnEnemyAutoOffText = "○自动生敌";
    static constexpr const char* NoRechargeOnText = "●无冷却";
    static constexpr const char* NoRechargeOffText = "○无冷却";
    static constexpr int BurstRounds = 16;    // rounds of one enemy in each row
    static constexpr int BurstExtra = 4;      // then this many in random rows: 100 in all
    static constexpr int AssetAmount = 10000; // bread and experience of AddAsset

    // ---- authored ----
    Engine::Ref<Engine::Ui::Button> spawnEnemyButton;
    Engine::Ref<Engine::Ui::Dropdown> enemyNameDropdown;
    int autoSpawnEnemyTime = 5;
    Engine::Ref<Engine::Ui::Button> autoSpawnEnemyButton;
    Engine::Ref<Engine::Ui::Button> noRechargeButton;

    // ---- the actions ----
    void SpawnEnemy();       // tap-to-spawn on or off
    void SpawnEnemyAuto();   // one enemy in each row every autoSpawnEnemyTime seconds, on or off
    void Spawn100Enemy();    // one enemy a frame, 100 in all
    void LevelUpAllAlly();
    void KillAllAlly();
    void LevelUpAllEnemy();
    void KillAllEnemy();
    void AddEquipRandom();
    void AddEffectCardRandom();
    void AddAsset();
    void NoRecharge();

    bool IsSpawnEachClicked() const { return _isSpawnEachClicked; }
    bool IsSpawnEnemyAuto() const { return _isSpawnEnemyAuto; }
    // The charId a tap spawns: the dropdown's selection ("Random" without a dropdown or a choice).
    std::string SelectedEnemyId() const;

    void Start() override;
    void Update() override;

private:
    Engine::Routine Spawn100EnemyRoutine();
    // Every active character under the named pool parent, collected before anything is done to
    // them, so a death that moves a character cannot skip or repeat one.
    static std::vector<Engine::Handle<Engine::Component>> ActiveUnits(const char* parentName);
    static void SetLabel(Engine::Ui::Button* button, const char* text);
    void SpawnAtClick();

    std::array<Engine::Collider*, 1> _results{};
    bool _isSpawnEachClicked = false;
    bool _isSpawnEnemyAuto = false;
    float _timer = 0;
};

}  // namespace Test
