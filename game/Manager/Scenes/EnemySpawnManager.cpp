#include "Manager/Scenes/EnemySpawnManager.h"

#include <algorithm>

#include "Characters/Common/Enemy.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "random/Random.h"
#include "time/Time.h"

namespace Manager::Scenes {

using Commons::Tools::GlobalEvents;

void EnemySpawnManager::OnCreate() {
    Engine::Instance<EnemySpawnManager>::Set(this);
    _wave = 1;
    _waves.clear();
    // Room for the largest wave, so opening one never allocates in the battle.
    _waves.reserve(3);
}

void EnemySpawnManager::Start() {
    _timer = FirstWaveTimer;
    GlobalEvents::OnGameStateChanged.Add(this, &EnemySpawnManager::OnGameStateChanged);
    _listening = true;
}

void EnemySpawnManager::OnDestroying() {
    if (_listening) GlobalEvents::OnGameStateChanged.Remove(this, &EnemySpawnManager::OnGameStateChanged);
    _listening = false;
    Engine::Instance<EnemySpawnManager>::ClearIf(this);
}

void EnemySpawnManager::Wave_01() {
    _waves.clear();
    _waves.push_back({Swordsman, 1, 15, 10});
}

void EnemySpawnManager::Wave_02() {
    _waves.clear();
    // Two draws, in entry order, each a whole number 0..9.
    const double swordsmanStart = Engine::Random::Int(0, 10);
    const double cheemsStart = Engine::Random::Int(0, 10);
    _waves.push_back({Swordsman, 2, 10, swordsmanStart});
    _waves.push_back({Cheems, 2, 60, cheemsStart});
}

void EnemySpawnManager::WaveLevel(int level, float interval) {
    _waves.clear();
    const float i = std::max(interval, MinInterval);
    const double swordsmanStart = Engine::Random::Float(0, i);
    const double cheemsStart = Engine::Random::Float(0, 1.5f * i);
    const double dogeStart = Engine::Random::Float(0, 2 * i);
    _waves.push_back({Swordsman, level, i, swordsmanStart});
    _waves.push_back({Cheems, level, 2 * i, cheemsStart});
    _waves.push_back({BuffDoge, level, 3 * i, dogeStart});
}

void EnemySpawnManager::OpenWave(int wave) {
    if (wave == 1) Wave_01();
    else if (wave == 2) Wave_02();
    else WaveLevel(wave, 11 - 0.25f * static_cast<float>(wave));
}

void EnemySpawnManager::SpawnEntry(const SpawnWave& entry) {
    // The factory answers nothing for an id missing from the enemy definitions (it says so in the
    // log); the entry simply goes on with its next interval.
    Characters::Common::Enemy* enemy = Commons::Tools::SpawnFactory::SpawnEnemyInRandomRow(entry.enemyId);
    if (enemy && enemy->stats) enemy->stats->SetLevel(entry.level, false);
}

void EnemySpawnManager::Update() {
    if (!_isSpawning) return;
    const double dt = Engine::Time::Dt();
    _timer += dt;
    if (_timer > WaveTime) {
        OpenWave(_wave);
        ++_wave;
        _timer = 0;
    }
    // By index: a spawn may run game code, but nothing it does changes this list.
    for (size_t k = 0; k < _waves.size(); ++k) {
        SpawnWave& entry = _waves[k];
        if (entry.interval < entry.timer) {
            SpawnEntry(entry);
            entry.timer = 0;
        }
        entry.timer += dt;
    }
}

}  // namespace Manager::Scenes
