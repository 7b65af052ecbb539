#include "Manager/GameManager.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/AnimationCurveData.h"
#include "assets/Assets.h"
#include "input/Platform.h"
#include "random/Random.h"
#include "time/Time.h"

namespace Manager {

namespace {
constexpr std::array<float, 6> kDefenseLineX{10.0f, 10.6f, 11.2f, 12.1f, 12.7f, 13.3f};
}

float GameManager::GetDefenseLinePositionX(int row) {
    if (row < 0 || row >= static_cast<int>(kDefenseLineX.size())) throw std::out_of_range("row");
    return kDefenseLineX[static_cast<size_t>(row)];
}

void GameManager::OnCreate() {
    Engine::Instance<GameManager>::Set(this);
    IsStartGame = false;
    Engine::Random::Seed(static_cast<int32_t>(Engine::Time::ClockTicks()));
    TouchSupported = Engine::Platform::HasTouch();
    curveDataSO = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    allyDataSO = Engine::Assets::Get<Characters::Common::AllyDataList>(Characters::Common::AllyDataList::AssetPath);
    enemyDataSO = Engine::Assets::Get<Characters::Common::EnemyDataList>(Characters::Common::EnemyDataList::AssetPath);
}

void GameManager::OnDestroying() { Engine::Instance<GameManager>::ClearIf(this); }

}  // namespace Manager
