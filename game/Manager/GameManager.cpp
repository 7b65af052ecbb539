#include "Manager/GameManager.h"

#include <array>
#include <cstdint>
#include <stdexcept>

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
    // The clock's ticks, or the run's --seed so a battle can be replayed.
    Engine::Random::SeedFromClock();
    TouchSupported = Engine::Platform::HasTouch();
}

void GameManager::OnDestroying() { Engine::Instance<GameManager>::ClearIf(this); }

}  // namespace Manager
