#include "Manager/GameManager.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/AnimationCurveData.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "assets/Assets.h"
#include "input/Platform.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Canvas.h"

namespace Manager {

namespace {
constexpr std::array<float, 6> kDefenseLineX{10.0f, 10.6f, 11.2f, 12.1f, 12.7f, 13.3f};
}

float GameManager::GetDefenseLinePositionX(int row) {
    if (row < 0 || row >= static_cast<int>(kDefenseLineX.size())) throw std::out_of_range("row");
    return kDefenseLineX[static_cast<size_t>(row)];
}

void GameManager::UIScale(float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        Core::ToolKits::Log::Warning("GameManager: 界面缩放 {} 无效，保持原样", scale);
        return;
    }
    if (Engine::Ui::Canvas* canvas = uiCanvas.Get()) canvas->SetReferenceResolution({1920 / scale, 1080 / scale});
}

namespace {
void LeaveBattle(const char* sceneName) {
    GameManager::IsStartGame = false;
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->StopAllSound(0);
    if (SceneManager* scenes = SceneManager::Instance()) {
        scenes->FadeAndLoadScene(sceneName);
    } else {
        // Without the scene service there is no fade; the player still gets where they asked.
        Core::ToolKits::Log::Error("GameManager: 没有场景服务，直接切换到 {}", sceneName);
        Engine::Time::SetScale(1);
        Engine::Scenes::BeginLoad(sceneName).Commit();
    }
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(false);
}
}  // namespace

void GameManager::PauseGame() {
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->PauseAllSound(0);
    Engine::Time::SetScale(0);
    IsPaused = true;
}

void GameManager::ResumeGame() {
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->UnPauseAllSound();
    Engine::Time::SetScale(1);
    IsPaused = false;
}

void GameManager::RestartGame() { LeaveBattle(SceneManager::GameSceneName); }
void GameManager::ReturnToHome() { LeaveBattle(SceneManager::HomeSceneName); }

void GameManager::OnCreate() {
    Engine::Instance<GameManager>::Set(this);
    IsStartGame = false;
    // A battle left from the pause menu starts the next one unpaused (the scene change ended the
    // pause of game time; the flag must follow).
    IsPaused = false;
    // The clock's ticks, or the run's --seed so a battle can be replayed.
    Engine::Random::SeedFromClock();
    TouchSupported = Engine::Platform::HasTouch();
    curveDataSO = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    allyDataSO = Engine::Assets::Get<Characters::Common::AllyDataList>(Characters::Common::AllyDataList::AssetPath);
    enemyDataSO = Engine::Assets::Get<Characters::Common::EnemyDataList>(Characters::Common::EnemyDataList::AssetPath);
}

void GameManager::OnDestroying() { Engine::Instance<GameManager>::ClearIf(this); }

}  // namespace Manager
