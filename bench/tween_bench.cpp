// Stepping 2024 running tweens per frame (half float, half Vec3 values, mixed easings), ours and,
// when it is installed, tweeny doing the same easing work on the same number of values. Every
// tween ping-pongs forever so the set stays the same size for the whole run.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/App.h"
#include "core/Core.h"
#include "core/Math.h"
#include "tween/Tween.h"

#ifdef BF_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

namespace {
using namespace Engine;

// Keep this even: the float and Vec3 halves each take kTweens / 2, so an odd count would create
// one tween too few and fail the LiveCount check.
constexpr int kTweens = 2024;
constexpr float kFrame = 1.0f / 60;

// The order is shared with the switch in WithEasing, which picks the tweeny counterpart by index;
// a new entry here needs a case there.
const Ease kEasings[] = {Ease::OutQuad, Ease::InCubic, Ease::InOutSine, Ease::InOutQuint, Ease::OutBack, Ease::OutCirc};
constexpr int kEasingCount = int(sizeof(kEasings) / sizeof(kEasings[0]));

// Spreads durations from 0.5 s to 2.5 s in steps of 0.125 s, so the tweens do not all turn round
// in the same frame. For example i = 20 gives 20 % 17 = 3, so 0.875 s.
float DurationOf(int i) { return 0.5f + float(i % 17) * 0.125f; }

void BM_StepTweens_Ours(benchmark::State& state) {
    // Starts from an empty tween set, since LiveCount below must count this benchmark's tweens
    // alone.
    App::ResetAll();
    Tweens::Reserve(kTweens, 512);
    std::vector<float> floats(kTweens / 2, 0.0f);
    std::vector<Vec3> vectors(kTweens / 2);
    for (int i = 0; i < kTweens / 2; ++i) {
        // The lambdas keep this raw pointer, so both vectors are sized up front and must not grow
        // while the tweens live.
        float* f = &floats[size_t(i)];
        Tweens::To([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, DurationOf(i))
            .Ease(kEasings[i % kEasingCount])
            .Loops(-1, LoopMode::Alternate);
        Vec3* p = &vectors[size_t(i)];
        // The offsets give the two tweens of a pair different settings: at i = 0 the float runs
        // 0.5 s with OutQuad, the vector 1.125 s with InOutQuint.
        Tweens::To([p] { return *p; }, [p](Vec3 v) { *p = v; }, Vec3{1, 2, 3}, DurationOf(i + 5))
            .Ease(kEasings[(i + 3) % kEasingCount])
            .Loops(-1, LoopMode::Alternate);
    }
    for (auto _ : state) {
        // Steps the tweens directly instead of running a whole frame, which keeps the other phases
        // out of the timing.
        Detail::StepTweens(kFrame, kFrame);
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    // The item rate assumes kTweens per iteration, so a run that lost tweens is reported as an
    // error.
    if (Tweens::LiveCount() != kTweens) state.SkipWithError("tweens ended during the run");
    state.SetItemsProcessed(state.iterations() * kTweens);
    // Must run before the vectors go out of scope, because the tweens still point into them.
    App::ResetAll();
}
BENCHMARK(BM_StepTweens_Ours);

// The same with node targets: local positions of 2024 nodes.
void BM_StepNodeTweens_Ours(benchmark::State& state) {
    App::ResetAll();
    Node* root = Node::CreateRoot("bench");
    for (int i = 0; i < kTweens; ++i) {
        Node* n = root->CreateChild("n");
        Tweens::Animate(Tweens::LocalPosition(n), Vec3{1, 2, 0}, DurationOf(i))
            .Ease(kEasings[i % kEasingCount])
            .Loops(-1, LoopMode::Alternate);
    }
    for (auto _ : state) {
        Detail::StepTweens(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    if (Tweens::LiveCount() != kTweens) state.SkipWithError("tweens ended during the run");
    state.SetItemsProcessed(state.iterations() * kTweens);
    App::ResetAll();
}
BENCHMARK(BM_StepNodeTweens_Ours);

#ifdef BF_HAVE_TWEENY
// A template because the one-value and three-value tweens are different types; via changes the
// tween in place, so callers may ignore the returned reference.
template <class Tw>
Tw& WithEasing(Tw& t, int which) {
    switch (which) {
        case 0: return t.via(tweeny::easing::quadraticOut);
        case 1: return t.via(tweeny::easing::cubicIn);
        case 2: return t.via(tweeny::easing::sinusoidalInOut);
        case 3: return t.via(tweeny::easing::quinticInOut);
        case 4: return t.via(tweeny::easing::backOut);
        default: return t.via(tweeny::easing::circularOut);
    }
}

// Same values, same easings, same ping-pong; the loop turns each tween round at its ends the way
// ours alternates, and writes the values where ours writes them.
void BM_StepTweens_Tweeny(benchmark::State& state) {
    std::vector<float> floats(kTweens / 2, 0.0f);
    std::vector<Vec3> vectors(kTweens / 2);
    std::vector<tweeny::tween<float>> ft;
    std::vector<tweeny::tween<float, float, float>> vt;
    ft.reserve(kTweens / 2);
    vt.reserve(kTweens / 2);
    for (int i = 0; i < kTweens / 2; ++i) {
        // tweeny counts in whole milliseconds; the durations are multiples of 125 ms, so the cast
        // loses nothing.
        auto f = tweeny::from(0.0f).to(1.0f).during(uint32_t(DurationOf(i) * 1000));
        WithEasing(f, i % kEasingCount);
        ft.push_back(f);
        auto v = tweeny::from(0.0f, 0.0f, 0.0f).to(1.0f, 2.0f, 3.0f).during(uint32_t(DurationOf(i + 5) * 1000));
        WithEasing(v, (i + 3) % kEasingCount);
        vt.push_back(v);
    }
    // Truncates 16.67 to 16 ms, so a 500 ms tween reaches its end on the 32nd step. The integer
    // type matters: tweeny reads a float step as a share of the progress, not as time.
    const int32_t stepMs = int32_t(kFrame * 1000);
    for (auto _ : state) {
        for (size_t i = 0; i < ft.size(); ++i) {
            auto& t = ft[i];
            floats[i] = t.step(stepMs);
            // Progress is clamped to 0 to 1, so a step past an end lands exactly on it and the
            // comparison catches it.
            if (t.progress() >= 1.0f) t.backward();
            else if (t.progress() <= 0.0f) t.forward();
        }
        for (size_t i = 0; i < vt.size(); ++i) {
            auto& t = vt[i];
            const auto& v = t.step(stepMs);
            vectors[i] = Vec3{v[0], v[1], v[2]};
            if (t.progress() >= 1.0f) t.backward();
            else if (t.progress() <= 0.0f) t.forward();
        }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_StepTweens_Tweeny);
#endif

}  // namespace
