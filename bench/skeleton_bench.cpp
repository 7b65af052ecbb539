// Skeletons per frame: 400 world skeletons of 20 bones and 20 parts, each advanced on two tracks
// (a looping walk of Bezier-keyed rotations and translations, a crossfade every second) and then
// skinned into one draw list, as the battle's skeleton phase and world submission do. The goal is
// at most 2 ms for the whole frame on one core. A 30-skeleton run gives the everyday battle size.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"
#include "render/DrawList.h"
#include "render/Sprites.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"

namespace {
using namespace Engine;

// Root, a spine of 3 and four limbs of 4 bones: 20 bones, one part each.
std::string BenchSkeletonJson() {
    std::string bones = R"({"name": "b0"})";
    std::string parts;
    std::string timelines;
    auto parentOf = [](int i) {
        if (i <= 3) return i - 1;                 // spine b1..b3
        const int limb = (i - 4) / 4, k = (i - 4) % 4;
        return k == 0 ? (limb < 2 ? 1 : 3) : i - 1;
    };
    for (int i = 0; i < 20; ++i) {
        if (i > 0) bones += fmt::format(R"(, {{"name": "b{}", "parent": "b{}", "x": 0.1, "y": 0.2}})", i, parentOf(i));
        parts += fmt::format(R"({}{{"name": "p{}", "bone": "b{}", "sprite": "bench_skel_part"}})", i ? ", " : "", i, i);
        const float a = 5.f + float(i % 5) * 3.f;
        timelines += fmt::format(
            R"({}"b{}": {{"rotate": [{{"time": 0, "value": {}, "curve": [0.4, 0, 0.6, 1]}}, {{"time": 0.25, "value": {}}}, )"
            R"({{"time": 0.5, "value": {}, "curve": [0.4, 0, 0.6, 1]}}, {{"time": 0.75, "value": {}}}, {{"time": 1, "value": {}}}])",
            i ? ", " : "", i, a, -a, a * 0.5f, -a * 0.5f, a);
        if (i % 4 == 0) timelines += R"(, "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0.05, "y": 0.1}, {"time": 1, "x": 0, "y": 0}])";
        timelines += "}";
    }
    return fmt::format(R"({{"bones": [{}], "parts": [{}], "mix": {{"default": 0.2}},
        "animations": {{"walk": {{"bones": {{{}}}}}, "walk2": {{"duration": 1, "bones": {{{}}}}}}}}})",
                       bones, parts, timelines, timelines);
}

struct Crowd {
    TestApp app;
    std::vector<Skeleton*> skeletons;
    std::vector<SkeletonDrawable*> drawables;
    explicit Crowd(int count) {
        std::vector<uint8_t> px(64 * 64 * 4, 200);
        Sprites::Add("bench_skel_part", 64, 64, px.data());
        auto data = SkeletonData::Parse(BenchSkeletonJson(), "bench_skeleton.json");
        for (int i = 0; i < count; ++i) {
            Node* n = Node::CreateRoot(fmt::format("s{}", i));
            n->SetPosition({float(i % 20) - 10, float(i / 20) * 0.3f - 3, 0});
            auto* s = n->Add<Skeleton>();
            drawables.push_back(n->Add<SkeletonDrawable>());
            s->SetData(data);
            s->Play(0, "walk", true);
            s->Play(1, "walk2", true);
            s->Apply(float(i % 17) * 0.05f);  // out of step with each other
            skeletons.push_back(s);
        }
        app.Step();
    }
};

void Frame(benchmark::State& state, int count) {
    Crowd crowd(count);
    DrawList list;
    int frame = 0;
    for (auto _ : state) {
        // Every second one skeleton in five swaps its second track: a live crossfade.
        if (++frame % 60 == 0)
            for (size_t i = 0; i < crowd.skeletons.size(); i += 5)
                crowd.skeletons[i]->Play(1, (frame / 60) % 2 ? "walk" : "walk2", true);
        Skeleton::StepAll();
        list.Clear();
        for (SkeletonDrawable* d : crowd.drawables) d->Emit(list);
        benchmark::DoNotOptimize(list.WorldVertices().data());
    }
    state.counters["vertices"] = double(list.WorldVertices().size());
    state.counters["per skeleton ns"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Skeletons400_AdvanceAndSkin(benchmark::State& state) { Frame(state, 400); }
void BM_Skeletons30_AdvanceAndSkin(benchmark::State& state) { Frame(state, 30); }

}  // namespace

BENCHMARK(BM_Skeletons400_AdvanceAndSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skeletons30_AdvanceAndSkin)->Unit(benchmark::kMicrosecond);
