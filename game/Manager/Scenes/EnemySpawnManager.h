#pragma once
// The battle's enemy generator. While the battle runs it opens a new wave every 50 seconds; a wave
// replaces the list of spawn entries, and each entry sends one enemy of its kind at its level into
// a random row whenever its interval has passed. Waves 1 and 2 are fixed; from wave 3 on every
// wave sends all three kinds at the wave's number as level, with intervals a quarter second
// shorter per wave down to one second. Everything runs on scaled time, so a pause freezes it.
#include <string>
#include <vector>

#include "Manager/Scenes/SpawnWave.h"
#include "core/Core.h"

namespace Manager::Scenes {

class EnemySpawnManager : public Engine::Component {
    BF_COMPONENT(EnemySpawnManager)
public:
    static EnemySpawnManager* Instance() { return Engine::Instance<EnemySpawnManager>::Get(); }

    static constexpr double WaveTime = 50;
    static constexpr double FirstWaveTimer = 100;  // above WaveTime: wave 1 opens on the first battle frame
    static constexpr float MinInterval = 1;
    static constexpr const char* Swordsman = "Swordsman_E1";
    static constexpr const char* Cheems = "Cheems_E1";
    static constexpr const char* BuffDoge = "BuffDoge_E1";

    // Starts spawning without the battle-start event (an action for a scene control).
    void SpawnCycle() { _isSpawning = true; }

    // Each replaces the current entries with the wave's.
    void Wave_01();
    void Wave_02();
    // level n, base interval i (clamped to at least 1): the three kinds at i, 2i and 3i.
    void WaveLevel(int level, float interval);
    // Opens wave n as the schedule says (1, 2, or WaveLevel(n, 11 - 0.25 n)).
    void OpenWave(int wave);

    int NextWave() const { return _wave; }
    double WaveTimer() const { return _timer; }
    bool IsSpawning() const { return _isSpawning; }
    const std::vector<SpawnWave>& Waves() const { return _waves; }

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    void OnGameStateChanged(bool isStartGame) { _isSpawning = isStartGame; }
    void SpawnEntry(const SpawnWave& entry);

    int _wave = 1;
    double _timer = FirstWaveTimer;  // double: see SpawnWave::timer
    bool _isSpawning = false;
    bool _listening = false;
    std::vector<SpawnWave> _waves;
};

}  // namespace Manager::Scenes
