// Audio costs per frame: the audio phase over many playing sources (null device), and the sound
// manager's play-and-finish path through its pool and counters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "app/TestApp.h"
#include "audio/Audio.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "audio/Mixer.h"
#include "audio/SoundSource.h"

namespace {

const Engine::Clip* BenchClip(const char* name) {
    std::vector<int16_t> s(8000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(double(i) * 0.2));
    return Engine::Clips::Add(std::make_shared<Engine::Clip>(name, 8000, 1, std::move(s)));
}

void BM_AudioPhase(benchmark::State& state) {
    Engine::TestApp app;
    const Engine::Clip* clip = BenchClip("bench_loop");
    std::vector<std::unique_ptr<Engine::SoundSource>> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto s = std::make_unique<Engine::SoundSource>();
        s->SetClip(clip);
        s->SetLoop(true);
        s->SetVolume(0.5f);
        s->Play();
        sources.push_back(std::move(s));
    }
    int frame = 0;
    for (auto _ : state) {
        // Every 30th frame a slider moves, so the gains are recomputed now and then.
        if (++frame % 30 == 0) Engine::Mixer::SetParam("SFXVolume", float(-(frame % 20)));
        Engine::Audio::Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AudioPhase)->Arg(16)->Arg(64)->Arg(256);

void BM_PlayAndFinish(benchmark::State& state) {
    Engine::TestApp app;
    using namespace Commons::Sounds;
    SoundManager::Install();
    SoundManager::Initialize();
    SoundManager* mgr = SoundManager::Instance();
    if (!mgr) {
        state.SkipWithError("no sound manager");
        return;
    }
    SoundGroup g;
    g.uniqueId = "bench";
    g.soundType = SoundType::Scene_SFX;
    g.audios.push_back({BenchClip("bench_hit"), 1});
    for (auto _ : state) {
        SoundHandle h = mgr->PlaySound(g, false);
        h.Stop(0);
    }
}
BENCHMARK(BM_PlayAndFinish);

}  // namespace
