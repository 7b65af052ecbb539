// Continuing a battle: the catch-up that replays a record without drawing or sound before the
// hand-over. A minute of battle (a baker and a lobber placed, a stretch at double speed, the first
// waves walking in) is recorded once; each iteration starts a fresh program, builds the battle
// scene from the record and times the catch-up alone. Counters: frames replayed per second of
// wall time, and how many times faster than the battle was played.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "Manager/BattleRecord.h"
#include "Manager/BattleRecorder.h"
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "app/App.h"
#include "app/TestApp.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"

namespace {
namespace fs = std::filesystem;
using Manager::BattleRecorder;

fs::path RecordFile() {
    static const fs::path file = [] {
        const fs::path dir = fs::temp_directory_path() / ("bf_resume_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path f = dir / Manager::BattleRecord::FileName;
        Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
        Engine::Log::SetEcho(false);
        Engine::Random::SetRunSeed(7);
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        BattleRecorder::Instance()->SetFile(f.string());
        Manager::BattleScript script;
        std::string error;
        Manager::BattleScript::Parse(R"({"duration": 60, "actions": [
            {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 3.4, "action": "deck", "card": "Lobber_A1"},
            {"at": 4, "action": "start"}, {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
            {"at": 20, "action": "speed"}, {"at": 30, "action": "speed"},
            {"at": 40, "action": "drag", "card": "Lobber_A1", "row": 0, "col": 2}]})",
                                     "bench.json", Manager::BattleScriptRunner::DeckIds(), script, error);
        auto* runner = Manager::BattleScriptRunner::Install(std::move(script), "", false);
        Engine::Scenes::LoadNow("GameScene");
        while (runner->Clock() < 58 && !runner->IsFinished()) app.Step();
        BattleRecorder::Instance()->SaveNow("bench");
        return f;
    }();
    return file;
}

void BM_ResumeCatchUp(benchmark::State& state) {
    const fs::path file = RecordFile();
    int frames = 0;
    double played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine::TestApp app{{.dt = 1.0 / 60, .runStartupHooks = true}};
            Engine::Log::SetEcho(false);
            Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
            BattleRecorder* recorder = BattleRecorder::Instance();
            recorder->SetFile(file.string());
            if (!recorder->Offer() || !recorder->Resume()) {
                state.SkipWithError("the record was not offered");
                break;
            }
            Engine::Scenes::LoadNow("GameScene");
            state.ResumeTiming();
            app.Step();  // the whole catch-up (headless: one call)
            state.PauseTiming();
            if (!recorder->ResumeMatched()) state.SkipWithError("the replay did not reach the recorded board");
            frames = recorder->Record().Frames();
            played = 0;
            for (double t : recorder->Record().frameTimes) played += t;
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x real time"] = benchmark::Counter(played, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ResumeCatchUp)->Unit(benchmark::kMillisecond)->Iterations(5);

// One write of the record of a ten-minute windowed battle (36 000 frames of jittered frame times
// in whole microseconds, 6 000 pieces of input), as every few seconds: serialise, write, flush to
// the disk, rename. Counter: the file's size.
void BM_ResumeRecordWrite(benchmark::State& state) {
    Manager::BattleRecord r;
    r.game = "bench";
    for (int i = 0; i < 36000; ++i) r.frameTimes.push_back((16667 + (i * 7919) % 900 - 450) / 1e6);
    for (int i = 0; i < 6000; ++i)
        r.input.push_back({1 + i * 6, {Engine::InputEvent::Type::MouseMove, 0, {float(i % 1280), float(i % 720)}, 0}});
    r.digest = "0123456789abcdef";
    const fs::path file = fs::temp_directory_path() / ("bf_record_write_" + std::to_string(::getpid()) + ".json");
    std::string error;
    for (auto _ : state)
        if (!r.Save(file.string(), error)) state.SkipWithError(error.c_str());
    state.counters["bytes"] = double(fs::file_size(file));
    fs::remove(file);
}
BENCHMARK(BM_ResumeRecordWrite)->Unit(benchmark::kMillisecond);

}  // namespace
