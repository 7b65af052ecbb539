// Floating texts and number displays in a busy battle.
// - Damage numbers: four hits a frame on a spread of characters (a quarter of them critical), so
//   about 190 numbers float at once (0.8 s each) with their outlines; the whole headless frame is measured
//   (numbers rising and fading, text layout, draw list). Counters: numbers in flight, pooled
//   copies, heap allocations per frame (the hit path: colour, jitter, crit tag, the pooled spawn).
// - Floating numbers in flight only, no new hits: the steady cost of the ones already rising.
// - Gain texts: one bread gain every 6 frames, as a baker field would give, on the top canvas.
// - Sprite numbers: a bean count redrawn every frame with a changing value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocCounter.h"
#include "Characters/Common/AttackInfo.h"
#include "Commons/CustomComponent/AssetChangeText.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Commons/CustomComponent/SpriteNumber.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "render/Sprites.h"
#include "ui/Canvas.h"

namespace {

using namespace Engine;
using Characters::Common::AttackInfo;
using Characters::Common::CharacterType;
using Commons::CustomComponent::AssetChangeText;
using Commons::CustomComponent::DamageText;

struct Hits {
    DamageText* tmpl = DamageText::BuildTemplate(nullptr);
    int n = 0;
    void Frame(int perFrame) {
        for (int i = 0; i < perFrame; ++i, ++n) {
            AttackInfo a;
            a.Damage = 5.5f + float(n % 37);
            a.IsCrit = n % 4 == 0;
            a.IsRealDamage = n % 7 == 0;
            const CharacterType side = n % 2 ? CharacterType::Enemy : CharacterType::Ally;
            tmpl->Spawn(side, {float(n % 12) * 2 - 11, float(n % 6) * -1.1f + 2.5f}, a);
        }
    }
};

void BM_DamageNumbers_4PerFrame(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
    Camera::CreateMain()->size = 5.5f;
    Hits hits;
    for (int i = 0; i < 120; ++i) {  // warm: the pool holds every copy the stream needs
        hits.Frame(4);
        app.Step();
    }
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        hits.Frame(4);
        app.Step();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["in_flight"] = double(hits.tmpl->LiveCount());
    state.counters["pooled"] = double(hits.tmpl->PooledCount());
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_DamageNumbers_4PerFrame)->Unit(benchmark::kMicrosecond);

void BM_DamageNumbers_FloatingOnly(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
    Camera::CreateMain()->size = 5.5f;
    Hits hits;
    hits.Frame(50);
    app.Step();
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (hits.tmpl->LiveCount() == 0) {  // all landed: the next wave of 50
            hits.Frame(50);
            app.Step();
        }
        state.ResumeTiming();
        const long before = BenchAllocations();
        app.Step();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_DamageNumbers_FloatingOnly)->Unit(benchmark::kMicrosecond);

void BM_GainTexts_EverySixFrames(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
    Node* canvas = Node::CreateRoot("TopUICanvas");
    canvas->Add<Ui::Canvas>();
    AssetChangeText::InitializePool(AssetChangeText::BuildTemplate(canvas, Color{1, 0.96f, 0.7f, 1}));
    int frame = 0;
    auto step = [&] {
        if (frame++ % 6 == 0) AssetChangeText::Spawn(25, {300, 900});
        app.Step();
    };
    for (int i = 0; i < 200; ++i) step();
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        step();
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["texts_made"] = double(AssetChangeText::AvailableCount());
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    AssetChangeText::InitializePool(nullptr);
    Log::SetEcho(true);
}
BENCHMARK(BM_GainTexts_EverySixFrames)->Unit(benchmark::kMicrosecond);

void BM_SpriteNumber_Redraw(benchmark::State& state) {
    Log::SetEcho(false);
    TestApp app;
    Node* n = Node::CreateRoot("Beans");
    n->Activate(false);
    auto* number = n->Add<Commons::CustomComponent::SpriteNumber>();
    std::vector<uint8_t> px(64 * 64 * 4, 255);
    for (const char* g : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "万"})
        number->numberSprites.push_back(Sprites::Add(std::string(g) + "_bench", 64, 64, px.data()));
    number->maxDigits = 5;
    n->Activate(true);
    number->OnTest();
    const std::vector<std::string> values{"1234", "9万", "20万", "88888", "7"};
    size_t i = 0;
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = BenchAllocations();
        number->SetNumber(values[i++ % values.size()]);
        allocs += BenchAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_set"] = double(allocs) / double(frames);
    Log::SetEcho(true);
}
BENCHMARK(BM_SpriteNumber_Redraw);

}  // namespace
